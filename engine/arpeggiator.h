// Arpeggiator and step sequencer: cuts each render block at step boundaries and gate points, and at
// every step picks one note from the held notes (up, down, alternate over one to four octaves, or the
// lowest note through a 16-step sequence with a pitch offset, gate and accent per step).
//
// The block renderer drives it: ArpBlockBegin once per block, then ArpNextPiece for each piece it
// renders; ArpChoose picks the note when a piece starts a new step. Step lengths are kept in double
// precision and the phase carries the fraction over, so steps start at ceil(k × step length) and never
// drift, whatever the block size.
#pragma once

#include <cstdint>

enum ArpParameter {
  kArpEnable = 145,
  kArpMode = 146,
  kArpGate = 147,
  kArpTime = 148,
  kArpRange = 149,
  kArpRetrigger = 150,
  kArpStepPitch = 151,  // 16 steps
  kArpStepStyle = 167,  // 16 steps
};

struct ArpState {
  double phase;       // samples since the current step began
  double stepLength;  // samples
  uint64_t counter;   // steps started since the arpeggiator last restarted
};

// Note lengths in beats by Arp Time option: straight, triplets, dotted.
extern const double kArpTimeTable[21];

// What holds for a whole block.
struct ArpBlock {
  double stepLength;  // samples; 0 while the tempo gives no usable length
  int64_t gateOffset; // samples before the step's end at which its voices are released
  bool gating;
  bool sequence;
};

struct ArpPiece {
  int frames;
  bool newStep;     // the piece begins a step: the renderer runs the step before it
  bool releaseAll;  // the gate point is reached: every voice is released before the piece
};

// Steps 1 to 3 of the block cutting: step length and gate, and a restart of the phase when the step
// length changed (a new Arp Time or tempo starts a new step at once).
ArpBlock ArpBlockBegin(ArpState *state, const float *params, float samplesPerBeat);

// The next piece of at most `remaining` frames (at least 1), and the phase advanced past it. While the
// block has no usable step length the whole remainder is one piece without a step.
ArpPiece ArpNextPiece(ArpState *state, const ArpBlock &block, const float *params, int remaining);

struct ArpChoice {
  bool start;        // false: nothing starts at this step
  int index;         // into the candidates sorted by pitch, lowest first
  float pitchOffset; // cents
  float accent;
  bool legato;
};

// The note of step `c0` (the counter before the step) among `candidates` held notes.
ArpChoice ArpChoose(const float *params, uint64_t c0, int candidates);

// Style of sequence step k (0 step off, 1-4 gate quarters, 5-8 the same accented).
int ArpStepStyle(const float *params, int step);

// Arpeggiator and step sequencer: cuts each render block at step boundaries and gate points, and at
// every step starts one voice for a note chosen from the held notes (up, down, alternate over one to
// four octaves, or the lowest note through a 16-step sequence with a pitch offset, gate and accent per
// step).
//
// ArpeggiatorRender drives the cutting: ArpBlockBegin once per block, then ArpNextPiece for each piece
// it renders; ArpeggiatorStep runs when a piece begins a step and uses ArpChoose to pick the note. Step
// lengths are kept in double precision and the phase carries the fraction over, so step k starts at
// ceil(k × step length) and never drifts, whatever the block size.
#pragma once

#include <cstdint>

#include "engine/dsp/render.h"

namespace ENGINE_NS {

// Renders the block in pieces through SynthRenderBlock, the new-step flag set at each step start.
void ArpeggiatorRender(SynthInstance *instance, SynthVoiceState *state, float *buffer, uint64_t frames);

// Starts the voice of a new step (called by the block renderer when the new-step flag is set).
void ArpeggiatorStep(SynthInstance *instance, SynthVoiceState *state);

// What holds for a whole block.
struct ArpBlock {
  double stepLength;   // samples; 0 while the tempo gives no usable length
  int64_t gateOffset;  // samples before the step's end at which its voices are released
  bool gating;
  bool sequence;
};

struct ArpPiece {
  int frames;
  bool newStep;     // the piece begins a step: the renderer runs the step first
  bool releaseAll;  // the gate point is reached: every voice is released before the piece
};

// The block's step length and gate, and a restart of the phase when the step length changed (a new Arp
// Time or tempo starts a new step at once).
ArpBlock ArpBlockBegin(ArpeggiatorState *state, const float *params, float samplesPerBeat);

// The next piece of at most `remaining` frames (at least 1), and the phase advanced past it. While the
// block has no usable step length the whole remainder is one piece without a step.
ArpPiece ArpNextPiece(ArpeggiatorState *state, const ArpBlock &block, const float *params, int remaining);

struct ArpChoice {
  bool start;         // false: nothing starts at this step
  int index;          // into the candidates sorted by pitch, lowest first
  float pitchOffset;  // cents
  float accent;
  bool legato;
};

// The note of step `c0` (the counter before the step) among `candidates` held notes.
ArpChoice ArpChoose(const float *params, uint64_t c0, int candidates);

// Style of sequence step k (0 step off, 1-4 gate quarters, 5-8 the same accented).
int ArpStepStyle(const float *params, int step);

// Ascending pitch in cents, for sorting the candidates.
int SynthNoteComparePitch(const SynthNote *a, const SynthNote *b);

}  // namespace ENGINE_NS

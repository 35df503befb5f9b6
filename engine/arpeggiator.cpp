/*
 * Cuts audio blocks into pieces at steps and gate points, and turns a step counter into a note
 * choice. ArpBlockBegin settles the step length and gating, then ArpNextPiece moves the phase in
 * ArpState, which carries over between blocks. The counter is only read here: the caller has to
 * advance it once for each new step, after choosing the note, because ArpNextPiece relies on that
 * to find the current step's style.
 */
#include "engine/arpeggiator.h"

#include <cmath>

const double kArpTimeTable[21] = {
    4, 2, 1, 0.5, 0.25, 0.125, 0.0625,                                      // 1/1 to 1/64
    8.0 / 3, 4.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 12, 1.0 / 24,        // triplets
    6, 3, 1.5, 0.75, 0.375, 0.1875, 0.09375,                                // dotted
};

namespace {

bool ArpIsSequence(const float *params) { return params[kArpMode] == 1.0f; }

// Gate offset of a sequence step from its style: 1/4 gate releases after a quarter of the step, full
// (and step off) never before the step's end.
int64_t ArpSequenceGateOffset(const float *params, int step, double stepLength) {
  int s = ArpStepStyle(params, step);
  // Styles 1 to 4 and 5 to 8 map to 1 to 4 quarters, and 0 maps to 4. Style 2 with a step of 12000
  // samples gives an offset of 6000.
  return int64_t((1.0 - 0.25 * double(((s + 3) % 4) + 1)) * stepLength);
}

}  // namespace

int ArpStepStyle(const float *params, int step) {
  int s = int(floorf(params[kArpStepStyle + step] * 8.9991f));
  return s < 0 ? 0 : s > 8 ? 8 : s;
}

ArpBlock ArpBlockBegin(ArpState *state, const float *params, float samplesPerBeat) {
  // Option c is stored as (c + 1) / 65536, so 3 / 65536 gives option 2, one beat. A value of 0
  // gives -1 and falls back to option 0.
  int c = int(params[kArpTime] * 65536.0f - 1.0f);
  if (c < 0 || c > 20) c = 0;
  double d = double(samplesPerBeat) * kArpTimeTable[c];
  // A tempo that gives no finite positive length (samples per beat of 0) never reaches the cutting.
  if (!(d > 0.0 && d < 1e15)) d = 0.0;

  ArpBlock block;
  block.stepLength = d;
  block.sequence = ArpIsSequence(params);
  block.gating = params[kArpRetrigger] > 0.5f || block.sequence;
  block.gateOffset = block.gating ? int64_t((1.0 - double(params[kArpGate])) * d) : 0;
  if (d != state->stepLength) {
    state->stepLength = d;
    state->phase = 0.0;
  }
  return block;
}

ArpPiece ArpNextPiece(ArpState *state, const ArpBlock &block, const float *params, int remaining) {
  ArpPiece piece = {remaining, false, false};
  double d = block.stepLength;
  if (d == 0.0) return piece;

  int64_t g = int64_t(ceil(d - state->phase));
  int64_t e = block.gateOffset;
  if (block.sequence) {
    // At a step's start the counter has not yet been advanced, so it names this step; later it is
    // one ahead, and adding 15 modulo 16 steps back by one.
    int step = int(state->phase < 1.0 ? state->counter % 16 : (state->counter + 15) % 16);
    e = ArpSequenceGateOffset(params, step, d);
  }
  int64_t h = g;
  // With a step of 24000 and an offset of 6000, the first piece ends after 18000 frames. Then `e`
  // equals `g`, so the release is flagged and the rest of the step follows.
  if (!block.gating || e < g) {
    h = g - e;
  } else {
    piece.releaseAll = true;
  }
  int64_t frames = h < g ? h : g;
  if (frames < 1) frames = 1;
  if (frames > remaining) frames = remaining;
  piece.frames = int(frames);
  piece.newStep = state->phase < 1.0;

  state->phase += double(frames);
  // Keeps the fraction: a step of 100.5 takes 101 frames and leaves a phase of 0.5, which is why a
  // phase below 1 marks a new step.
  if (state->phase >= d) state->phase -= d;
  return piece;
}

ArpChoice ArpChoose(const float *params, uint64_t c0, int n) {
  ArpChoice choice = {false, 0, 0.0f, 0.0f, false};
  if (n <= 0) return choice;
  uint64_t count = uint64_t(n);
  if (!ArpIsSequence(params)) {
    float mode = params[kArpMode];
    uint64_t index = c0 % count;
    // One note has to be handled first, since the alternate mode's period 2 × count - 2 would be
    // 0. Four notes give a period of 6: 0, 1, 2, 3, 2, 1.
    if (n == 1) {
      index = 0;
    } else if (mode == 0.5f) {
      index = count - 1 - c0 % count;
    } else if (mode == 0.75f) {
      uint64_t i = c0 % (2 * count - 2);
      index = i < count ? i : 2 * count - i - 2;
    }
    float range = params[kArpRange];
    uint64_t octaves = range <= 0.25f ? 1 : range <= 0.5f ? 2 : range <= 0.75f ? 3 : 4;
    choice.start = true;
    choice.index = int(index);
    choice.pitchOffset = float((c0 / count) % octaves) * 1200.0f;
    return choice;
  }

  int k = int(c0 % 16);
  int s = ArpStepStyle(params, k);
  if (s == 0) return choice;
  int previous = ArpStepStyle(params, int((c0 + 15) % 16));
  choice.start = true;
  choice.index = 0;
  choice.pitchOffset = floorf(params[kArpStepPitch + k] * 72.9927f) * 100.0f - 3600.0f;
  choice.accent = s >= 5 ? 0.4f : 0.0f;
  choice.legato = previous == 4 || previous == 8;
  return choice;
}

/*
 * Splits a block into pieces that end at gate points and step starts, and turns the held notes
 * into at most one new voice per step. The phase and counter in ArpeggiatorState link the two
 * halves: ArpNextPiece moves the phase, while ArpeggiatorStep raises the counter when a new step
 * is rendered. A piece is therefore planned before its step has been counted. Voices end through
 * their released flag, set before the frames it applies to are rendered.
 */
#include "engine/dsp/arpeggiator.h"

#include <math.h>

#include "engine/dsp/voice.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

namespace {

// Note lengths in beats by Arp Time option: straight, triplets, dotted.
const double ARP_TIME_TABLE[21] = {
    4, 2, 1, 0.5, 0.25, 0.125, 0.0625,                                      // 1/1 to 1/64
    8.0 / 3, 4.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 12, 1.0 / 24,        // triplets
    6, 3, 1.5, 0.75, 0.375, 0.1875, 0.09375,                                // dotted
};

bool ArpIsSequence(const float *params) { return params[P_ArpMode] == 1.0f; }

// Gate offset of a sequence step from its style: 1/4 gate releases after a quarter of the step, full
// (and step off) never before the step's end.
int64_t ArpSequenceGateOffset(const float *params, int step, double stepLength) {
  int s = ArpStepStyle(params, step);
  // The remainder folds the accented styles onto the plain ones and turns style 0 into four
  // quarters. Style 6 gives two quarters, so a step of 1000 samples is released 500 before its
  // end.
  return int64_t((1.0 - 0.25 * double(((s + 3) % 4) + 1)) * stepLength);
}

}  // namespace

int ArpStepStyle(const float *params, int step) {
  // The factor just under 9 keeps a value of 1 at style 8; 0.5 gives style 4.
  int s = int(floorf(params[P_Seq1Sty + step] * 8.9991f));
  return s < 0 ? 0 : s > 8 ? 8 : s;
}

ArpBlock ArpBlockBegin(ArpeggiatorState *state, const float *params, float samplesPerBeat) {
  // Options are stored as (i + 1) / 65536, so a stored 0 gives -1 and falls back to the first
  // length, 4 beats.
  int c = int(params[P_ArpTime] * 65536.0f - 1.0f);
  if (c < 0 || c > 20) c = 0;
  double d = double(samplesPerBeat) * ARP_TIME_TABLE[c];
  // A tempo that gives no finite positive length (samples per beat of 0) never reaches the cutting.
  if (!(d > 0.0 && d < 1e15)) d = 0.0;

  ArpBlock block;
  block.stepLength = d;
  block.sequence = ArpIsSequence(params);
  block.gating = params[P_ArpRtrgE] > 0.5f || block.sequence;
  block.gateOffset = block.gating ? int64_t((1.0 - double(params[P_ArpGate])) * d) : 0;
  // Only the phase restarts; the counter goes on, so the pattern keeps its place.
  if (d != state->stepLength) {
    state->stepLength = d;
    state->stepPhase = 0.0;
  }
  return block;
}

ArpPiece ArpNextPiece(ArpeggiatorState *state, const ArpBlock &block, const float *params, int remaining) {
  ArpPiece piece = {remaining, false, false};
  double d = block.stepLength;
  if (d == 0.0) return piece;

  // A step starts on the first whole sample at or after its exact time. With a length of 100.5 the
  // pieces are 101 and 100 samples, and the phase carries 0.5 between them.
  int64_t g = int64_t(ceil(d - state->stepPhase));
  int64_t e = block.gateOffset;
  if (block.sequence) {
    // At a step's start the counter still holds its number; afterwards it is one ahead, and adding
    // 15 modulo 16 steps back. A counter of 17 means step 0 is sounding.
    int step = int(state->stepPhase < 1.0 ? state->stepCounter % 16 : (state->stepCounter + 15) % 16);
    e = ArpSequenceGateOffset(params, step, d);
  }
  int64_t h = g;
  // With 6000 samples left and an offset of 1500, the piece stops after 4500. The next finds the
  // gate reached, releases the voices and runs to the step's end.
  if (!block.gating || e < g) {
    h = g - e;
  } else {
    piece.releaseAll = true;
  }
  int64_t frames = h < g ? h : g;
  // At least one frame per piece guarantees that the loop in ArpeggiatorRender finishes.
  if (frames < 1) frames = 1;
  if (frames > remaining) frames = remaining;
  piece.frames = int(frames);
  // Read before the phase moves; the fraction carried into a new step is below 1.
  piece.newStep = state->stepPhase < 1.0;

  state->stepPhase += double(frames);
  if (state->stepPhase >= d) state->stepPhase -= d;
  return piece;
}

ArpChoice ArpChoose(const float *params, uint64_t c0, int n) {
  ArpChoice choice = {false, 0, 0.0f, 0.0f, false};
  if (n <= 0) return choice;
  uint64_t count = uint64_t(n);
  if (!ArpIsSequence(params)) {
    float mode = params[P_ArpMode];
    uint64_t index = c0 % count;
    // A single note is handled first because the alternate cycle of 2n - 2 steps would be 0, and
    // the remainder a division by zero.
    if (n == 1) {
      index = 0;
    } else if (mode == 0.5f) {
      index = count - 1 - c0 % count;
    } else if (mode == 0.75f) {
      // Three notes give a cycle of four, 0, 1, 2, 1, so neither end is played twice in a row.
      uint64_t i = c0 % (2 * count - 2);
      index = i < count ? i : 2 * count - i - 2;
    }
    float range = params[P_ArpRange];
    uint64_t octaves = range <= 0.25f ? 1 : range <= 0.5f ? 2 : range <= 0.75f ? 3 : 4;
    choice.start = true;
    choice.index = int(index);
    // The octave rises after every `count` steps: with three notes over two octaves, step 4 plays
    // 1200 cents up.
    choice.pitchOffset = float((c0 / count) % octaves) * 1200.0f;
    return choice;
  }

  int k = int(c0 % 16);
  int s = ArpStepStyle(params, k);
  if (s == 0) return choice;
  int previous = ArpStepStyle(params, int((c0 + 15) % 16));
  choice.start = true;
  choice.index = 0;
  // Gives whole semitones from -36 to 36; 0.5 falls on 36 and so on no offset.
  choice.pitchOffset = floorf(params[P_Seq1Pit + k] * 72.9927f) * 100.0f - 3600.0f;
  choice.accent = s >= 5 ? 0.4f : 0.0f;
  choice.legato = previous == 4 || previous == 8;
  return choice;
}

int SynthNoteComparePitch(const SynthNote *a, const SynthNote *b) {
  return a->pitch < b->pitch ? -1 : a->pitch > b->pitch ? 1 : 0;
}

void ArpeggiatorRender(SynthInstance *instance, SynthVoiceState *state, float *buffer, uint64_t frames) {
  if (frames == 0) {
    SynthRenderBlock(instance, buffer, 0, false);
    return;
  }
  const float *params = instance->renderParameters;
  ArpBlock block = ArpBlockBegin(&state->arpeggiator, params, instance->samplesPerBeat);
  uint64_t done = 0;
  while (done < frames) {
    uint64_t left = frames - done;
    ArpPiece piece = ArpNextPiece(&state->arpeggiator, block, params, left > 0x40000000u ? 0x40000000 : int(left));
    bool newStep = piece.newStep;
    if (piece.releaseAll && newStep) {
      // A gate that closes at the step's start (Arp Gate 0) releases the step's own voice at once, so
      // that only its release is heard, however long the host's block is.
      SynthRenderBlock(instance, buffer + done * 2, 0, true);
      // Cleared so that the render call below does not run the same step again and count it twice.
      newStep = false;
    }
    if (piece.releaseAll) {
      for (uint64_t i = 0; i < state->voiceCount; i++) state->voices[i].released = 1;
    }
    SynthRenderBlock(instance, buffer + done * 2, uint64_t(piece.frames), newStep);
    done += uint64_t(piece.frames);
  }
}

void ArpeggiatorStep(SynthInstance *instance, SynthVoiceState *state) {
  const float *params = instance->renderParameters;
  // Counted even when no voice starts, so rests and empty chords keep the pattern in time.
  uint64_t c0 = state->arpeggiator.stepCounter++;

  bool newKey = false;
  for (uint64_t i = 0; i < instance->noteCount; i++) {
    SynthNote *note = instance->notes[i];
    newKey |= !note->voiceStarted;
    note->voiceStarted = 1;
  }

  // Without retriggering, a held pattern carries the newest voice's envelopes on into the next note.
  EnvelopeState carried[3];
  bool carry = !newKey && state->voiceCount > 0 && !(params[P_ArpRtrgE] > 0.5f);
  if (carry) {
    // Copied before SynthVoiceStart, which works on the same voice state.
    const SynthVoice &newest = state->voices[state->voiceCount - 1];
    for (int e = 0; e < 3; e++) carried[e] = newest.modulation.envelopes[e];
  }
  for (uint64_t i = 0; i < state->voiceCount; i++) state->voices[i].released = 1;

  SynthNote *candidates[32];
  int n = 0;
  // Limits the scan to the array's 32 places. The insertion sort below keeps notes of equal pitch
  // in their held order.
  uint64_t scan = instance->noteCount < 32 ? instance->noteCount : 32;
  for (uint64_t i = 0; i < scan; i++) {
    SynthNote *note = instance->notes[i];
    if (note->released) continue;
    int at = n++;
    while (at > 0 && SynthNoteComparePitch(candidates[at - 1], note) > 0) {
      candidates[at] = candidates[at - 1];
      at--;
    }
    candidates[at] = note;
  }

  ArpChoice choice = ArpChoose(params, c0, n);
  if (!choice.start) return;
  SynthVoice *voice =
      SynthVoiceStart(state, instance, candidates[choice.index], choice.legato, choice.pitchOffset, choice.accent);
  if (voice && carry) {
    for (int e = 0; e < 3; e++) voice->modulation.envelopes[e] = carried[e];
  }
}

}  // namespace ENGINE_NS

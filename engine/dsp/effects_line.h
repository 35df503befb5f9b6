// Delay lines of the effects chain (the DelayLine record is in engine/effects_state.h).
//
// A line changes length only through DelayLineSetLength, which starts it from silence (zero-filled,
// position 0) whenever the wanted length differs from the current one. Memory is reserved beyond the
// length, so that turning a delay-time or predelay control or a tempo change only clears the line
// instead of allocating on the audio thread; a new block is allocated only when a length outgrows the
// reserve. A failed allocation keeps the old line and its length; callers compare the length with the
// one they asked for and leave their effect silent while the two differ, so no line is ever read with
// a length it was not made for.
#pragma once

#include <cstdint>

#include "engine/effects_state.h"

namespace ENGINE_NS {

// Longest line the chain will make, in samples: 2 beats at 15 BPM and 192 kHz with room to spare. A
// length beyond it (an absurd tempo or sample rate) is treated as a failed allocation.
constexpr int64_t DELAY_LINE_MAX_LENGTH = int64_t(1) << 23;

// Makes the line `length` samples long (1 to DELAY_LINE_MAX_LENGTH). A new block holds at least
// `reserve` samples and at least twice the old one, so a line that keeps growing is allocated only a
// few times. Returns true when the line has that length afterwards, whether it changed or not.
bool DelayLineSetLength(DelayLine *line, int64_t length, int64_t reserve);
void DelayLineFree(DelayLine *line);

// Silences the line without touching its memory: its length becomes 0, so that the next
// DelayLineSetLength starts it from silence as it starts a new line.
inline void DelayLineSilence(DelayLine *line) {
  line->length = 0;
  line->position = 0;
}

// The oldest sample (written `length` samples ago), replaced by `input`; the position advances.
inline float DelayLineShift(DelayLine *line, float input) {
  float oldest = line->data[line->position];
  line->data[line->position] = input;
  line->position = line->position + 1 == line->length ? 0 : line->position + 1;
  return oldest;
}

inline float DelayLineOldest(const DelayLine *line) { return line->data[line->position]; }

// The sample written `distance` samples before the next write, with linear interpolation between the
// neighbouring samples. Distance 1 is the newest sample, distance `length` the oldest. The whole and the
// fractional part of the distance are split first, so the interpolation does not depend on where the
// write position stands and keeps its precision in long lines.
inline float DelayLineRead(const DelayLine *line, float distance) {
  if (!(distance >= 0.0f)) distance = 0.0f;
  if (distance > (float)line->length) distance = (float)line->length;
  int32_t whole = (int32_t)distance;
  float fraction = distance - (float)whole;
  int32_t newer = line->position - whole;
  if (newer < 0) newer += line->length;
  int32_t older = newer == 0 ? line->length - 1 : newer - 1;
  return line->data[newer] + (line->data[older] - line->data[newer]) * fraction;
}

inline float EffectsClamp(float x, float low, float high) { return x < low ? low : x > high ? high : x; }

}  // namespace ENGINE_NS

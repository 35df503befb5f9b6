#include "engine/dsp/sampler.h"

#include <math.h>
#include <string.h>

#include "engine/dsp/fast_math.h"
#include "engine/dsp/lanes.h"

namespace ENGINE_NS {

static float RecordFloat(const SampleZone *zone, int offset) {
  float value;
  memcpy(&value, zone->record + offset, sizeof value);
  return value;
}

SampleZoneRange SampleZoneRangeRead(const SampleZone *zone) {
  uint32_t fixed;
  memcpy(&fixed, zone->record + 48, sizeof fixed);
  return SampleZoneRange{RecordFloat(zone, 16), RecordFloat(zone, 20), RecordFloat(zone, 24), RecordFloat(zone, 28),
                         (fixed & 1) != 0};
}

int32_t SamplerChooseZone(const SampleZone *zones, uint64_t zoneCount, float pitchCents, float velocity) {
  float v = velocity < 0.0f ? 0.0f : (velocity > 1.0f ? 1.0f : velocity);
  for (uint64_t i = 0; i < zoneCount && i < 0x7FFFFFFF; i++) {
    SampleZoneRange r = SampleZoneRangeRead(&zones[i]);
    if (r.minimumPitch <= pitchCents && pitchCents < r.maximumPitch && r.minimumVelocity <= v &&
        v < r.maximumVelocity)
      return (int32_t)i;
  }
  return -1;
}

// A zone handed to the sampler is played only when its loop has length and its buffers hold the loop
// and the frame after it; anything else would divide by zero or read outside the buffers.
static bool ZonePlayable(const SampleZone *zone) {
  if (!__builtin_isfinite(zone->rate) || !(zone->rate > 0.0f)) return false;
  if (!__builtin_isfinite(zone->loopStart) || !__builtin_isfinite(zone->loopEnd)) return false;
  if (!(zone->loopStart >= 0.0f) || !(zone->loopEnd - zone->loopStart >= 1.0f)) return false;
  int channels = zone->stereo ? 2 : 1;
  for (int c = 0; c < channels; c++) {
    const SampleChannel &ch = zone->channels[c];
    if (!ch.data || ch.length < 1 || (float)ch.length < zone->loopEnd) return false;
  }
  return true;
}

void SamplerSetupCompute(SamplerSetup *setup, const SampleZone *zone, float log2Frequency, float sampleRate,
                         float volume, bool oneShot, uint64_t importRootKey) {
  *setup = SamplerSetup{};
  float v2 = volume * volume;
  setup->gainLeft = 3.0f * 0.7031064f * v2;
  setup->gainRight = 3.0f * 0.6927035f * v2;
  setup->oneShot = oneShot;
  if (!zone || !ZonePlayable(zone) || !(sampleRate > 0.0f)) return;
  float increment;
  if (SampleZoneRangeRead(zone).fixedPitch)
    increment = zone->rate / sampleRate;
  else
    increment = FastExp2(log2Frequency) * zone->rate * 0.0038222563f;
  if (importRootKey >= 15 && importRootKey <= 150)
    increment /= exp2f((float)importRootKey / 12.0f - 5.0f);
  if (!__builtin_isfinite(increment) || !(increment >= 0.0f)) return;
  setup->increment = increment;
  setup->playable = 1;
}

// Steps the position through up to n samples, writing the position each sample reads from, and
// returns how many samples sound: all n, or fewer where a one-shot reaches its end. Each step depends
// on the one before, so this part stays one sample at a time; between the loop's ends a step is one
// addition and one test.
static int StepPositions(const SamplerSetup *setup, const SampleZone *zone, float *position, float *positions,
                         int n) {
  float p = *position;
  float increment = setup->increment;
  float loopStart = zone->loopStart;
  float loopEnd = zone->loopEnd;
  float loopLength = loopEnd - loopStart;
  int j = 0;
  while (j < n) {
    // A position at or past the end (one kept from before, or one that rounding left there after
    // a wrap) starts again from the beginning of the sample.
    if (p >= loopEnd) p = 0.0f;
    bool atEnd = false;
    while (j < n) {
      positions[j++] = p;
      p += increment;
      if (p >= loopEnd) {
        atEnd = true;
        break;
      }
    }
    if (!atEnd) break;
    if (setup->oneShot) {
      p = -1.0f;
      break;
    }
    p = loopStart + fmodf(p - loopStart, loopLength);
  }
  *position = p;
  return j;
}

// Samples are read a vector at a time: eight with AVX, four without (where 32-byte vectors would be
// split into halves element by element).
#if defined(__AVX__)
typedef Lanes Frames;
typedef LaneInts FrameInts;
#else
typedef HalfLanes Frames;
typedef HalfInts FrameInts;
#endif
constexpr int kFramesWidth = (int)(sizeof(Frames) / sizeof(float));

// The linear interpolation at each of the positions at p. Positions lie in [0, loop end), which the
// channel's length covers; a frame past the end reads frame 0. The vector form does in each element
// exactly what the float form does, so a run gives the same samples however it is cut.
static inline float Interpolate(const SampleChannel &ch, const float *p) {
  int32_t i = (int32_t)*p;
  float t = *p - (float)i;
  float a = ch.data[i < ch.length ? i : 0];
  float b = ch.data[i + 1 < ch.length ? i + 1 : 0];
  return a + (b - a) * t;
}

static inline Frames InterpolateFrames(const SampleChannel &ch, const float *p) {
  Frames position;
  memcpy(&position, p, sizeof position);
  FrameInts i = __builtin_convertvector(position, FrameInts);
  Frames t = position - __builtin_convertvector(i, Frames);
  FrameInts length = FrameInts{} + ch.length;
  FrameInts next = i + 1;
  FrameInts ia = i < length ? i : 0;
  FrameInts ib = next < length ? next : 0;
  Frames a, b;
  for (int k = 0; k < kFramesWidth; k++) {
    a[k] = ch.data[ia[k]];
    b[k] = ch.data[ib[k]];
  }
  return a + (b - a) * t;
}

// n samples of one channel, times gain.
static void ReadFrames(const SampleChannel &ch, const float *positions, float gain, float *out, int n) {
  int j = 0;
  for (; j + kFramesWidth <= n; j += kFramesWidth) {
    Frames value = InterpolateFrames(ch, positions + j) * gain;
    memcpy(out + j, &value, sizeof value);
  }
  for (; j < n; j++) out[j] = gain * Interpolate(ch, positions + j);
}

// A mono zone's one read, for both sides.
static void ReadFramesMono(const SampleChannel &ch, const float *positions, float gainLeft, float gainRight,
                           float *left, float *right, int n) {
  int j = 0;
  for (; j + kFramesWidth <= n; j += kFramesWidth) {
    Frames value = InterpolateFrames(ch, positions + j);
    Frames l = value * gainLeft, r = value * gainRight;
    memcpy(left + j, &l, sizeof l);
    memcpy(right + j, &r, sizeof r);
  }
  for (; j < n; j++) {
    float value = Interpolate(ch, positions + j);
    left[j] = gainLeft * value;
    right[j] = gainRight * value;
  }
}

void SamplerRender(const SamplerSetup *setup, const SampleZone *zone, float *position, float *left, float *right,
                   int n) {
  int j = 0;
  if (setup->playable) {
    alignas(32) float positions[ENGINE_SUB_BLOCK];
    // A one-shot that has ended holds -1 and stays silent.
    while (j < n && *position >= 0.0f) {
      int m = n - j < ENGINE_SUB_BLOCK ? n - j : ENGINE_SUB_BLOCK;
      int sounding = StepPositions(setup, zone, position, positions, m);
      if (zone->stereo) {
        ReadFrames(zone->channels[0], positions, setup->gainLeft, left + j, sounding);
        ReadFrames(zone->channels[1], positions, setup->gainRight, right + j, sounding);
      } else {
        ReadFramesMono(zone->channels[0], positions, setup->gainLeft, setup->gainRight, left + j, right + j,
                       sounding);
      }
      j += sounding;
      if (sounding < m) break;
    }
  }
  for (; j < n; j++) left[j] = right[j] = 0.0f;
}

}  // namespace ENGINE_NS

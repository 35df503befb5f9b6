#include "engine/dsp/sampler.h"

#include <math.h>
#include <string.h>

#include "engine/dsp/fast_math.h"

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

static inline float ReadFrame(const SampleChannel &ch, float p) {
  int32_t i = (int32_t)p;
  float t = p - (float)i;
  float a = i < ch.length ? ch.data[i] : ch.data[0];
  float b = i + 1 < ch.length ? ch.data[i + 1] : ch.data[0];
  return a + (b - a) * t;
}

void SamplerRender(const SamplerSetup *setup, const SampleZone *zone, float *position, float *left, float *right,
                   int n) {
  float p = *position;
  if (!setup->playable || !(p >= 0.0f)) {
    for (int j = 0; j < n; j++) left[j] = right[j] = 0.0f;
    return;
  }
  const SampleChannel &c0 = zone->channels[0];
  const SampleChannel &c1 = zone->stereo ? zone->channels[1] : zone->channels[0];
  float loopStart = zone->loopStart;
  float loopEnd = zone->loopEnd;
  float loopLength = loopEnd - loopStart;
  // A mono zone reads its one channel once for both sides.
  bool mono = !zone->stereo;
  int j = 0;
  for (; j < n; j++) {
    if (p >= loopEnd) p = 0.0f;
    float value = ReadFrame(c0, p);
    left[j] = setup->gainLeft * value;
    right[j] = setup->gainRight * (mono ? value : ReadFrame(c1, p));
    p += setup->increment;
    if (p >= loopEnd) {
      if (setup->oneShot) {
        p = -1.0f;
        j++;
        break;
      }
      p = loopStart + fmodf(p - loopStart, loopLength);
    }
  }
  for (; j < n; j++) left[j] = right[j] = 0.0f;
  *position = p;
}

}  // namespace ENGINE_NS

/*
 * Plays one zone of a sample in three steps that the caller runs in order. The zone choice gives
 * an index or −1, the setup turns zone, pitch and volume into an increment, two gains and a
 * playable flag, and the renderer steps a position through the zone's frames. The renderer trusts
 * the playable flag for its bounds, so the setup must come from the same zone that is rendered.
 */
#include "engine/sampler.h"

#include <cmath>

#include "engine/fast_math.h"

int32_t SamplerChooseZone(const SampleZone *zones, uint64_t zoneCount, float pitchCents, float velocity) {
  float v = velocity < 0.0f ? 0.0f : (velocity > 1.0f ? 1.0f : velocity);
  for (uint64_t i = 0; i < zoneCount && i < 0x7FFFFFFF; i++) {
    const SampleZoneRecord &r = zones[i].record;
    if (r.minimumPitch <= pitchCents && pitchCents < r.maximumPitch && r.minimumVelocity <= v &&
        v < r.maximumVelocity)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// A zone handed to the sampler is played only when its loop has length and its buffers hold the loop
// and the frame after it; anything else would divide by zero or read outside the buffers.
static bool ZonePlayable(const SampleZone *zone) {
  if (!std::isfinite(zone->rate) || !(zone->rate > 0.0f)) return false;
  if (!std::isfinite(zone->loopStart) || !std::isfinite(zone->loopEnd)) return false;
  if (!(zone->loopStart >= 0.0f) || !(zone->loopEnd - zone->loopStart >= 1.0f)) return false;
  // A mono zone needs only channel 0, because the renderer then reads that channel for both sides.
  int channels = zone->stereo ? 2 : 1;
  for (int c = 0; c < channels; c++) {
    const SampleChannel &ch = zone->channels[c];
    if (!ch.data || ch.length < 1 || static_cast<float>(ch.length) < zone->loopEnd) return false;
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
  // Returning here leaves `playable` at 0, which makes the renderer write silence without touching
  // the zone, so a null zone is allowed.
  if (!zone || !ZonePlayable(zone) || !(sampleRate > 0.0f)) return;
  float increment;
  if (zone->record.disablePitchKeyTracking & 1)
    increment = zone->rate / sampleRate;
  else
    increment = FastExp2(log2Frequency) * zone->rate * 0.0038222563f;
  // Key 60 divides by 1 and key 72 by 2, for zones with a fixed rate too.
  if (importRootKey >= 15 && importRootKey <= 150)
    increment /= std::exp2(static_cast<float>(importRootKey) / 12.0f - 5.0f);
  if (!std::isfinite(increment) || !(increment >= 0.0f)) return;
  setup->increment = increment;
  setup->playable = 1;
}

static inline float ReadFrame(const SampleChannel &ch, float p) {
  int32_t i = static_cast<int32_t>(p);
  float t = p - static_cast<float>(i);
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
  int j = 0;
  for (; j < n; j++) {
    if (p >= loopEnd) p = 0.0f;
    left[j] = setup->gainLeft * ReadFrame(c0, p);
    right[j] = setup->gainRight * ReadFrame(c1, p);
    p += setup->increment;
    // With a loop from 20 to 100, a position of 102.5 wraps to 20 + fmod(82.5, 80) = 22.5; fmod
    // also covers increments longer than the loop.
    if (p >= loopEnd) {
      if (setup->oneShot) {
        // The sample at `j` is already written, so `j` moves past it before the rest is filled
        // with silence.
        p = -1.0f;
        j++;
        break;
      }
      p = loopStart + std::fmod(p - loopStart, loopLength);
    }
  }
  for (; j < n; j++) left[j] = right[j] = 0.0f;
  *position = p;
}

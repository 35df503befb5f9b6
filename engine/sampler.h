// Sampler playback of one zone: linear interpolation, looping between the zone's loop points or
// stopping at the loop end (one-shot), at a rate that follows the key or stays fixed.
#pragma once

#include <cstdint>

#include "engine/sample_zone.h"

struct SamplerSetup {
  float increment;  // zone frames per output sample
  float gainLeft;
  float gainRight;
  uint8_t oneShot;
  uint8_t playable;  // the zone can be played safely (loop of at least one frame, finite rate)
};

// The first zone (in file order) whose pitch and velocity ranges hold `pitchCents` and `velocity`
// (clamped to [0, 1]); −1 when none does.
int32_t SamplerChooseZone(const SampleZone *zones, uint64_t zoneCount, float pitchCents, float velocity);

// Works out the increment and gains for one sub-block. `log2Frequency` is the sampler's pitch as log2
// of cycles per sample; `importRootKey` is the root key of a file being imported, or 0.
void SamplerSetupCompute(SamplerSetup *setup, const SampleZone *zone, float log2Frequency, float sampleRate,
                         float volume, bool oneShot, uint64_t importRootKey);

// Renders n samples into left and right, advancing `position` (frames; −1 once a one-shot has ended).
void SamplerRender(const SamplerSetup *setup, const SampleZone *zone, float *position, float *left, float *right,
                   int n);

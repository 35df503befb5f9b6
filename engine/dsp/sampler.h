// Sampler playback of one zone of the patch's sample: linear interpolation, looping between the
// zone's loop points or stopping at the loop end (one-shot), at a rate that follows the key or stays
// fixed.
#pragma once

#include <cstdint>

#include "engine/render_state.h"

namespace ENGINE_NS {

struct SamplerSetup {
  float increment;  // zone frames per output sample
  float gainLeft;
  float gainRight;
  uint8_t oneShot;
  uint8_t playable;  // the zone can be played safely (a loop of at least one frame, a finite rate)
  uint8_t unused[2];  // zero: a kept setup is copied into the render state whole
};
static_assert(sizeof(SamplerSetup) == ENGINE_SAMPLER_SETUP_BYTES);

// The fields of a zone record (64 bytes, little-endian) that the engine uses.
struct SampleZoneRange {
  float minimumPitch;  // cents relative to key 60
  float maximumPitch;  // exclusive
  float minimumVelocity;
  float maximumVelocity;  // exclusive
  bool fixedPitch;        // bit 0 of the disable-pitch-key-tracking word
};

SampleZoneRange SampleZoneRangeRead(const SampleZone *zone);

// The first zone (in file order) whose pitch and velocity ranges hold `pitchCents` and `velocity`
// (clamped to [0, 1]); -1 when none does.
int32_t SamplerChooseZone(const SampleZone *zones, uint64_t zoneCount, float pitchCents, float velocity);

// Works out the increment and gains for one sub-block. `log2Frequency` is the sampler's pitch as log2
// of cycles per sample; `importRootKey` is the root key of a file being imported, or 0. A zone that
// cannot be played safely (no loop, a rate that is not finite, buffers shorter than the loop) gives
// a setup that renders silence.
void SamplerSetupCompute(SamplerSetup *setup, const SampleZone *zone, float log2Frequency, float sampleRate,
                         float volume, bool oneShot, uint64_t importRootKey);

// The values SamplerSetupCompute reads, bit for bit (the zone by the fields it checks and uses, not
// by its address): two calls whose inputs are the same give the same setup, so a voice can keep its
// setup while they are.
void SamplerSetupInputs(float inputs[ENGINE_SAMPLER_SETUP_INPUTS], const SampleZone *zone, float log2Frequency,
                        float sampleRate, float volume, bool oneShot, uint64_t importRootKey);

// Renders n samples into left and right, advancing `position` (frames; -1 once a one-shot has ended).
void SamplerRender(const SamplerSetup *setup, const SampleZone *zone, float *position, float *left, float *right,
                   int n);

// One voice's part of SamplerRenderGroup: what SamplerRender takes.
struct SamplerVoice {
  const SamplerSetup *setup;
  const SampleZone *zone;
  float *position;
  float *left;
  float *right;
  bool addZero;  // each sample written plus 0.0f, as the first source added into a cleared bus is
};
constexpr int SAMPLER_GROUP_MOST = 4;

// Renders n samples of up to SAMPLER_GROUP_MOST voices, each exactly as SamplerRender would: their
// position chains, each a run of dependent additions, are stepped side by side in one vector.
void SamplerRenderGroup(const SamplerVoice *voices, int count, int n);

}  // namespace ENGINE_NS

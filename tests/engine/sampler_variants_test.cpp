// The sampler in every engine variant this processor runs against the generic variant, which reads
// its frames pair by pair: the others pick them from windows of the channel where the positions lie
// close together, and must read exactly the same frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/render_state.h"
#include "engine/sample_store.h"
#include "tests/engine/synth_fixture.h"

namespace {

struct Zone {
  bool stereo, bare;  // bare: no frames after the loop end, so that its last frame is read with frame 0
};

// A zone of noise (every frame differs, so that a frame read in the wrong place shows) with a short
// loop, handed to the render state as the loader would: allocated with malloc, freed by the engine.
void GiveNoiseZone(TestSynth &synth, const Zone &z) {
  const int loopStart = 100, loopEnd = 700, length = loopEnd + (z.bare ? 0 : 5);
  SynthVoiceState *state = synth.synth().renderState;
  SampleZone *zone = (SampleZone *)calloc(1, sizeof(SampleZone));
  uint32_t seed = 12345;
  for (int c = 0; c < (z.stereo ? 2 : 1); c++) {
    float *data = (float *)malloc(sizeof(float) * length);
    for (int i = 0; i < length; i++) {
      seed = seed * 1664525u + 1013904223u;
      data[i] = (float)(seed >> 8) / 16777216.0f - 0.5f;
    }
    zone->channels[c] = SampleChannel{data, 0, length};
  }
  zone->stereo = z.stereo;
  zone->rate = 48000.0f;
  zone->loopStart = (float)loopStart;
  zone->loopEnd = (float)loopEnd;
  float range[4] = {-120000.0f, 120000.0f, -2.0f, 2.0f};
  memcpy(zone->record + 16, range, sizeof range);
  SampleDataFree(&state->sample);
  state->sample = SampleZoneSet{zone, 1, synth.synth().sampleReference ? *synth.synth().sampleReference : 0, 1};
}

// Keys from three octaves below the zone's root to three above (steps of 1/8 to 8 frames), with the
// sampler alone, its volume and pitch changing, over blocks of uneven sizes.
std::vector<float> PlaySampler(int variant, const Zone &zone, bool oneShot) {
  bool forced = EngineVariantForce(variant);
  EXPECT_TRUE(forced);
  std::vector<float> all;
  {
    TestSynth synth;
    synth.Set(P_Osc1Vol, 0.0f);
    synth.Set(P_SmpVol, 0.8f);
    synth.Set(P_SmpKeyTk, 1.0f);
    synth.Set(P_SmpOneSh, oneShot ? 1.0f : 0.0f);
    synth.Set(P_DlyEnbl, 0.0f);
    synth.Render(0);
    GiveNoiseZone(synth, zone);
    for (int key : {24, 36, 47, 55, 60, 61, 64, 67, 71, 72, 79, 84, 96}) synth.Midi(0x90, key, 100);
    const uint64_t blocks[] = {256, 37, 1, 300, 31};
    for (int round = 0; round < 8; round++) {
      if (round == 3) synth.Midi(0xe0, 0, 90);
      if (round == 5) synth.Set(P_SmpVol, 0.5f);
      for (uint64_t frames : blocks) {
        std::vector<float> block = synth.Render(frames);
        all.insert(all.end(), block.begin(), block.end());
      }
    }
  }
  EngineVariantForce(-1);
  return all;
}

TEST(SamplerVariants, EveryVariantReadsTheFramesTheGenericOneReads) {
  CPUFeaturesDetect();
  int generic = EngineVariantFind("generic");
  ASSERT_GE(generic, 0);
  for (Zone zone : {Zone{false, false}, Zone{true, false}, Zone{false, true}, Zone{true, true}}) {
    for (bool oneShot : {false, true}) {
      std::vector<float> reference = PlaySampler(generic, zone, oneShot);
      float peak = 0.0f;
      for (float sample : reference) peak = std::fabs(sample) > peak ? std::fabs(sample) : peak;
      EXPECT_GT(peak, 0.01f);
      for (int variant = 0; variant < EngineVariantCount(); variant++) {
        if (variant == generic || !EngineVariantSupported(variant)) continue;
        std::vector<float> output = PlaySampler(variant, zone, oneShot);
        ASSERT_EQ(output.size(), reference.size());
        EXPECT_EQ(memcmp(output.data(), reference.data(), output.size() * sizeof(float)), 0)
            << EngineVariantName(variant) << ", stereo " << zone.stereo << ", bare " << zone.bare << ", one-shot "
            << oneShot;
      }
    }
  }
}

}  // namespace

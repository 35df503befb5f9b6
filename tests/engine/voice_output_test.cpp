#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

// A voice output stage with `drive`, filter `mode` and states all set to `state`, fed a silent filter
// bus and a direct bus that is not silent.
void MixSilentFilterBus(int mode, float drive, bool warm, float state, float *mixLeft, float *mixRight, int n) {
  float coefficients[4];
  FilterCoefficientsCompute(coefficients, 0.4f, 0.8f, 0.0f, 0.0f, 48000.0f);
  float states[2][2][2];
  float *flat = &states[0][0][0];
  for (int i = 0; i < 8; i++) flat[i] = state;
  VoiceOutputJob job = {};
  for (int j = 0; j < 32; j++) {
    job.directLeft[j] = 0.01f * (float)j;
    job.directRight[j] = -0.02f * (float)j;
  }
  job.setup = VoiceOutputSetup{coefficients, mode, drive, warm ? 0.5f : 0.1f, 0.3f, 0.7f, 1.0f, 0.9f};
  job.filterStates = states;
  for (int j = 0; j < 32; j++) mixLeft[j] = mixRight[j] = 0.0f;
  VoiceOutputJob *jobs[1] = {&job};
  VoiceOutputMix(jobs, 1, mixLeft, mixRight, n);
}

TEST(VoiceOutput, SilentFilterBusGivesWhatTheFilterAndShaperGive) {
  // States of -0 make the stage run the filter and the shaper; +0 lets it take the shortcut. The
  // filter turns both into the same +0s, so the two mixes must agree bit for bit (the shaper of 0
  // is not 0, so the mix carries its value).
  for (int mode = -1; mode <= 6; mode++) {
    for (float drive : {0.0f, 0.35f, 1.0f}) {
      for (bool warm : {false, true}) {
        for (int n : {32, 5}) {
          float shortLeft[32], shortRight[32], fullLeft[32], fullRight[32];
          MixSilentFilterBus(mode, drive, warm, 0.0f, shortLeft, shortRight, n);
          MixSilentFilterBus(mode, drive, warm, -0.0f, fullLeft, fullRight, n);
          ASSERT_EQ(memcmp(shortLeft, fullLeft, sizeof fullLeft), 0) << mode << " " << drive << " " << n;
          ASSERT_EQ(memcmp(shortRight, fullRight, sizeof fullRight), 0) << mode << " " << drive << " " << n;
        }
      }
    }
  }
}


// The shaper as first written: both range tests of the exponential, and the full sine.
float ShapeAsWritten(float x, float drive, float warm) {
  float driveGain = 1.0f + 20.0f * drive * drive;
  float inverse = 1.0f - drive;
  float makeUp = 3.4f * inverse * inverse * inverse + 0.6f;
  float h = x * driveGain;
  h = h < -50.0f ? -50.0f : h;
  h = h > 50.0f ? 50.0f : h;
  float e = FastExp2Small(h);
  float t = (e - 1.0f) / (e + 1.0f);
  return (FastSin(1.3f * t) * warm + t * (1.0f - warm)) * makeUp;
}

TEST(VoiceOutput, ShaperGivesWhatItsFormulaGivesBitForBit) {
  // Every sample value a filter can give, the held ends of the range and what lies beyond them,
  // NaN and the infinities.
  std::vector<float> inputs = {0.0f, -0.0f, 50.0f, -50.0f, 1e30f, -1e30f, 1e-40f, -1e-40f,
                               std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  for (float x = -60.0f; x <= 60.0f; x += 0.00731f) inputs.push_back(x);
  while (inputs.size() % 8) inputs.push_back(0.5f);
  for (float drive : {0.0f, 0.35f, 1.0f}) {
    for (float warm : {0.1f, 0.5f}) {
      std::vector<float> shaped = inputs;
      VoiceOutputShape(shaped.data(), drive, warm, (int)shaped.size());
      for (size_t i = 0; i < inputs.size(); i++) {
        float expected = ShapeAsWritten(inputs[i], drive, warm);
        ASSERT_EQ(memcmp(&shaped[i], &expected, sizeof expected), 0) << inputs[i] << " drive " << drive;
      }
    }
  }
}

// One voice of a group: its filter bus, direct bus, states and setup.
struct GroupVoice {
  VoiceOutputJob job;
  float states[2][2][2];
  float coefficients[4];
};

// A voice whose filter bus is silent (so is its state), or one of random samples up to ±`peak`.
void FillVoice(GroupVoice *voice, unsigned *seed, int mode, bool silent, float peak, int n) {
  auto random = [seed]() {
    *seed = *seed * 1664525u + 1013904223u;
    return (float)(*seed >> 8) / 8388608.0f - 1.0f;
  };
  FilterCoefficientsCompute(voice->coefficients, 0.3f + 0.3f * random(), 0.5f + 0.4f * random(), 0.0f, 0.0f,
                            48000.0f);
  float *flat = &voice->states[0][0][0];
  for (int i = 0; i < 8; i++) flat[i] = silent ? 0.0f : 0.2f * random();
  voice->job = {};
  for (int j = 0; j < n; j++) {
    voice->job.filterLeft[j] = silent ? 0.0f : peak * random();
    voice->job.filterRight[j] = silent ? 0.0f : peak * random();
    voice->job.directLeft[j] = 0.5f * random();
    voice->job.directRight[j] = 0.5f * random();
  }
  float drive = 0.5f + 0.5f * random(), gainStart = 0.5f + 0.5f * random();
  voice->job.setup = VoiceOutputSetup{voice->coefficients, mode, drive, random() > 0.0f ? 0.5f : 0.1f, gainStart,
                                      gainStart + 0.3f * random(), 0.5f + 0.5f * random(), 0.5f + 0.5f * random()};
  voice->job.filterStates = voice->states;
}

TEST(VoiceOutput, GroupGivesWhatEachVoiceThroughEachStageGivesBitForBit) {
  // The group filters, shapes and mixes its voices side by side and in passes of its own; one voice
  // after another through the stereo filter, the shaper as written and the mix must give the same
  // mix and states, bit for bit. Short sub-blocks leave the mix past their end as it was.
  struct Case {
    int count, mode, n;
    unsigned silentVoices;  // bit v: voice v's filter bus is silent
    float peak;
  };
  const Case cases[] = {
      {4, 0, 32, 0, 3.0f},  {4, 3, 32, 0, 0.5f},   {3, 1, 32, 2, 3.0f},  {2, 5, 32, 1, 3.0f},
      {1, 0, 32, 0, 3.0f},  {4, 0, 5, 0, 3.0f},    {4, 4, 13, 8, 3.0f},  {3, 2, 24, 0, 3.0f},
      {4, 0, 31, 5, 30.0f}, {4, 3, 32, 15, 3.0f},  {2, 0, 1, 0, 3.0f},   {4, 6, 32, 0, 3.0f},
  };
  unsigned seed = 12345;
  for (const Case &c : cases) {
    for (int round = 0; round < 3; round++) {
      GroupVoice voices[VOICE_OUTPUT_GROUP], expected[VOICE_OUTPUT_GROUP];
      VoiceOutputJob *jobs[VOICE_OUTPUT_GROUP];
      for (int v = 0; v < c.count; v++) {
        FillVoice(&voices[v], &seed, c.mode, (c.silentVoices >> v) & 1, c.peak, c.n);
        expected[v] = voices[v];
        expected[v].job.setup.coefficients = expected[v].coefficients;
        expected[v].job.filterStates = expected[v].states;
        jobs[v] = &voices[v].job;
      }
      float mixLeft[32], mixRight[32], wantLeft[32], wantRight[32];
      for (int j = 0; j < 32; j++) wantLeft[j] = mixLeft[j] = 0.01f * (float)j;
      for (int j = 0; j < 32; j++) wantRight[j] = mixRight[j] = -0.02f * (float)j;
      VoiceOutputMix(jobs, c.count, mixLeft, mixRight, c.n);
      for (int v = 0; v < c.count; v++) {
        VoiceOutputJob *job = &expected[v].job;
        const VoiceOutputSetup &setup = job->setup;
        FilterProcessStereo(job->filterStates, setup.coefficients, setup.filterMode, job->filterLeft,
                            job->filterRight, c.n);
        for (int j = 0; j < c.n; j++) {
          float gain = setup.gainStart + (setup.gainEnd - setup.gainStart) * ((float)j / (float)c.n);
          float left = ShapeAsWritten(job->filterLeft[j], setup.drive, setup.warmMix);
          float right = ShapeAsWritten(job->filterRight[j], setup.drive, setup.warmMix);
          wantLeft[j] += gain * setup.panLeft * (left + job->directLeft[j]);
          wantRight[j] += gain * setup.panRight * (right + job->directRight[j]);
        }
      }
      ASSERT_EQ(memcmp(mixLeft, wantLeft, sizeof mixLeft), 0) << c.count << " voices, mode " << c.mode << ", " << c.n;
      ASSERT_EQ(memcmp(mixRight, wantRight, sizeof mixRight), 0) << c.count << " voices, mode " << c.mode;
      for (int v = 0; v < c.count; v++)
        ASSERT_EQ(memcmp(voices[v].states, expected[v].states, sizeof voices[v].states), 0) << "voice " << v;
    }
  }
}

}  // namespace

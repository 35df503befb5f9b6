#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/dsp_generic.h"
#include "engine/dsp/voice.h"
#include "tests/engine/audio_measure.h"
#include "tests/engine/voice_params_fixture.h"

namespace {

const float kRate = 48000.0f;

// Writes the fields of a zone record that playback reads.
void SetRange(SampleZone &zone, float minPitch, float maxPitch, float minVelocity, float maxVelocity,
              uint32_t fixedPitch = 0) {
  std::memcpy(zone.record + 16, &minPitch, 4);
  std::memcpy(zone.record + 20, &maxPitch, 4);
  std::memcpy(zone.record + 24, &minVelocity, 4);
  std::memcpy(zone.record + 28, &maxVelocity, 4);
  std::memcpy(zone.record + 48, &fixedPitch, 4);
}

// A mono zone whose frames are their own index, with the guard frames copied from the loop start.
struct RampZone {
  std::vector<float> frames;
  SampleZone zone{};
  RampZone(int loopStart, int loopEnd, float rate = 48000.0f) {
    for (int i = 0; i < loopEnd; i++) frames.push_back(static_cast<float>(i));
    for (int i = 0; i < 5; i++) frames.push_back(static_cast<float>(loopStart + i));
    zone.rate = rate;
    zone.loopStart = static_cast<float>(loopStart);
    zone.loopEnd = static_cast<float>(loopEnd);
    zone.channels[0] = SampleChannel{frames.data(), 0.0f, static_cast<int32_t>(frames.size())};
    SetRange(zone, -120000, 120000, -2, 2);
  }
};

// Plays the zone with the initial patch at `cents`, returning the left channel divided by its gain.
std::vector<float> Play(const SampleZone &zone, int samples, bool oneShot, float cents = 0, bool keyTrack = true,
                        uint64_t importRoot = 0) {
  std::vector<float> p = InitialVoiceParams();
  p[P_SmpVol] = 1.0f;
  p[P_SmpKeyTk] = keyTrack ? 1.0f : 0.0f;
  SamplerSetup setup;
  SamplerSetupCompute(&setup, &zone, SamplerLog2Frequency(p.data(), cents, kRate), kRate, 1.0f, oneShot,
                      importRoot);
  std::vector<float> left(samples), right(samples);
  float position = 0;
  for (int i = 0; i < samples; i += 32)
    SamplerRender(&setup, &zone, &position, &left[i], &right[i], std::min(32, samples - i));
  for (float &v : left) v /= setup.gainLeft > 0 ? setup.gainLeft : 1;
  return left;
}

TEST(Sampler, PlaysAtItsOwnRateAtMiddleC) {
  RampZone ramp(0, 1000);
  std::vector<float> out = Play(ramp.zone, 100, false);
  for (int i = 0; i < 100; i++) ASSERT_NEAR(out[i], i, 2e-3) << i;
}

TEST(Sampler, KeyTrackingAndFixedPitch) {
  RampZone ramp(0, 10000);
  std::vector<float> octaveUp = Play(ramp.zone, 100, false, 1200);
  EXPECT_NEAR(octaveUp[50], 100, 0.05);
  std::vector<float> untracked = Play(ramp.zone, 100, false, 1200, false);
  EXPECT_NEAR(untracked[50], 50, 0.02);
  SetRange(ramp.zone, -120000, 120000, -2, 2, 1);
  ramp.zone.rate = 24000;
  std::vector<float> fixed = Play(ramp.zone, 100, false, 1200);
  EXPECT_NEAR(fixed[50], 25, 1e-4);
}

TEST(Sampler, ImportRootKeyTransposes) {
  RampZone ramp(0, 10000);
  // Root key 72 plays an octave lower than 60; keys outside 15 to 150 are ignored.
  EXPECT_NEAR(Play(ramp.zone, 100, false, 0, true, 72)[50], 25, 0.01);
  EXPECT_NEAR(Play(ramp.zone, 100, false, 0, true, 14)[50], 50, 0.01);
}

TEST(Sampler, LoopsInsideItsLoopPoints) {
  RampZone ramp(100, 200);
  std::vector<float> out = Play(ramp.zone, 2000, false);
  for (int i = 0; i < 2000; i++) {
    ASSERT_GE(out[i], i < 100 ? 0.0f : 100.0f - 1e-3f) << i;
    ASSERT_LT(out[i], 200.0f) << i;
  }
  EXPECT_NEAR(out[250], 150, 1e-3);
}

TEST(Sampler, OneShotStopsAtTheLoopEnd) {
  RampZone ramp(100, 200);
  std::vector<float> out = Play(ramp.zone, 1000, true);
  EXPECT_NEAR(out[199], 199, 1e-2);
  // The rate is within a few parts per million of the zone's, so the end falls on sample 200 or 201.
  for (int i = 201; i < 1000; i++) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST(Sampler, ZonesThatCannotPlaySafelyAreSilent) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char *name;
    float loopStart, loopEnd, rate;
  } cases[] = {
      {"empty loop", 0, 0, 48000},       {"loop start at the end", 50, 50, 48000},
      {"rate not a number", 0, 100, std::nanf("")}, {"infinite rate", 0, 100, inf},
      {"zero rate", 0, 100, 0},          {"loop end beyond the buffer", 0, 1e6f, 48000},
  };
  for (const Case &c : cases) {
    RampZone ramp(0, 100);
    ramp.frames[0] = 1.0f;
    ramp.zone.loopStart = c.loopStart;
    ramp.zone.loopEnd = c.loopEnd;
    ramp.zone.rate = c.rate;
    std::vector<float> out = Play(ramp.zone, 256, false);
    for (float v : out) ASSERT_EQ(v, 0.0f) << c.name;
  }
}

TEST(Sampler, StereoZoneUsesBothChannels) {
  std::vector<float> a(20, 1.0f), b(20, -1.0f);
  SampleZone zone{};
  zone.rate = 48000;
  zone.loopEnd = 15;
  zone.stereo = 1;
  zone.channels[0] = SampleChannel{a.data(), 0, 20};
  zone.channels[1] = SampleChannel{b.data(), 0, 20};
  SamplerSetup setup;
  SamplerSetupCompute(&setup, &zone, std::log2(261.6256f / kRate), kRate, 1.0f, false, 0);
  float left[8], right[8], position = 0;
  SamplerRender(&setup, &zone, &position, left, right, 8);
  EXPECT_FLOAT_EQ(left[3], 3 * 0.7031064f);
  EXPECT_FLOAT_EQ(right[3], -3 * 0.6927035f);
}

// The sampler one sample at a time, as it was first written: the vector reads must give exactly this.
void PlainSamplerRender(const SamplerSetup &setup, const SampleZone &zone, float *position, float *left,
                        float *right, int n) {
  auto read = [](const SampleChannel &ch, float p) {
    int32_t i = (int32_t)p;
    float t = p - (float)i;
    float a = i < ch.length ? ch.data[i] : ch.data[0];
    float b = i + 1 < ch.length ? ch.data[i + 1] : ch.data[0];
    return a + (b - a) * t;
  };
  float p = *position;
  int j = 0;
  if (setup.playable && p >= 0.0f) {
    for (; j < n; j++) {
      if (p >= zone.loopEnd) p = 0.0f;
      left[j] = setup.gainLeft * read(zone.channels[0], p);
      right[j] = setup.gainRight * read(zone.channels[zone.stereo ? 1 : 0], p);
      p += setup.increment;
      if (p >= zone.loopEnd) {
        if (setup.oneShot) {
          p = -1.0f;
          j++;
          break;
        }
        p = zone.loopStart + fmodf(p - zone.loopStart, zone.loopEnd - zone.loopStart);
      }
    }
  }
  for (; j < n; j++) left[j] = right[j] = 0.0f;
  *position = p;
}

// Zones and setups that reach the position chain's corners: wraps, steps faster than the loop, one-shots
// ending inside a row and at its end, a start past the loop end, blocks of every length.
struct ChainCase {
  const char *name;
  float increment;
  float start;
  int loopStart, loopEnd;
  bool oneShot, stereo;
  int block;
  bool bare = false;  // no frames after the loop end: its last frame is read with frame 0
};
const ChainCase kChainCases[] = {
    {"slow, loop, odd blocks", 0.37f, 0, 10, 60, false, false, 7},
    {"fast, loop, long blocks", 3.3f, 0, 10, 60, false, true, 37},
    {"faster than the loop", 71.9f, 0, 10, 60, false, false, 32},
    {"one-shot ends inside a block", 1.25f, 0, 10, 60, true, true, 32},
    // 40 steps of 1.5 reach 60 at the last sample of the first 40, inside a call of 100.
    {"one-shot ends at a block of 32 within a call", 1.5f, 12, 10, 60, true, false, 100},
    {"start past the loop end", 0.9f, 70, 10, 60, false, false, 5},
    {"one sample at a time", 0.61f, 3.5f, 0, 40, false, true, 1},
    {"no frames after the loop end", 0.77f, 0, 10, 60, false, true, 32, true},
};

struct ChainVoice {
  std::vector<float> a, b;
  SampleZone zone{};
  SamplerSetup setup;
  float position, plainPosition;
  explicit ChainVoice(const ChainCase &c) {
    for (int i = 0; i < c.loopEnd + (c.bare ? 0 : 5); i++) {
      a.push_back(std::sin(0.3f * i) * 0.9f);
      b.push_back(std::cos(0.7f * i) * 0.5f);
    }
    zone.rate = kRate;
    zone.loopStart = static_cast<float>(c.loopStart);
    zone.loopEnd = static_cast<float>(c.loopEnd);
    zone.stereo = c.stereo;
    zone.channels[0] = SampleChannel{a.data(), 0, static_cast<int32_t>(a.size())};
    zone.channels[1] = SampleChannel{b.data(), 0, static_cast<int32_t>(b.size())};
    setup = SamplerSetup{c.increment, 0.7f, 0.3f, c.oneShot, 1, {}};
    position = plainPosition = c.start;
  }
};

// Renders `voice` for n samples with the plain form and checks what the vector form gave against it.
void ExpectPlain(ChainVoice &voice, const float *left, const float *right, int n, const std::string &where) {
  std::vector<float> plainLeft(n), plainRight(n);
  PlainSamplerRender(voice.setup, voice.zone, &voice.plainPosition, plainLeft.data(), plainRight.data(), n);
  ASSERT_EQ(std::memcmp(&voice.position, &voice.plainPosition, sizeof voice.position), 0) << where;
  for (int j = 0; j < n; j++) {
    ASSERT_EQ(std::memcmp(&left[j], &plainLeft[j], 4), 0) << where << " sample " << j;
    ASSERT_EQ(std::memcmp(&right[j], &plainRight[j], 4), 0) << where << " sample " << j;
  }
}

TEST(Sampler, VectorReadsGiveWhatOneSampleAtATimeGivesBitForBit) {
  for (const ChainCase &c : kChainCases) {
    ChainVoice voice(c);
    for (int call = 0; call < 12; call++) {
      std::vector<float> left(c.block), right(c.block);
      SamplerRender(&voice.setup, &voice.zone, &voice.position, left.data(), right.data(), c.block);
      ExpectPlain(voice, left.data(), right.data(), c.block, std::string(c.name) + " call " + std::to_string(call));
    }
  }
}

TEST(Sampler, VoicesRenderedTogetherGiveWhatEachGivesAloneBitForBit) {
  // Groups of one to four of the cases above, side by side, so that lanes wrap and end at different
  // samples and at the same one; every group plays calls of several lengths.
  const int count = static_cast<int>(sizeof kChainCases / sizeof kChainCases[0]);
  for (int first = 0; first < count; first++) {
    for (int size = 1; size <= SAMPLER_GROUP_MOST; size++) {
      std::vector<std::unique_ptr<ChainVoice>> voices;
      for (int k = 0; k < size; k++) voices.push_back(std::make_unique<ChainVoice>(kChainCases[(first + 2 * k) % count]));
      for (int call = 0; call < 16; call++) {
        const int lengths[] = {32, 37, 7, 1, 100, 31};
        int n = lengths[(call + first) % 6];
        std::vector<std::vector<float>> left(size, std::vector<float>(n)), right(size, std::vector<float>(n));
        SamplerVoice group[SAMPLER_GROUP_MOST];
        for (int k = 0; k < size; k++)
          group[k] = {&voices[k]->setup, &voices[k]->zone, &voices[k]->position, left[k].data(), right[k].data(), false};
        SamplerRenderGroup(group, size, n);
        for (int k = 0; k < size; k++)
          ExpectPlain(*voices[k], left[k].data(), right[k].data(), n,
                      std::string(kChainCases[(first + 2 * k) % count].name) + " in a group of " +
                          std::to_string(size) + ", call " + std::to_string(call));
      }
    }
  }
}

TEST(Sampler, SetupInputsTellApartEverySetupThatDiffers) {
  // A stereo zone and the call that sets it up, and variants that each change one or two of the things
  // SamplerSetupCompute reads: two calls with the same inputs must give the same setup.
  struct Call {
    SampleZone zone;
    bool hasZone;
    float log2Frequency, sampleRate, volume;
    bool oneShot;
    uint64_t root;
  };
  RampZone ramp(10, 60);
  std::vector<float> right(ramp.frames.size(), 0.25f);
  Call base = {ramp.zone, true, -7.5f, kRate, 0.8f, false, 0};
  base.zone.stereo = 1;
  base.zone.channels[1] = SampleChannel{right.data(), 0, static_cast<int32_t>(right.size())};
  std::vector<std::function<void(Call &)>> changes = {
      [](Call &c) { c.log2Frequency = -7.25f; },
      [](Call &c) { c.sampleRate = 0.0f; },
      [](Call &c) { SetRange(c.zone, -120000, 120000, -2, 2, 1); },
      [](Call &c) { SetRange(c.zone, -120000, 120000, -2, 2, 1), c.sampleRate = 44100.0f; },
      [](Call &c) { c.volume = 0.5f; },
      [](Call &c) { c.oneShot = true; },
      [](Call &c) { c.root = 72; },
      [](Call &c) { c.root = 14; },
      [](Call &c) { c.root = 151; },
      [](Call &c) { c.hasZone = false; },
      [](Call &c) { c.zone.rate = 44100.0f; },
      [](Call &c) { c.zone.loopStart = 59.5f; },
      [](Call &c) { c.zone.loopEnd = 70.0f; },
      [](Call &c) { c.zone.channels[0].data = nullptr; },
      [](Call &c) { c.zone.channels[0].length = 30; },
      [](Call &c) { c.zone.channels[1].data = nullptr; },
      [](Call &c) { c.zone.channels[1].data = nullptr, c.zone.stereo = 0; },
      [](Call &c) { c.zone.channels[1].length = 30; },
      [](Call &c) { c.zone.channels[1].length = 30, c.zone.stereo = 0; },
  };
  std::vector<Call> calls = {base};
  for (auto &change : changes) {
    calls.push_back(base);
    change(calls.back());
  }
  std::vector<std::vector<float>> inputs;
  std::vector<SamplerSetup> setups;
  for (const Call &c : calls) {
    const SampleZone *zone = c.hasZone ? &c.zone : nullptr;
    inputs.emplace_back(ENGINE_SAMPLER_SETUP_INPUTS);
    SamplerSetupInputs(inputs.back().data(), zone, c.log2Frequency, c.sampleRate, c.volume, c.oneShot, c.root);
    setups.emplace_back();
    SamplerSetupCompute(&setups.back(), zone, c.log2Frequency, c.sampleRate, c.volume, c.oneShot, c.root);
  }
  for (size_t i = 0; i < calls.size(); i++) {
    for (size_t j = 0; j < i; j++) {
      if (std::memcmp(inputs[i].data(), inputs[j].data(), ENGINE_SAMPLER_SETUP_INPUTS * sizeof(float)) != 0) continue;
      EXPECT_EQ(std::memcmp(&setups[i], &setups[j], sizeof setups[i]), 0) << "calls " << j << " and " << i;
    }
  }
}

TEST(Sampler, ChoosesTheFirstMatchingZone) {
  SampleZone zones[3] = {};
  SetRange(zones[0], -1200, 0, 0, 0.5f);
  SetRange(zones[1], -1200, 1200, 0, 2);
  SetRange(zones[2], 0, 2400, 0, 2);
  struct Case {
    float pitch, velocity;
    int32_t zone;
  } cases[] = {{-100, 0.2f, 0}, {-100, 0.7f, 1}, {0, 0.2f, 1}, {1200, 0.2f, 2}, {2400, 0.2f, -1},
               {-1300, 0.2f, -1}, {-100, -5.0f, 0}, {-100, 5.0f, 1}};
  for (const Case &c : cases)
    EXPECT_EQ(SamplerChooseZone(zones, 3, c.pitch, c.velocity), c.zone) << c.pitch << " " << c.velocity;
  EXPECT_EQ(SamplerChooseZone(zones, 0, 0, 0.5f), -1);
}

TEST(Sampler, VoiceWithoutOscillatorsTakesTheSamplerIntoItsBusAsAClearedBusAddingItGives) {
  // A zone of negative frames played at a volume whose square underflows: the sampler gives -0, which an
  // addition into a cleared bus turns into +0. The sampler of a voice without oscillators renders
  // straight into its direct bus, which must then hold what +0 + the sampler gives, bit for bit, from a
  // mono zone and from a stereo one.
  std::vector<float> frames(300);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = -0.25f - 0.001f * (float)(i % 17);
  SampleZone zone{};
  zone.rate = kRate;
  zone.loopStart = 10;
  zone.loopEnd = 295;
  zone.channels[0] = zone.channels[1] = SampleChannel{frames.data(), 0.0f, static_cast<int32_t>(frames.size())};
  for (int variant = 0; variant < 4; variant++) {
    int stereo = variant / 2;
    float volume = variant % 2 ? 0.6f : 1e-30f;
    zone.stereo = (uint8_t)stereo;
    for (int n : {32, 13}) {
      SamplerSetup setup;
      SamplerSetupCompute(&setup, &zone, std::log2(300.0f / kRate), kRate, volume, false, 0);
      float position = 3.5f;
      alignas(32) float plainLeft[ENGINE_SUB_BLOCK], plainRight[ENGINE_SUB_BLOCK];
      SamplerRender(&setup, &zone, &position, plainLeft, plainRight, n);
      if (volume < 1e-20f) {
        ASSERT_TRUE(std::signbit(plainLeft[0]) && plainLeft[0] == 0.0f);
      }

      static VoiceJob job;
      std::memset(&job, 0, sizeof job);
      float states[2][2][2] = {}, coefficients[4] = {};
      job.sampler = true;
      job.samplerSetup = setup;
      job.samplerZone = &zone;
      float voicePosition = 3.5f;
      job.samplerPosition = &voicePosition;
      job.output.filterStates = states;
      job.output.setup.coefficients = coefficients;
      for (int j = 0; j < ENGINE_SUB_BLOCK; j++) job.output.directLeft[j] = job.output.directRight[j] = 7.0f;
      float mixLeft[ENGINE_SUB_BLOCK] = {}, mixRight[ENGINE_SUB_BLOCK] = {};
      SynthVoicesRender(&job, 1, n, mixLeft, mixRight);
      for (int j = 0; j < n; j++) {
        float cleared = 0.0f;
        float left = cleared + plainLeft[j], right = cleared + plainRight[j];
        ASSERT_EQ(std::memcmp(&job.output.directLeft[j], &left, 4), 0) << stereo << " " << volume << " " << n << " " << j;
        ASSERT_EQ(std::memcmp(&job.output.directRight[j], &right, 4), 0) << stereo << " " << volume << " " << n << " " << j;
      }
      EXPECT_EQ(voicePosition, position);
    }
  }
}

}  // namespace

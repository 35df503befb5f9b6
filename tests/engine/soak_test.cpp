// A randomized soak of the instance as a live host drives it: MIDI byte streams with running status,
// truncated messages, SysEx fragments and real-time bytes; parameters far outside their range; odd
// rates and tempos; block sizes down to 0 and 1. Every output sample must stay finite and bounded, and
// every note must be finished and freed once the keys and pedals are let go and a tail has played.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "instance/patch.h"
#include "tests/engine/synth_fixture.h"
#include "tests/instance/patch_fixture.h"

namespace {

// Turns a MIDI byte stream into channel messages as a host's input does: running status, SysEx
// skipped, real-time bytes passing through a message without disturbing it.
struct MidiByteParser {
  uint8_t running = 0;
  uint8_t data[2] = {};
  int have = 0;
  bool sysex = false;

  void Feed(TestSynth *synth, uint8_t byte) {
    if (byte >= 0xf8) return;
    if (byte == 0xf0) {
      sysex = true;
      running = 0;
      return;
    }
    if (byte >= 0xf1) {
      sysex = false;
      running = 0;
      return;
    }
    if (byte >= 0x80) {
      sysex = false;
      running = byte;
      have = 0;
      return;
    }
    if (sysex || !running) return;
    data[have++] = byte;
    int needed = (running & 0xf0) == 0xc0 || (running & 0xf0) == 0xd0 ? 1 : 2;
    if (have == needed) {
      synth->Midi(running, data[0], needed == 2 ? data[1] : 0);
      have = 0;
    }
  }
};

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Bytes a keyboard, a sequencer and a bad cable might send.
void AppendRandomMidi(std::mt19937 &random, std::vector<uint8_t> *bytes) {
  auto pick = [&](uint32_t n) { return (uint8_t)(random() % n); };
  uint8_t channel = pick(16);
  switch (pick(12)) {
    case 0:
    case 1:
    case 2:  // a note on, often in running status after the previous one
      if (pick(2)) bytes->push_back(0x90 | channel);
      bytes->push_back(pick(128));
      bytes->push_back(pick(128));
      break;
    case 3:
    case 4:
      bytes->push_back(pick(2) ? 0x80 | channel : 0x90 | channel);
      bytes->push_back(pick(128));
      bytes->push_back(0);
      break;
    case 5:  // pedals: sustain, sostenuto
      bytes->insert(bytes->end(), {(uint8_t)(0xb0 | channel), pick(2) ? (uint8_t)64 : (uint8_t)66, pick(128)});
      break;
    case 6:  // pitch bend at its extremes or anywhere, channel pressure, key pressure
      if (pick(2)) {
        uint8_t edge = pick(2) ? 0x7f : 0x00;
        bytes->insert(bytes->end(), {(uint8_t)(0xe0 | channel), edge, edge});
      } else {
        bytes->insert(bytes->end(), {(uint8_t)((pick(2) ? 0xd0 : 0xa0) | channel), pick(128), pick(128)});
      }
      break;
    case 7:  // controllers: mod wheel, all notes off, reset all controllers, patch-step candidates
      bytes->insert(bytes->end(), {(uint8_t)(0xb0 | channel), pick(4) == 0 ? pick(128) : (uint8_t)(120 + pick(4)),
                                   pick(128)});
      break;
    case 8:  // a SysEx fragment, not always terminated
      bytes->push_back(0xf0);
      for (int n = pick(20); n > 0; n--) bytes->push_back(pick(128));
      if (pick(2)) bytes->push_back(0xf7);
      break;
    case 9:  // real-time bytes, also in the middle of a message
      bytes->push_back(0xf8 + pick(8));
      break;
    case 10:  // a truncated message
      bytes->push_back((uint8_t)(0x80 + pick(0x70)));
      bytes->push_back(pick(128));
      break;
    default:  // noise
      for (int n = pick(6); n > 0; n--) bytes->push_back((uint8_t)random());
      break;
  }
}

float RandomParameterValue(std::mt19937 &random) {
  static const float edges[] = {0.0f, 1.0f, -1.0f, 2.0f, -1e30f, 1e30f, NaN, Inf, -Inf, 1e-30f, 0.5f};
  if (random() % 3 == 0) return edges[random() % (sizeof edges / sizeof edges[0])];
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

// A sample beyond this is not music: a full patch with every voice sounding stays well inside.
constexpr float OUTPUT_BOUND = 64.0f;

struct SoakCase {
  uint32_t seed;
  float sampleRate;
  float tempo;
  bool extremeParameters;  // write values outside 0..1, NaN and infinities into the live array
};

class EngineSoak : public testing::TestWithParam<SoakCase> {};

TEST_P(EngineSoak, OutputStaysFiniteAndEveryNoteIsFreed) {
  const SoakCase &c = GetParam();
  std::mt19937 random(c.seed);
  TestSynth synth(c.sampleRate, c.tempo);
  float initial[PARAMETER_COUNT];
  memcpy(initial, synth.synth().liveParameters, sizeof initial);
  MidiByteParser parser;
  float worst = 0.0f;
  float rate = c.sampleRate;
  uint64_t busiest = 0;

  for (int block = 0; block < 3000; block++) {
    std::vector<uint8_t> bytes;
    for (int n = random() % 8; n > 0; n--) AppendRandomMidi(random, &bytes);
    for (uint8_t byte : bytes) parser.Feed(&synth, byte);
    // A host that passes whatever it got, unmasked.
    if (random() % 16 == 0) synth.Midi((uint8_t)random(), (uint8_t)random(), (uint8_t)random());

    if (random() % 4 == 0) {
      int parameter = (int)(random() % PARAMETER_COUNT);
      float value = RandomParameterValue(random);
      if (!c.extremeParameters) value = std::isfinite(value) ? std::fmin(std::fmax(value, 0.0f), 1.0f) : 0.5f;
      synth.synth().liveParameters[parameter] = value;
    }
    if (random() % 200 == 0) synth.synth().pendingReset = 1;
    // A patch chosen mid-play, with another sample, one that does not exist, or damaged values.
    if (random() % 100 == 0) {
      PatchFileBuilder patch;
      for (float &value : patch.values) value = RandomParameterValue(random);
      static const uint64_t samples[] = {kDefaultSample, kOtherSample, 0x0123456789ABCDEFull};
      patch.reference = PatchFileBuilder::Reference(samples[random() % 3]);
      std::string bytes = patch.Bytes();
      MemoryStream stream = {(const uint8_t *)bytes.data(), 0, bytes.size()};
      ASSERT_TRUE(PatchLoadFromBuffer(synth.plugin, &stream));
    }
    // A device reopened at another rate, for a while.
    static const float rates[] = {8000.0f, 44100.0f, 192000.0f, 1.0f};
    if (c.extremeParameters && random() % 50 == 0) rate = rates[random() % 4];
    if (random() % 50 == 0) rate = c.sampleRate;
    synth.synth().sampleRate = rate;
    synth.synth().samplesPerBeat = rate * 60.0f / c.tempo;
    if (c.extremeParameters && random() % 100 == 0) {
      static const float perBeat[] = {0.0f, NaN, Inf, 1.0f, 1e12f};
      synth.synth().samplesPerBeat = perBeat[random() % 5];
    }
    if (c.extremeParameters && random() % 100 == 0) {
      static const float unusable[] = {0.0f, NaN, -Inf, 0.5f, 1e9f};
      synth.synth().sampleRate = unusable[random() % 5];
    }

    static const uint64_t sizes[] = {0, 1, 2, 31, 32, 33, 64, 256, 512};
    uint64_t frames = random() % 3 ? sizes[random() % 9] : random() % 300;
    std::vector<float> out = synth.Render(frames);
    for (size_t i = 0; i < out.size(); i++) {
      ASSERT_TRUE(std::isfinite(out[i])) << "block " << block << " sample " << i;
      worst = std::fmax(worst, std::fabs(out[i]));
    }
    ASSERT_LE(worst, OUTPUT_BOUND) << "block " << block;
    if (synth.synth().renderState) busiest = std::max(busiest, synth.synth().renderState->voiceCount);
  }
  EXPECT_GE(busiest, 4u) << "the stream should have kept several voices sounding";

  // Let everything go: pedals up and every key off on every channel, then a sane patch and a tail.
  for (uint8_t channel = 0; channel < 16; channel++) {
    synth.Midi(0xb0 | channel, 64, 0);
    synth.Midi(0xb0 | channel, 66, 0);
    for (uint8_t key = 0; key < 128; key++) synth.Midi(0x80 | channel, key, 0);
  }
  memcpy(synth.synth().liveParameters, initial, sizeof initial);
  // Half the seeds let go with the arpeggiator running, which holds notes its own way.
  if (c.seed % 2) synth.synth().liveParameters[P_ArpEnbl] = 1.0f;
  synth.synth().sampleRate = c.sampleRate;
  synth.synth().samplesPerBeat = c.sampleRate * 60.0f / c.tempo;
  for (int block = 0; block < 4 * c.sampleRate / 256; block++) {
    for (float sample : synth.Render(256)) ASSERT_TRUE(std::isfinite(sample));
    if (synth.synth().noteCount == 0) break;
  }
  EXPECT_EQ(synth.synth().noteCount, 0u);
  ASSERT_NE(synth.synth().renderState, nullptr);
  EXPECT_EQ(synth.synth().renderState->voiceCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EngineSoak,
                         testing::Values(SoakCase{1, 48000.0f, 135.0f, false}, SoakCase{2, 44100.0f, 30.0f, false},
                                         SoakCase{3, 8000.0f, 300.0f, false}, SoakCase{4, 192000.0f, 90.0f, false},
                                         SoakCase{5, 48000.0f, 135.0f, true}, SoakCase{6, 1000.0f, 1.0f, true},
                                         SoakCase{7, 96000.0f, 999.0f, true}, SoakCase{8, 22050.0f, 60.0f, true}));

// One note in silence, with random keys, velocities, waveforms, block sizes and non-zero attack and
// release: the first sample out of silence and the last one back into it must be small steps next to
// the note's peak.
TEST(EngineClicks, NoteStartAndEndAreNoSteps) {
  std::mt19937 random(11);
  auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  for (int trial = 0; trial < 24; trial++) {
    TestSynth synth(trial % 2 ? 44100.0f : 48000.0f);
    synth.Set(P_BypassFX, 1.0f);
    synth.Set(P_AmpAtt, uniform(0.15f, 0.4f));
    synth.Set(P_AmpRel, uniform(0.15f, 0.4f));
    synth.Set(P_AmpSus, uniform(0.3f, 1.0f));
    synth.Set(P_Osc1Wave, uniform(0.0f, 1.0f));
    synth.Set(P_FltCut, uniform(0.3f, 1.0f));
    uint8_t key = (uint8_t)(36 + random() % 60);
    std::vector<float> left;
    auto play = [&](int blocks) {
      for (int b = 0; b < blocks; b++) {
        std::vector<float> out = synth.Render(1 + random() % 300);
        for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
      }
    };
    play(3);
    synth.Midi(0x90, key, (uint8_t)(40 + random() % 88));
    play(100);
    synth.Midi(0x80, key, 0);
    for (int b = 0; b < 2000 && synth.synth().noteCount; b++) play(1);
    play(3);
    ASSERT_EQ(synth.synth().noteCount, 0u) << "trial " << trial;

    size_t first = 0, last = left.size();
    while (first < left.size() && left[first] == 0.0f) first++;
    while (last > first && left[last - 1] == 0.0f) last--;
    ASSERT_LT(first, last) << "trial " << trial << ": the note was silent";
    float peak = 0.0f;
    for (size_t i = first; i < last; i++) peak = std::fmax(peak, std::fabs(left[i]));
    EXPECT_LT(std::fabs(left[first]), 0.02f * peak) << "trial " << trial << " onset";
    EXPECT_LT(std::fabs(left[last - 1]), 0.02f * peak) << "trial " << trial << " end";
  }
}

}  // namespace

// Voices through the engine's render entry: pitch, stealing, glide, legato, shared LFOs, velocity and
// sampler playback of a zone handed to the render state directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/render_state.h"
#include "engine/sample_store.h"
#include "tests/engine/audio_measure.h"
#include "tests/engine/synth_fixture.h"

namespace {

const double kRate = 48000;

float Option(int i) { return (i + 1) / 65536.0f; }

std::vector<float> Left(const std::vector<float> &interleaved) {
  std::vector<float> left(interleaved.size() / 2);
  for (size_t i = 0; i < left.size(); i++) left[i] = interleaved[2 * i];
  return left;
}

// Renders `seconds` in blocks of 256 frames and returns the left channel.
std::vector<float> RenderLeft(TestSynth &synth, double seconds) {
  std::vector<float> left;
  for (int frames = (int)(seconds * kRate); frames > 0; frames -= 256) {
    std::vector<float> block = Left(synth.Render(std::min(frames, 256)));
    left.insert(left.end(), block.begin(), block.end());
  }
  return left;
}

std::vector<float> Slice(const std::vector<float> &x, double from, double to) {
  return std::vector<float>(x.begin() + (size_t)(from * kRate), x.begin() + (size_t)(to * kRate));
}

struct PitchCase {
  const char *name;
  int key;
  std::vector<std::pair<int, float>> settings;
  int bendLow, bendHigh;  // pitch-bend data bytes; 0, 64 is the centre
  double hz;
};

TEST(Voice, PlaysAtItsPitch) {
  const PitchCase cases[] = {
      {"key 69", 69, {}, 0, 64, 440.0},
      {"coarse +12", 69, {{P_Osc1Coar, 0.5f + 12.0f / 73}}, 0, 64, 880.0},
      {"fine +50 cents", 69, {{P_Osc1Fine, 1.0f}}, 0, 64, 440.0 * std::pow(2.0, 0.5 / 12)},
      {"octave -1", 69, {{P_MstOct, 1.0f / 8}}, 0, 64, 220.0},
      {"half bend up, 2 semitone range", 69, {}, 0, 96, 440.0 * std::pow(2.0, 1.0 / 12)},
      {"full bend down, 2 semitone range", 69, {}, 0, 0, 440.0 * std::pow(2.0, -2.0 / 12)},
      {"half bend up, 12 semitone range", 69, {{P_PBUp, 11.5f / 36}}, 0, 96, 440.0 * std::pow(2.0, 6.0 / 12)},
      {"full bend down, 36 semitone range", 81, {{P_PBDown, 1.0f}}, 0, 0, 880.0 / 8},
  };
  for (const PitchCase &c : cases) {
    TestSynth synth;
    synth.Set(P_Osc1Wave, Option(0));  // sine: one rising zero crossing per cycle
    for (auto [parameter, value] : c.settings) synth.Set(parameter, value);
    synth.Midi(0xe0, c.bendLow, c.bendHigh);
    synth.Midi(0x90, c.key, 100);
    std::vector<float> left = RenderLeft(synth, 1.0);
    // The random detune of ±2 cents is part of every voice.
    EXPECT_NEAR(1200 * std::log2(MeasureFrequency(Slice(left, 0.2, 1.0), kRate) / c.hz), 0.0, 2.05) << c.name;
  }
}

TEST(Voice, StealsTheOldestBeyondTheLimit) {
  TestSynth synth;
  synth.Set(P_MaxPoly, Option(4));
  for (int key = 60; key < 65; key++) {
    synth.Midi(0x90, key, 100);
    synth.Render(64);
  }
  SynthVoiceState *state = synth.synth().renderState;
  ASSERT_EQ(state->voiceCount, 4u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(state->voices[i].note->key, 61u + i);

  // The initial value (option -1) allows 32.
  TestSynth wide;
  for (int key = 40; key < 80; key++) wide.Midi(0x90, key, 100);
  wide.Render(64);
  EXPECT_EQ(wide.synth().renderState->voiceCount, 32u);
  EXPECT_EQ(wide.synth().renderState->voices[0].note->key, 48u);
}

// Pitch in cents relative to key 60 over a window of the output.
double CentsAt(const std::vector<float> &left, double from, double to) {
  return 1200 * std::log2(MeasureFrequency(Slice(left, from, to), kRate) / 261.6256);
}

TEST(Voice, GlidesFromTheHeldKeyInAStraightLineOfCents) {
  TestSynth synth;
  synth.Set(P_Osc1Wave, Option(0));
  synth.Set(P_MstMono, 1.0f);
  synth.Set(P_PortaTime, 0.2f / 0.3888f);  // 0.2 s
  synth.Set(P_DlyEnbl, 0.0f);  // the voice alone: the initial patch's echoes would blur the pitch
  synth.Midi(0x90, 60, 100);
  RenderLeft(synth, 0.3);
  synth.Midi(0x90, 72, 100);
  std::vector<float> left = RenderLeft(synth, 0.5);
  EXPECT_NEAR(CentsAt(left, 0.045, 0.055), 300, 15);
  EXPECT_NEAR(CentsAt(left, 0.095, 0.105), 600, 15);
  EXPECT_NEAR(CentsAt(left, 0.145, 0.155), 900, 15);
  EXPECT_NEAR(CentsAt(left, 0.25, 0.5), 1200, 3);

  // After every voice has died a new key starts at its own pitch.
  synth.Midi(0x80, 60, 0);
  synth.Midi(0x80, 72, 0);
  RenderLeft(synth, 0.3);
  ASSERT_EQ(synth.synth().renderState->voiceCount, 0u);
  synth.Midi(0x90, 60, 100);
  left = RenderLeft(synth, 0.1);
  EXPECT_NEAR(CentsAt(left, 0.01, 0.05), 0, 3);
}

TEST(Voice, GlideShorterThanAHundredSamplesDoesNotGlide) {
  for (float samples : {93.0f, 200.0f}) {
    TestSynth synth;
    synth.Set(P_PortaTime, samples / 48000.0f / 0.3888f);
    synth.Midi(0x90, 60, 100);
    synth.Render(256);
    synth.Midi(0x90, 72, 100);
    synth.Render(32);
    float last = synth.synth().renderState->lastPitch;
    if (samples < 100) EXPECT_EQ(last, 1200.0f);
    else EXPECT_LT(last, 1200.0f);
  }
}

TEST(Voice, LegatoContinuesTheHeldVoice) {
  for (bool legato : {false, true}) {
    TestSynth synth;
    synth.Set(P_Legato, legato ? 1.0f : 0.0f);
    synth.Set(P_AmpAtt, 0.5f);  // a 1 s attack
    synth.Midi(0x90, 60, 100);
    RenderLeft(synth, 0.5);
    SynthVoiceState *state = synth.synth().renderState;
    float level = state->voices[0].modulation.envelopes[AMP_ENVELOPE].level;
    synth.Midi(0x90, 64, 100);
    synth.Render(0);
    ASSERT_EQ(state->voiceCount, 2u);
    const SynthVoice &fresh = state->voices[1];
    EXPECT_EQ(fresh.modulation.envelopes[AMP_ENVELOPE].level, legato ? level : 0.0f) << legato;
    EXPECT_EQ(fresh.oscillatorPhases[0][0] == state->voices[0].oscillatorPhases[0][0], legato) << legato;
    // Either way it glides from the held key (with no glide time it arrives at once).
    EXPECT_EQ(fresh.glideStart, state->voices[0].pitch) << legato;
  }
}

TEST(Voice, LFOsAreSharedAndRestartAfterSilence) {
  TestSynth synth;
  synth.Set(P_LFO1Sync, 0.0f);
  synth.Set(P_LFO1Rate, 0.5f);
  synth.Midi(0x90, 60, 100);
  RenderLeft(synth, 0.1);
  synth.Midi(0x90, 64, 100);
  RenderLeft(synth, 0.1);
  SynthVoiceState *state = synth.synth().renderState;
  ASSERT_EQ(state->voiceCount, 2u);
  EXPECT_GT(state->voices[0].modulation.lfos[0].phase, 0.0f);
  EXPECT_EQ(state->voices[1].modulation.lfos[0].phase, state->voices[0].modulation.lfos[0].phase);

  synth.Midi(0x80, 60, 0);
  synth.Midi(0x80, 64, 0);
  RenderLeft(synth, 0.3);
  ASSERT_EQ(state->voiceCount, 0u);
  synth.Midi(0x90, 60, 100);
  synth.Render(0);
  EXPECT_EQ(state->voices[0].modulation.lfos[0].phase, 0.0f);
  // LFO 1 Free: the first voice after silence continues the effects' LFO.
  synth.Midi(0x80, 60, 0);
  RenderLeft(synth, 0.3);
  float global = state->globalModulation.lfos[0].phase;
  synth.Set(P_LFO1Free, 1.0f);
  synth.Midi(0x90, 60, 100);
  synth.Render(0);
  EXPECT_EQ(state->voices[0].modulation.lfos[0].phase, global);
}

TEST(Voice, VelocityToAmp) {
  auto level = [](bool velocityToAmp, int velocity) {
    TestSynth synth;
    synth.Set(P_VelToAmp, velocityToAmp ? 1.0f : 0.0f);
    synth.Set(P_Osc1Wave, Option(0));
    synth.Set(P_FltDrive, 0.0f);
    synth.Set(P_FltIn1, 0.0f);  // past the saturation, so the gain shows plainly
    synth.Midi(0x90, 69, velocity);
    return std::sqrt(MeanPower(Slice(RenderLeft(synth, 0.5), 0.2, 0.5)));
  };
  EXPECT_NEAR(level(true, 38) / level(true, 127), 38.0 / 127, 1e-3);
  EXPECT_NEAR(level(false, 38) / level(false, 127), 1.0, 1e-3);
  EXPECT_NEAR(level(false, 127) / level(true, 127), 0.8, 1e-3);
}

TEST(Voice, AVoiceStartedWithoutASampleRateLeavesTheScopeUsable) {
  TestSynth synth(0.0f);
  StatusSet(synth.synth().status->scopeCapture, 1);
  synth.Midi(0x90, 60, 100);
  synth.Render(64);
  synth.synth().sampleRate = 48000.0f;
  synth.Render(256);
  SynthVoiceState *state = synth.synth().renderState;
  EXPECT_TRUE(std::isfinite(state->scopePhases[0]));
  EXPECT_TRUE(std::isfinite(state->scopePhases[1]));
}

TEST(Voice, AnyPatchRendersFiniteAudio) {
  // Every parameter anywhere in [0, 1], including values no option decodes to, with chords, bends and
  // releases: the output stays finite and the sanitizers stay quiet.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0f;
  };
  for (int patch = 0; patch < 100; patch++) {
    TestSynth synth;
    for (int p = 0; p < PARAMETER_COUNT; p++) {
      float r = next();
      // Half the parameters take an extreme or an unusual exact value.
      float special[] = {0.0f, 1.0f, 1.0f / 65536, 0.5f};
      synth.Set(p, r < 0.5f ? special[(int)(r * 8)] : next());
    }
    synth.Set(P_MstVol, 0.65f);
    for (int event = 0; event < 6; event++) {
      synth.Midi(0x90, (uint8_t)(next() * 128), (uint8_t)(1 + next() * 126));
      synth.Midi(0xe0, 0, (uint8_t)(next() * 128));
      if (event % 2) synth.Midi(0x80, (uint8_t)(next() * 128), 0);
      for (float v : synth.Render(1 + (uint64_t)(next() * 2000))) ASSERT_TRUE(std::isfinite(v)) << "patch " << patch;
    }
  }
}

TEST(Voice, SilentOscillatorKeepsItsPhases) {
  TestSynth synth;
  synth.Set(P_Osc1Vol, 0.0f);
  synth.Set(P_Osc2Vol, 0.5f);
  synth.Midi(0x90, 60, 100);
  synth.Render(0);
  SynthVoice &voice = synth.synth().renderState->voices[0];
  float first = voice.oscillatorPhases[0][3], second = voice.oscillatorPhases[1][3];
  synth.Render(256);
  EXPECT_EQ(voice.oscillatorPhases[0][3], first);
  EXPECT_NE(voice.oscillatorPhases[1][3], second);
}

// A mono zone of a 100 Hz sine at 48 kHz (480 frames a cycle), handed to the render state as the
// loader would: allocated with malloc, so that the engine frees it.
void GiveZone(TestSynth &synth, int loopStart, int loopEnd, float rate = 48000.0f) {
  SynthVoiceState *state = synth.synth().renderState;
  SampleZone *zone = (SampleZone *)calloc(1, sizeof(SampleZone));
  int length = loopEnd + 5;
  float *data = (float *)malloc(sizeof(float) * length);
  for (int i = 0; i < length; i++) {
    int frame = i < loopEnd ? i : loopStart + (i - loopEnd);
    data[i] = (float)std::sin(2 * M_PI * frame / 480.0);
  }
  zone->rate = rate;
  zone->loopStart = (float)loopStart;
  zone->loopEnd = (float)loopEnd;
  zone->channels[0] = SampleChannel{data, 0, length};
  float range[4] = {-120000.0f, 120000.0f, -2.0f, 2.0f};
  memcpy(zone->record + 16, range, sizeof range);
  SampleDataFree(&state->sample);
  state->sample = SampleZoneSet{zone, 1, synth.synth().sampleReference ? *synth.synth().sampleReference : 0, 1};
}

struct SamplerCase {
  const char *name;
  float keyTrack;
  int key;
  double hz;
};

TEST(Voice, SamplerPlaysTheZoneAtTheKeysPitch) {
  const SamplerCase cases[] = {
      {"key track, middle C plays the zone's own rate", 1.0f, 60, 100.0},
      {"key track, an octave up", 1.0f, 72, 200.0},
      {"key track, a fifth down", 1.0f, 53, 100.0 * std::pow(2.0, -7.0 / 12)},
      {"no key track: every key at the coarse pitch", 0.0f, 72, 100.0},
  };
  for (const SamplerCase &c : cases) {
    TestSynth synth;
    synth.Set(P_Osc1Vol, 0.0f);
    synth.Set(P_SmpVol, 0.8f);
    synth.Set(P_SmpKeyTk, c.keyTrack);
    synth.Render(0);
    GiveZone(synth, 4800, 48000);
    synth.Midi(0x90, c.key, 100);
    std::vector<float> left = RenderLeft(synth, 1.5);
    EXPECT_NEAR(1200 * std::log2(MeasureFrequency(Slice(left, 0.1, 1.5), kRate) / c.hz), 0.0, 2.05) << c.name;
  }
}

TEST(Voice, OneShotSamplerStopsAtTheLoopEnd) {
  for (bool oneShot : {false, true}) {
    TestSynth synth;
    synth.Set(P_Osc1Vol, 0.0f);
    synth.Set(P_SmpVol, 0.8f);
    synth.Set(P_SmpOneSh, oneShot ? 1.0f : 0.0f);
    synth.Render(0);
    GiveZone(synth, 0, 4800);  // 0.1 s
    synth.Midi(0x90, 60, 100);
    std::vector<float> left = RenderLeft(synth, 0.3);
    EXPECT_GT(MeanPower(Slice(left, 0.02, 0.09)), 1e-3);
    double after = MeanPower(Slice(left, 0.12, 0.3));
    if (oneShot) EXPECT_LT(after, 1e-8);
    else EXPECT_GT(after, 1e-3);
  }
}

TEST(Voice, ZoneWithoutALoopIsSilent) {
  TestSynth synth;
  synth.Set(P_Osc1Vol, 0.0f);
  synth.Set(P_SmpVol, 0.8f);
  synth.Render(0);
  GiveZone(synth, 0, 0);
  synth.Midi(0x90, 60, 100);
  // Not exactly 0: the drive stage's FastExp2(0) is 0.9999999, which leaves a DC of about 1e-7 (-140 dB).
  EXPECT_LT(MeanPower(RenderLeft(synth, 0.1)), 1e-12);
}

// `blocks` sub-blocks of 32 frames from a synth that `setUp` prepared, `change(synth, block)` before
// each; with `forget`, `forgetVoice` also takes every voice before each sub-block.
template <typename SetUp, typename Change, typename Forget>
std::vector<float> RenderWhileChanging(int blocks, bool forget, SetUp setUp, Change change, Forget forgetVoice) {
  TestSynth synth;
  setUp(synth);
  std::vector<float> out;
  for (int block = 0; block < blocks; block++) {
    change(synth, block);
    if (forget) {
      SynthVoiceState *state = synth.synth().renderState;
      for (uint64_t i = 0; state && i < state->voiceCount; i++) forgetVoice(&state->voices[i]);
    }
    std::vector<float> part = synth.Render(32);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

TEST(Voice, KeptSamplerSetupGivesWhatWorkingItOutAgainGives) {
  // A chord on the sampler whose volume, pitch, Master Octave and One Shot change now and then between
  // sub-blocks and change back, with a glide: rendered as usual, and again with the kept setup forgotten.
  auto setUp = [](TestSynth &synth) {
    synth.Set(P_Osc1Vol, 0.0f);
    synth.Set(P_SmpVol, 0.8f);
    synth.Set(P_SmpKeyTk, 1.0f);
    synth.Set(P_PortaTime, 0.3f);
    synth.Render(0);
    GiveZone(synth, 480, 4800);
    for (int key : {48, 55, 60, 64, 67}) synth.Midi(0x90, key, 100);
  };
  auto change = [](TestSynth &synth, int block) {
    if (block % 7 == 3) synth.Set(P_SmpVol, block % 2 ? 0.5f : 0.8f);
    if (block % 11 == 5) synth.Set(P_SmpCoar, block % 2 ? 0.55f : 0.5f);
    if (block % 19 == 9) synth.Set(P_MstOct, block % 2 ? 0.75f : 0.5f);
    if (block % 23 == 12) synth.synth().sampleRate = block % 2 ? 48000.0f : 44100.0f;
    if (block % 23 == 2) synth.Set(P_SmpOneSh, block % 2 ? 1.0f : 0.0f);
    if (block == 60) synth.Midi(0x90, 72, 100);
  };
  auto forgetVoice = [](SynthVoice *voice) { voice->samplerSetupKnown = 0; };
  std::vector<float> kept = RenderWhileChanging(200, false, setUp, change, forgetVoice);
  std::vector<float> fresh = RenderWhileChanging(200, true, setUp, change, forgetVoice);
  ASSERT_EQ(kept.size(), fresh.size());
  EXPECT_GT(MeanPower(kept), 1e-4);
  EXPECT_EQ(memcmp(kept.data(), fresh.data(), kept.size() * sizeof(float)), 0);
}

TEST(Voice, KeptSetupsGiveWhatWorkingThemOutAgainGives) {
  // A chord whose oscillator, pitch, Master Octave, filter and rate settings change now and then between sub-blocks,
  // and change back: rendered as usual, and again with every kept setup forgotten before each sub-block.
  auto setUp = [](TestSynth &synth) {
    synth.Set(P_Osc2Vol, 0.6f);
    synth.Set(P_Osc3Vol, 0.4f);
    synth.Set(P_Osc1Voic, 0.5f);
    synth.Set(P_FltRes, 0.6f);
    for (int key : {48, 55, 60, 64, 67}) synth.Midi(0x90, key, 100);
  };
  auto change = [](TestSynth &synth, int block) {
    if (block % 7 == 3) synth.Set(P_Osc1Det, 0.1f * (float)(block % 5));
    if (block % 11 == 5) synth.Set(P_Osc2Pan, block % 2 ? 0.2f : 0.8f);
    if (block % 13 == 0) synth.Set(P_FltCut, block % 2 ? 0.3f : 0.7f);
    if (block % 17 == 8) synth.Set(P_Osc1Coar, block % 2 ? 0.55f : 0.5f);
    if (block % 19 == 9) synth.Set(P_MstOct, block % 2 ? 0.75f : 0.5f);
    if (block % 23 == 12) synth.synth().sampleRate = block % 2 ? 48000.0f : 44100.0f;
    if (block == 60) synth.Midi(0x80, 55, 0);
  };
  auto forgetVoice = [](SynthVoice *voice) {
    for (uint8_t &known : voice->oscillatorSetupKnown) known = 0;
    voice->filterCoefficientsKnown = 0;
    voice->baseLog2Known = 0;
    voice->octaveLog2Known = 0;
  };
  std::vector<float> kept = RenderWhileChanging(120, false, setUp, change, forgetVoice);
  std::vector<float> fresh = RenderWhileChanging(120, true, setUp, change, forgetVoice);
  ASSERT_EQ(kept.size(), fresh.size());
  EXPECT_EQ(memcmp(kept.data(), fresh.data(), kept.size() * sizeof(float)), 0);
}

}  // namespace

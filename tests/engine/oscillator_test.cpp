#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/engine/audio_measure.h"
#include "tests/engine/voice_params_fixture.h"

namespace {

const float kRate = 48000.0f;

struct Rendered {
  std::vector<float> left, right;
};

// Renders `samples` of one oscillator in sub-blocks of 32, as a voice does.
Rendered Render(int oscillator, const std::vector<float> &params, float cents, int samples,
                float phases[ENGINE_UNISON_LANES] = nullptr) {
  float local[ENGINE_UNISON_LANES] = {};
  if (!phases) phases = local;
  OscillatorSetup setup;
  OscillatorSetupCompute(&setup, oscillator, OscillatorLog2Frequency(oscillator, params.data(), cents, kRate),
                         params.data());
  Rendered out{std::vector<float>(samples), std::vector<float>(samples)};
  for (int p = 0; p < samples; p += 32)
    OscillatorRender(&setup, phases, &out.left[p], &out.right[p], std::min(32, samples - p));
  return out;
}

struct PitchCase {
  const char *name;
  int oscillator;
  float coarse, fine, octave, cents;
  double hz;
};

TEST(Oscillator, SoundsAtItsPitch) {
  const PitchCase cases[] = {
      {"key 60", 0, 0.5f, 0.5f, 0.25f, 0, 261.6256},
      {"key 69", 0, 0.5f, 0.5f, 0.25f, 900, 440.0},
      {"key 69 osc 2", 1, 0.5f, 0.5f, 0.25f, 900, 440.0},
      {"coarse +12", 0, 0.5f + 12.0f / 72, 0.5f, 0.25f, 900, 880.0},
      {"coarse -7", 0, 0.5f - 7.0f / 72, 0.5f, 0.25f, 900, 440.0 * std::pow(2.0, -7.0 / 12)},
      {"fine +50 cents", 0, 0.5f, 1.0f, 0.25f, 900, 440.0 * std::pow(2.0, 0.5 / 12)},
      {"fine -50 cents", 0, 0.5f, 0.0f, 0.25f, 900, 440.0 * std::pow(2.0, -0.5 / 12)},
      {"octave +1", 0, 0.5f, 0.5f, 0.5f, 900, 880.0},
      {"octave -2", 0, 0.5f, 0.5f, 1.0f / 16, 900, 110.0},
      {"osc 3 has no fine pitch", 2, 0.5f, 1.0f, 0.25f, 900, 440.0},
  };
  for (const PitchCase &c : cases) {
    std::vector<float> p = InitialVoiceParams();
    p[P_Osc1Vol + c.oscillator] = 1.0f;
    p[P_Osc1Wave + c.oscillator] = OptionValue(WAVE_SINE);
    p[P_Osc1Coar + c.oscillator] = c.coarse;
    if (c.oscillator < 2) p[P_Osc1Fine + c.oscillator] = c.fine;
    p[P_MstOct] = c.octave;
    Rendered r = Render(c.oscillator, p, c.cents, 48000);
    EXPECT_NEAR(MeasureFrequency(r.left, kRate) / c.hz, 1.0, 1e-4) << c.name;
  }
}

// Fraction of the power that lies off the harmonics of f0: what aliasing folds back.
double AliasFraction(const std::vector<float> &x, double f0) {
  double harmonic = 0;
  for (double f = f0; f < kRate / 2; f += f0) harmonic += PowerAt(x, f, kRate);
  return 1 - harmonic / MeanPower(x);
}

TEST(Oscillator, HighSawtoothAndPulsesAreBandLimited) {
  // 4700 Hz does not divide 48 kHz, so folded harmonics land between the true ones.
  const double f0 = 4700;
  float cents = static_cast<float>(1200 * std::log2(f0 / 261.6256));
  for (int wave : {WAVE_SAWTOOTH, WAVE_PULSE_50, WAVE_PULSE_25, WAVE_PULSE_12}) {
    std::vector<float> p = InitialVoiceParams();
    p[P_Osc1Vol] = 1.0f;
    p[P_Osc1Wave] = OptionValue(wave);
    Rendered r = Render(0, p, cents, 48000);
    double limited = AliasFraction(r.left, f0);
    EXPECT_LT(limited, 0.01) << "waveform " << wave;
    EXPECT_NEAR(MeasureFrequency(r.left, kRate), f0, 1.0) << "waveform " << wave;

    // The plain form at the same pitch aliases an order of magnitude more.
    OscillatorSetup setup;
    OscillatorSetupCompute(&setup, 0, OscillatorLog2Frequency(0, p.data(), cents, kRate), p.data());
    setup.lowFrequency = 1;
    float phases[ENGINE_UNISON_LANES] = {};
    std::vector<float> plain(48000), right(48000);
    for (int i = 0; i < 48000; i += 32) OscillatorRender(&setup, phases, &plain[i], &right[i], 32);
    EXPECT_GT(AliasFraction(plain, f0), 10 * limited) << "waveform " << wave;
  }
}

TEST(Oscillator, LowNotesUseThePlainWaveforms) {
  std::vector<float> p = InitialVoiceParams();
  OscillatorSetup setup;
  // 0.001 cycles per sample is 48 Hz at 48 kHz.
  OscillatorSetupCompute(&setup, 0, std::log2(0.00099f), p.data());
  EXPECT_TRUE(setup.lowFrequency);
  OscillatorSetupCompute(&setup, 0, std::log2(0.00101f), p.data());
  EXPECT_FALSE(setup.lowFrequency);
  float phases[ENGINE_UNISON_LANES] = {0.25f};
  float left[1], right[1];
  OscillatorSetupCompute(&setup, 0, std::log2(0.0005f), p.data());
  OscillatorRender(&setup, phases, left, right, 1);
  // 1.5 × 0.25 − 0.75, times the lane gain of a centred single voice.
  EXPECT_NEAR(left[0], -0.375f * setup.gainLeft[0], 1e-6);
}

struct UnisonCase {
  const char *name;
  float voices;  // Unison Voices parameter
  float stereo;
  int count;
  bool spread;  // lanes differ between left and right
};

TEST(Oscillator, UnisonCountAndStereoSpread) {
  const UnisonCase cases[] = {
      {"one voice stays at its pan", 0.0f, 1.0f, 1, false},
      {"two voices spread", 1.0f / 6, 1.0f, 2, true},
      {"seven voices spread", 1.0f, 1.0f, 7, true},
      {"no stereo amount keeps them centred", 1.0f, 0.0f, 7, false},
  };
  for (const UnisonCase &c : cases) {
    std::vector<float> p = InitialVoiceParams();
    p[P_Osc1Voic] = c.voices;
    p[P_Osc1Ster] = c.stereo;
    OscillatorSetup setup;
    OscillatorSetupCompute(&setup, 0, std::log2(440.0f / kRate), p.data());
    EXPECT_EQ(setup.unisonCount, c.count) << c.name;
    for (int i = c.count; i < ENGINE_UNISON_LANES; i++) EXPECT_EQ(setup.gainLeft[i] + setup.gainRight[i], 0.0f) << c.name;
    if (c.count % 2) {
      // The pan polynomial is within 2 % of an exact equal-power law.
      EXPECT_NEAR(setup.gainLeft[0] / setup.gainRight[0], 1.0f, 0.02f) << c.name << ": lane 0 centred";
    }
    bool spread = false;
    for (int i = 0; i < c.count; i++) spread |= std::fabs(setup.gainLeft[i] - setup.gainRight[i]) > 0.1f;
    EXPECT_EQ(spread, c.spread) << c.name;
  }
}

TEST(Oscillator, UnisonSpreadsTheSoundLeftAndRight) {
  // Lanes of two voices pan hard left and right; with a detune the two channels decorrelate.
  std::vector<float> p = InitialVoiceParams();
  p[P_Osc1Voic] = 1.0f / 6;
  p[P_Osc1Ster] = 1.0f;
  p[P_Osc1Det] = 1.0f;
  OscillatorSetup setup;
  OscillatorSetupCompute(&setup, 0, std::log2(440.0f / kRate), p.data());
  // With an even count lane 0 pans by +half the amount (hard right), lane 1 by −half (hard left).
  EXPECT_NEAR(setup.gainLeft[0], 0.0f, 1e-4);
  EXPECT_NEAR(setup.gainRight[1], 0.0f, 1e-4);
  Rendered r = Render(0, p, 900, 48000);
  // Lane 1 is detuned by +0.0629 at full detune; lane 0 keeps the pitch.
  double detuned = 440 * (1 + UnisonDetuneTable[1]);
  EXPECT_GT(PowerAt(r.left, detuned, kRate), 1000 * PowerAt(r.right, detuned, kRate));
  EXPECT_GT(PowerAt(r.right, 440, kRate), 1000 * PowerAt(r.left, 440, kRate));
  EXPECT_NEAR(MeasureFrequency(r.right, kRate), 440, 0.5);
}

TEST(Oscillator, PanInvertAndPhase) {
  std::vector<float> p = InitialVoiceParams();
  p[P_Osc1Vol] = 1.0f;
  p[P_Osc1Wave] = OptionValue(WAVE_SINE);
  p[P_Osc1Pan] = 0.0f;
  Rendered left = Render(0, p, 900, 4800);
  EXPECT_GT(MeanPower(left.left), 0.1);
  EXPECT_LT(MeanPower(left.right), 1e-6);

  p[P_Osc1Pan] = 0.5f;
  Rendered plain = Render(0, p, 900, 4800);
  p[P_Osc1Inv] = 1.0f;
  Rendered inverted = Render(0, p, 900, 4800);
  for (int i = 0; i < 4800; i += 97) EXPECT_FLOAT_EQ(inverted.left[i], -plain.left[i]);

  p[P_Osc1Inv] = 0.0f;
  p[P_Osc1Phas] = 0.5f;  // half a cycle: a sine turns over
  Rendered shifted = Render(0, p, 900, 4800);
  for (int i = 0; i < 4800; i += 97) EXPECT_NEAR(shifted.left[i], -plain.left[i], 0.05f);
}

TEST(Oscillator, SilentVolumeFreezesThePhases) {
  std::vector<float> p = InitialVoiceParams();
  p[P_Osc1Vol] = 0.0f;
  OscillatorSetup setup;
  OscillatorSetupCompute(&setup, 0, std::log2(440.0f / kRate), p.data());
  EXPECT_TRUE(setup.disabled);
  p[P_Osc1Vol] = 1e-4f;
  OscillatorSetupCompute(&setup, 0, std::log2(440.0f / kRate), p.data());
  EXPECT_FALSE(setup.disabled);
}

TEST(Oscillator, UnknownWaveformIsSilent) {
  std::vector<float> p = InitialVoiceParams();
  p[P_Osc1Wave] = 0.0f;  // "invalid"
  Rendered r = Render(0, p, 900, 256);
  EXPECT_EQ(MeanPower(r.left) + MeanPower(r.right), 0.0);
}

TEST(Oscillator, PhasesAdvancedTogetherRenderAsEachAlone) {
  // Eight oscillators of every known waveform, unison counts and pitches, advanced side by side (in
  // batches as the voices' group does) and rendered from their rows, against each one rendered
  // alone; whole and short sub-blocks, phases carried. The last two have one lane panned hard, so
  // that one side's sums are all zero and are worked out again from the whole rows.
  const int kCount = 8;
  OscillatorSetup setups[kCount];
  for (int o = 0; o < kCount; o++) {
    std::vector<float> p = InitialVoiceParams();
    p[P_Osc1Vol] = 0.8f;
    p[P_Osc1Wave] = OptionValue(o % 6);
    p[P_Osc1Voic] = (float)o / 6.0f;
    p[P_Osc1Det] = 0.3f + 0.1f * (float)o;
    p[P_Osc1Phas] = 0.1f * (float)o;
    if (o >= 6) {
      p[P_Osc1Voic] = 0.0f;
      p[P_Osc1Pan] = 0.0f;
    }
    OscillatorSetupCompute(&setups[o], 0, std::log2((110.0f + 700.0f * (float)o) / kRate), p.data());
    ASSERT_TRUE(OscillatorAdvancesTogether(&setups[o])) << o;
  }
  float alone[kCount][ENGINE_UNISON_LANES], together[kCount][ENGINE_UNISON_LANES];
  for (int o = 0; o < kCount; o++) {
    for (int i = 0; i < ENGINE_UNISON_LANES; i++) alone[o][i] = together[o][i] = 0.13f * (float)(o + i) - 0.9f * (float)(i > 3);
    for (int i = 0; i < ENGINE_UNISON_LANES; i++) alone[o][i] = together[o][i] = alone[o][i] - std::floor(alone[o][i]);
  }
  for (int block = 0; block < 40; block++) {
    int n = block % 4 == 3 ? 13 : 32;
    std::vector<OscillatorPhaseRows> rows(kCount);
    const OscillatorSetup *setupList[kCount];
    float *phaseList[kCount];
    OscillatorPhaseRows *rowList[kCount];
    for (int o = 0; o < kCount; o++) {
      setupList[o] = &setups[o];
      phaseList[o] = together[o];
      rowList[o] = &rows[o];
    }
    OscillatorAdvance(setupList, phaseList, rowList, kCount, n);
    for (int o = 0; o < kCount; o++) {
      float left[32], right[32], aloneLeft[32], aloneRight[32];
      OscillatorRenderRows(&setups[o], &rows[o], left, right, n);
      OscillatorRender(&setups[o], alone[o], aloneLeft, aloneRight, n);
      ASSERT_EQ(memcmp(left, aloneLeft, n * sizeof(float)), 0) << "oscillator " << o << " block " << block;
      ASSERT_EQ(memcmp(right, aloneRight, n * sizeof(float)), 0) << "oscillator " << o << " block " << block;
    }
    ASSERT_EQ(memcmp(together, alone, sizeof alone), 0) << "block " << block;
  }
}

}  // namespace

/*
 * Renders one fixed performance through each engine variant the CPU supports and compares the
 * samples bit for bit with those of the first. Other tests check variant lookup and that engine
 * calls hand back the caller's floating-point control word. Each test detects the CPU features
 * before it asks about variants. Forcing a variant takes no instance, so a scoped object ends it
 * before the next performance.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cpu_features.h"
#include "synth_fixture.h"

namespace {

struct ForcedVariant {
  explicit ForcedVariant(int variant) { ok = EngineVariantForce(variant); }
  ~ForcedVariant() { EngineVariantForce(-1); }
  bool ok;
};

// A short performance that reaches every stage: chords, pedals, bend, unison, filter drive, the
// matrix, the effects and the arpeggiator, over blocks of uneven sizes.
std::vector<float> Perform(int variant) {
  // Declared before the synth and so destroyed after it: the synth is initialised, rendered and
  // destroyed under the forced variant.
  ForcedVariant forced(variant);
  EXPECT_TRUE(forced.ok);
  TestSynth synth;
  synth.Set(P_Osc2Vol, 0.5f);
  synth.Set(P_Osc3Vol, 0.4f);
  synth.Set(P_Osc1Voic, 1.0f);
  synth.Set(P_Osc1Ster, 0.7f);
  synth.Set(P_FltCut, 0.6f);
  synth.Set(P_FltRes, 0.5f);
  synth.Set(P_FltDrive, 0.3f);
  // A destination is stored as its parameter index plus one, over 65536; index 40 would be 41 /
  // 65536.
  synth.Set(P_LFO1Dest1, (P_FltCut + 1) / 65536.0f);
  synth.Set(P_LFO1Amt1, 0.8f);
  synth.Set(P_PhasEnbl, 1.0f);
  synth.Set(P_EQEnbl, 1.0f);
  synth.Set(P_DistEnbl, 1.0f);
  synth.Set(P_RvbEnbl, 1.0f);
  std::vector<float> all;
  // One round is 1177 frames, so six rounds give 7062 frames, or 14124 interleaved floats.
  const uint64_t blocks[] = {256, 77, 1, 512, 31, 300};
  for (int round = 0; round < 6; round++) {
    if (round == 0) {
      synth.Midi(0x90, 60, 100);
      synth.Midi(0x90, 64, 90);
    }
    // The second data byte is the high one: 100 * 128 = 12800 against a centre of 8192, an upward
    // bend.
    if (round == 1) synth.Midi(0xe0, 0, 100);
    if (round == 2) synth.Midi(0xb0, 64, 127);
    if (round == 3) {
      // The sustain pedal is still down here and comes up in round 4, so this key is let go while
      // the pedal holds.
      synth.Midi(0x80, 60, 0);
      synth.Midi(0x90, 67, 127);
      synth.Set(P_ArpEnbl, 1.0f);
    }
    if (round == 4) synth.Midi(0xb0, 64, 0);
    for (uint64_t frames : blocks) {
      std::vector<float> block = synth.Render(frames);
      all.insert(all.end(), block.begin(), block.end());
    }
  }
  return all;
}

}  // namespace

TEST(EngineVariants, EverySupportedVariantGivesTheSameBits) {
  CPUFeaturesDetect();
  std::vector<float> reference;
  const char *referenceName = nullptr;
  for (int variant = 0; variant < EngineVariantCount(); variant++) {
    if (!EngineVariantSupported(variant)) continue;
    std::vector<float> output = Perform(variant);
    if (!referenceName) {
      // The comparison means something only if the performance sounds.
      float peak = 0.0f;
      for (float sample : output) peak = fabsf(sample) > peak ? fabsf(sample) : peak;
      EXPECT_GT(peak, 0.01f);
      reference = output;
      referenceName = EngineVariantName(variant);
      continue;
    }
    // Sizes must match first, since memcmp reads as many bytes as the output has. Comparing bytes
    // also tells -0 from +0, which a float comparison would not.
    ASSERT_EQ(output.size(), reference.size());
    EXPECT_EQ(memcmp(output.data(), reference.data(), output.size() * sizeof(float)), 0)
        << EngineVariantName(variant) << " differs from " << referenceName;
  }
  EXPECT_NE(referenceName, nullptr);
}

TEST(EngineVariants, GenericIsAlwaysBuiltAndSupported) {
  CPUFeaturesDetect();
  int generic = EngineVariantFind("generic");
  ASSERT_GE(generic, 0);
  EXPECT_TRUE(EngineVariantSupported(generic));
  EXPECT_EQ(EngineVariantFind("no-such-variant"), -1);
  // Valid indices end at the count minus one, so the count itself must be refused.
  EXPECT_FALSE(EngineVariantForce(EngineVariantCount()));
}

TEST(EngineVariants, DispatchRestoresTheControlWord) {
  CPUFeaturesDetect();
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  const uint32_t saved = EngineFloatControlWord();
  // Flush-to-zero and denormals-are-zero off, on, and each alone, with a rounding mode of our own.
  const uint32_t words[] = {0x1f80, 0x9fc0, 0x9f80, 0x1fc0, 0x5f80};
  for (uint32_t word : words) {
    EngineFloatControlWordSet(word);
    synth.Render(100);
    SynthDispatchDisplayCurve(&synth.synth(), 0);
    SynthStream stream = {};
    SynthDispatchMessage(&synth.synth(), SYNTH_MESSAGE_NONE, false, &stream);
    uint32_t after = EngineFloatControlWord();
    // The saved word goes back before the check, so the test framework does not run under the
    // altered mode.
    EngineFloatControlWordSet(saved);
    // Bits 0-5 are the sticky exception flags that any arithmetic raises; the rest is the control.
    EXPECT_EQ(after & ~0x3fu, word) << std::hex << word;
  }
}

TEST(EngineVariants, FloatModeSetsFlushAndDenormalBitsInsideACall) {
  CPUFeaturesDetect();
#if defined(__x86_64__)
  const uint32_t saved = EngineFloatControlWord();
  // Both bits start clear, so finding them set inside can only come from entering the mode.
  EngineFloatControlWordSet(0x1f80);
  uint32_t entered = EngineFloatModeEnter();
  uint32_t inside = EngineFloatControlWord();
  EngineFloatModeLeave(entered);
  uint32_t after = EngineFloatControlWord();
  EngineFloatControlWordSet(saved);
  EXPECT_EQ(inside & 0x8000u, 0x8000u);
  // Bit 0x40 makes denormal inputs count as zero; it is expected only where SSE4.2 was detected,
  // while flush-to-zero, 0x8000, is expected on every x86-64 CPU.
  EXPECT_EQ(inside & 0x40u, cpuFeatures.sse42 ? 0x40u : 0u);
  EXPECT_EQ(after & ~0x3fu, 0x1f80u);
#endif
}

// The arpeggiator's gate through the engine, rendered in the block sizes hosts use: what is heard must
// not depend on how the host cuts its blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/parameters.h"
#include "tests/engine/synth_fixture.h"

namespace {

const uint64_t kTotal = 3 * 8192;  // four 1/16 steps of 6000 samples and a little more

// One arpeggio of three held notes, 1/16 steps at 120 beats a minute, rendered in blocks of `block`.
std::vector<float> Arpeggio(float gate, uint64_t block) {
  TestSynth synth(48000, 120);
  synth.Set(P_ArpEnbl, 1);
  synth.Set(P_ArpRtrgE, 1);
  synth.Set(P_ArpGate, gate);
  synth.Midi(0x90, 60, 100);
  synth.Midi(0x90, 64, 100);
  synth.Midi(0x90, 67, 100);
  std::vector<float> out;
  for (uint64_t done = 0; done < kTotal; done += block) {
    std::vector<float> part = synth.Render(block);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace

TEST(ArpeggiatorGate, TheRenderDoesNotDependOnTheHostBlockSize) {
  for (float gate : {0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(gate);
    std::vector<float> reference = Arpeggio(gate, 8192);
    for (uint64_t block : {32u, 256u}) {
      std::vector<float> out = Arpeggio(gate, block);
      ASSERT_EQ(out.size(), reference.size());
      double worst = 0;
      for (size_t i = 0; i < out.size(); i++) worst = std::max(worst, (double)std::fabs(out[i] - reference[i]));
      EXPECT_LT(worst, 1e-4) << "blocks of " << block;
    }
  }
}

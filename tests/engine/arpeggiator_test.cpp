/*
 * Checks how the arpeggiator cuts audio blocks into steps and gate releases, and which note it
 * picks for each step, without rendering any sound. RunCutting plays the renderer's part: it opens
 * a block with ArpBlockBegin, asks ArpNextPiece for pieces until the block is used up, and
 * advances the step counter itself. The frames it records are compared with positions worked out
 * from tempo, note length and gate. ArpChoose is tested apart, straight from a parameter array, a
 * step number and a count of held notes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#ifndef ENGINE_NS
// Has to come before the arpeggiator header; a value given by the build takes precedence, and the
// using directive below opens the same namespace.
#define ENGINE_NS engine_generic
#endif
#include "engine/dsp/arpeggiator.h"
#include "engine/parameters.h"

namespace {

using namespace ENGINE_NS;

// A playable default: upward, one octave, 1/16 steps, retriggered. The sequence defaults decode to
// pitch 0 (0.5 * 73 = 36.5, step 36, less 36) and style 3 (0.4 * 9 = 3.6).
struct ArpParams {
  float v[185] = {};
  ArpParams() {
    v[P_ArpEnbl] = 1;
    v[P_ArpMode] = 0.25f;
    v[P_ArpGate] = 0.75f;
    v[P_ArpTime] = 5.0f / 65536;  // 1/16
    v[P_ArpRange] = 0.25f;
    v[P_ArpRtrgE] = 1;
    for (int k = 0; k < 16; k++) {
      v[P_Seq1Pit + k] = 0.5f;
      v[P_Seq1Sty + k] = 0.4f;
    }
  }
  ArpParams &Set(int index, float value) {
    v[index] = value;
    return *this;
  }
};

// Options are stored one up, as (index + 1) / 65536, which leaves 0 for no option: 1/16 is index
// 4, stored as 5/65536.
float TimeOption(int index) { return float(index + 1) / 65536.0f; }
// Aims at the middle of one of nine equal bands, so rounding cannot tip it into a neighbour: style
// 4 gives 4.5 / 9 = 0.5.
float StyleValue(int style) { return (float(style) + 0.5f) / 9.0f; }
float PitchValue(int semitones) { return (float(semitones + 36) + 0.5f) / 73.0f; }

// The lists need not pair up by index, since a step with a full gate or an off step adds no
// release.
struct Cut {
  std::vector<int64_t> steps;     // frames at which a step starts
  std::vector<int64_t> releases;  // first gate point of each step
};

// Drives the block cutting as the renderer does, over `total` frames in blocks of the given sizes
// (cycled), counting steps as the step routine would.
Cut RunCutting(const float *params, float spb, const std::vector<int> &blocks, int64_t total, ArpeggiatorState *st) {
  Cut cut;
  int64_t t = 0;
  size_t b = 0;
  bool releasedThisStep = false;
  while (t < total) {
    // The last block is shortened so that the run ends exactly at the total.
    int n = int(std::min<int64_t>(blocks[b++ % blocks.size()], total - t));
    ArpBlock block = ArpBlockBegin(st, params, spb);
    int remaining = n;
    while (remaining > 0) {
      ArpPiece piece = ArpNextPiece(st, block, params, remaining);
      // The loop ends only because each piece takes at least one frame; a piece of zero frames
      // would repeat for ever, as EXPECT does not stop the test.
      EXPECT_GE(piece.frames, 1);
      EXPECT_LE(piece.frames, remaining);
      if (piece.newStep) {
        cut.steps.push_back(t);
        // The cutting code leaves the counter to its caller, and sequence gates depend on it to
        // find the current step's style.
        st->stepCounter++;
        releasedThisStep = false;
      }
      // Comes after the reset above, so a piece that both starts a step and releases it, as with
      // gate 0, is recorded in both lists.
      if (piece.releaseAll && !releasedThisStep) {
        cut.releases.push_back(t);
        releasedThisStep = true;
      }
      t += piece.frames;
      remaining -= piece.frames;
    }
  }
  return cut;
}

Cut RunCutting(const float *params, float spb, const std::vector<int> &blocks, int64_t total) {
  ArpeggiatorState st = {};
  return RunCutting(params, spb, blocks, total, &st);
}

// timeOption and beats describe the same note length twice, once for the code and once for the
// expectation, so they must be changed together.
struct TimingCase {
  const char *name;
  float rate, bpm;
  int timeOption;
  float gate;
  double beats;  // the note length
};

class ArpTiming : public testing::TestWithParam<TimingCase> {};

// At 120 bpm and 48000 Hz a beat is 24000 frames, so a 1/16 step is d = 6000. Gate 0.75 gives e =
// 1500: steps start at 0, 6000, 12000 and releases fall at 4500, 10500.
TEST_P(ArpTiming, StepsAndGatePointsFallOnTheGridWhateverTheBlockSize) {
  const TimingCase &c = GetParam();
  ArpParams p;
  p.Set(P_ArpTime, TimeOption(c.timeOption)).Set(P_ArpGate, c.gate);
  double spb = double(c.rate * 60.0f / c.bpm);
  double d = double(float(spb)) * c.beats;
  int64_t e = int64_t((1.0 - double(c.gate)) * d);
  for (const std::vector<int> &blocks : {std::vector<int>{256}, std::vector<int>{100, 7, 513}, std::vector<int>{1}}) {
    // Twelve and a half steps hold 13 starts but only 12 gates for certain, as the last step's
    // gate point may lie past the end.
    int64_t total = int64_t(d * 12.5);
    Cut cut = RunCutting(p.v, float(spb), blocks, total);
    ASSERT_EQ(cut.steps.size(), 13u) << "blocks of " << blocks[0];
    for (size_t k = 0; k < cut.steps.size(); k++) {
      // A step starts on the first whole frame at or after its exact time; the 1e-9 keeps rounding
      // error from pushing a whole result up by one.
      EXPECT_EQ(cut.steps[k], int64_t(ceil(double(k) * d - 1e-9))) << "step " << k;
    }
    if (e == 0) {
      EXPECT_TRUE(cut.releases.empty()) << "gate 1: only the next step releases the voices";
      continue;
    }
    ASSERT_GE(cut.releases.size(), 12u);
    for (size_t k = 0; k < 12; k++) {
      // The gate is counted back from the next step's rounded start, not forward from its own.
      EXPECT_EQ(cut.releases[k], int64_t(ceil(double(k + 1) * d - 1e-9)) - e) << "gate of step " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tempos, ArpTiming,
    testing::Values(TimingCase{"sixteenths_120bpm", 48000, 120, 4, 0.75f, 0.25},
                    TimingCase{"eighth_triplets_135bpm", 48000, 135, 10, 0.5f, 1.0 / 3},
                    TimingCase{"dotted_eighths_97bpm", 44100, 97, 17, 0.9f, 0.75},
                    TimingCase{"quarters_60bpm_gate_1", 44100, 60, 2, 1.0f, 1.0}),
    [](const testing::TestParamInfo<TimingCase> &info) { return std::string(info.param.name); });

// The switch counts as off at exactly 0.5; the default gate of 0.75 would otherwise release every
// step.
TEST(ArpCutting, WithoutRetriggerNotesAreNotGated) {
  ArpParams p;
  p.Set(P_ArpRtrgE, 0.5f);
  Cut cut = RunCutting(p.v, 24000, {256}, 60000);
  EXPECT_EQ(cut.steps.size(), 10u);
  EXPECT_TRUE(cut.releases.empty());
}

TEST(ArpCutting, GateZeroReleasesAtTheStepStart) {
  ArpParams p;
  p.Set(P_ArpGate, 0.0f);
  Cut cut = RunCutting(p.v, 24000, {256}, 30000);
  EXPECT_EQ(cut.steps, cut.releases);
}

// Neither 0, 1 nor option 21 names a note length, so the step falls back to four beats: 4 * 1000
// frames.
TEST(ArpCutting, TimeOutsideTheTablePlaysWholeNotes) {
  for (float value : {0.0f, 1.0f, 22.0f / 65536}) {
    ArpParams p;
    p.Set(P_ArpTime, value);
    Cut cut = RunCutting(p.v, 1000, {256}, 9000);
    EXPECT_EQ(cut.steps, (std::vector<int64_t>{0, 4000, 8000})) << value;
  }
}

// The state is carried over while the frame count restarts. The first run stops 3000 frames into
// its second step, and the tempo change cuts that step short instead of finishing it.
TEST(ArpCutting, ChangingTheTempoStartsANewStepAtOnce) {
  ArpParams p;
  ArpeggiatorState st = {};
  Cut first = RunCutting(p.v, 24000, {1000}, 9000, &st);
  EXPECT_EQ(first.steps, (std::vector<int64_t>{0, 6000}));
  Cut second = RunCutting(p.v, 20000, {1000}, 6000, &st);
  EXPECT_EQ(second.steps, (std::vector<int64_t>{0, 5000})) << "a new step at the first block of the new tempo";
  EXPECT_EQ(st.stepCounter, 4u);
}

// The pieces must still fill the block here, or RunCutting would not end.
TEST(ArpCutting, UnusableTempoStartsNoStep) {
  for (float spb : {0.0f, -5.0f, NAN, INFINITY}) {
    ArpParams p;
    Cut cut = RunCutting(p.v, spb, {256}, 2048);
    EXPECT_TRUE(cut.steps.empty()) << spb;
    EXPECT_TRUE(cut.releases.empty()) << spb;
  }
}

// Gates come from the styles, not from P_ArpGate: step 0 releases at 0 + 1000 and step 2 at 8000 +
// 3000. The off step still takes up its 4000 frames, and the full one has no gate point.
TEST(ArpCutting, SequenceGatesFollowEachStepsStyle) {
  // Styles of steps 0-3: 1/4 gate, step off, 3/4 gate accented, full. Step length 4000 samples.
  ArpParams p;
  p.Set(P_ArpMode, 1.0f).Set(P_ArpRtrgE, 0.0f).Set(P_ArpTime, TimeOption(2));
  const int styles[4] = {1, 0, 7, 4};
  for (int k = 0; k < 16; k++) p.Set(P_Seq1Sty + k, StyleValue(styles[k % 4]));
  Cut cut = RunCutting(p.v, 4000, {333}, 16000);
  EXPECT_EQ(cut.steps, (std::vector<int64_t>{0, 4000, 8000, 12000}));
  EXPECT_EQ(cut.releases, (std::vector<int64_t>{1000, 11000})) << "retrigger off does not stop sequence gates";
}

struct ChooseCase {
  const char *name;
  float mode, range;
  int notes;
  std::vector<int> index;     // per step from c0 = 0
  std::vector<int> octave;
};

TEST(ArpChoose, ModesAndRanges) {
  // The octave moves up after as many steps as there are notes, then wraps at the range. In
  // alternate mode with three notes that comes before the four-step swing 0, 1, 2, 1 is complete,
  // so step 3 plays note 1 an octave up. Mode 0.3 matches no mode exactly and plays up.
  const ChooseCase cases[] = {
      {"up_three_notes_two_octaves", 0.25f, 0.5f, 3, {0, 1, 2, 0, 1, 2, 0}, {0, 0, 0, 1, 1, 1, 0}},
      {"down_three_notes", 0.5f, 0.25f, 3, {2, 1, 0, 2, 1, 0}, {0, 0, 0, 0, 0, 0}},
      {"down_two_notes_three_octaves", 0.5f, 0.75f, 2, {1, 0, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 2, 2, 0}},
      {"alternate_two_notes", 0.75f, 0.25f, 2, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 0}},
      {"alternate_three_notes", 0.75f, 0.25f, 3, {0, 1, 2, 1, 0, 1, 2, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"alternate_three_notes_two_octaves", 0.75f, 0.5f, 3, {0, 1, 2, 1, 0, 1, 2}, {0, 0, 0, 1, 1, 1, 0}},
      {"one_note_four_octaves", 0.5f, 1.0f, 1, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 0}},
      {"unknown_mode_plays_up", 0.3f, 0.25f, 3, {0, 1, 2, 0}, {0, 0, 0, 0}},
  };
  for (const ChooseCase &c : cases) {
    ArpParams p;
    p.Set(P_ArpMode, c.mode).Set(P_ArpRange, c.range);
    for (size_t step = 0; step < c.index.size(); step++) {
      ArpChoice choice = ArpChoose(p.v, step, c.notes);
      EXPECT_TRUE(choice.start);
      EXPECT_EQ(choice.index, c.index[step]) << c.name << " step " << step;
      EXPECT_EQ(choice.pitchOffset, 1200.0f * float(c.octave[step])) << c.name << " step " << step;
      EXPECT_EQ(choice.accent, 0.0f);
      EXPECT_FALSE(choice.legato);
    }
  }
}

TEST(ArpChoose, NoHeldNoteStartsNothing) {
  ArpParams p;
  EXPECT_FALSE(ArpChoose(p.v, 0, 0).start);
  p.Set(P_ArpMode, 1.0f);
  EXPECT_FALSE(ArpChoose(p.v, 0, 0).start);
}

// A step is legato when the one before it has a full gate (style 4 or 8), and accented by 0.4 for
// styles 5 to 8.
TEST(ArpChoose, SequencePitchesStylesAccentsAndLegato) {
  ArpParams p;
  p.Set(P_ArpMode, 1.0f);
  struct Step {
    int style, semitones;
    bool start;
    float accent;
    bool legato;  // from the previous step's style
  } steps[16] = {
      {1, 0, true, 0, true},   // step 15 (full, accented) precedes step 0
      {4, 12, true, 0, false}, {5, -36, true, 0.4f, true}, {0, 5, false, 0, false},
      {8, 36, true, 0.4f, false}, {2, -7, true, 0, true}, {3, 0, true, 0, false},
      {6, 1, true, 0.4f, false}, {7, -1, true, 0.4f, false}, {4, 0, true, 0, false},
      {4, 0, true, 0, true}, {0, 0, false, 0, true}, {1, 0, true, 0, false},
      {1, 0, true, 0, false}, {1, 0, true, 0, false}, {8, 24, true, 0.4f, false},
  };
  for (int k = 0; k < 16; k++) {
    p.Set(P_Seq1Sty + k, StyleValue(steps[k].style)).Set(P_Seq1Pit + k, PitchValue(steps[k].semitones));
  }
  // Starting at 16 must repeat the same results, as the sequence wraps after 16 steps.
  for (uint64_t c0 : {0u, 16u}) {
    for (int k = 0; k < 16; k++) {
      ArpChoice choice = ArpChoose(p.v, c0 + uint64_t(k), 3);
      EXPECT_EQ(choice.start, steps[k].start) << "step " << k;
      // An off step's other fields are not compared, so the legato value listed for step 11 is not
      // tested.
      if (!choice.start) continue;
      EXPECT_EQ(choice.index, 0) << "the lowest held note";
      EXPECT_EQ(choice.pitchOffset, 100.0f * float(steps[k].semitones)) << "step " << k;
      EXPECT_EQ(choice.accent, steps[k].accent) << "step " << k;
      EXPECT_EQ(choice.legato, steps[k].legato) << "step " << k;
    }
  }
}

}  // namespace

/*
 * Checks the text shown for parameter values, the conversion of typed times back to values, and
 * the consistency of the parameter table. Format builds an instance holding the initial patch,
 * applies a row's live overrides and formats one value through ParameterFormatValue. The live
 * values matter because some texts depend on other parameters, such as a rate on its sync switch.
 * The remaining tests call the conversion functions directly or walk the table.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/instance.h"
#include "engine/parameters.h"

namespace {

struct FormatCase {
  const char *identifier;
  float value;
  std::vector<std::pair<int, float>> live;  // live parameters other than the initial patch's
  const char *expected;
};

// The overrides go in after the initial values, so a row names only what differs from the initial
// patch.
std::string Format(const FormatCase &row, bool inverted = false) {
  SynthInstance instance = {};
  for (int i = 0; i < PARAMETER_COUNT; i++) instance.liveParameters[i] = parameterTable[i].initialValue;
  for (auto &[parameter, value] : row.live) instance.liveParameters[parameter] = value;
  char text[64];
  ParameterFormatValue(&instance, ParameterFindByIdentifier(row.identifier), text, sizeof text, inverted, row.value);
  return text;
}

// Values written n / 65536 select option n - 1, and 0 selects none. Times follow 16 v^4 seconds:
// 0.15 gives 0.0081 s, shown as 8.10ms, and 0.5 gives 1 s. Master volume is cubic, 60 log10(0.5) =
// -18.1 dB, while the sustain level is square, 40 log10(0.5) = -12.0 dB. MaxPoly rows pass 0 as
// the value and set the live parameter, whose options 4 and 32 are accepted and option 1 falls
// back to 32.
const FormatCase formatCases[] = {
    // Options that decode to nothing.
    {"Env1Dest1", 0.0f, {}, "unassigned"},
    {"MtxSrc1", 0.0f, {}, "unused"},
    {"Osc1Wave", 0.0f, {}, "invalid"},
    {"MtxDest1", 186.0f / 65536.0f, {}, "unassigned"},
    {"MtxDest1", 40.0f / 65536.0f, {}, "Filter Cutoff"},
    {"MtxSrc1", 13.0f / 65536.0f, {}, "MIDI Pressure"},
    {"MtxSrc1", 14.0f / 65536.0f, {}, "unused"},
    {"ArpTime", 8.0f / 65536.0f, {}, "-1/1T"},
    {"FltMode", 3.0f / 65536.0f, {}, "High Pass"},
    {"FltMode", 4.0f / 65536.0f, {}, "invalid"},
    {"LFO1Wave", 8.0f / 65536.0f, {}, "Sample and hold"},
    // Polyphony comes from the live parameters, not from the value.
    {"MaxPoly", 0.0f, {}, "32 voices"},
    {"MaxPoly", 0.0f, {{P_MaxPoly, 5.0f / 65536.0f}}, "4 voices"},
    {"MaxPoly", 0.0f, {{P_MaxPoly, 33.0f / 65536.0f}}, "32 voices"},
    {"MaxPoly", 0.0f, {{P_MaxPoly, 2.0f / 65536.0f}}, "32 voices"},
    {"MaxPoly", 0.0f, {{P_MstMono, 1.0f}}, "1 voice"},
    // Times.
    {"AmpAtt", 1.0f, {}, "16.00s"},
    {"AmpAtt", 0.0f, {}, "0.00ms"},
    {"AmpAtt", 0.4999f, {}, "999ms"},
    {"AmpAtt", 0.5f, {}, "1.00s"},
    {"AmpAtt", 0.15f, {}, "8.10ms"},
    // Stepped parameters at their last step.
    {"Osc1Coar", 1.0f, {}, "36 semitones"},
    {"Osc1Coar", 0.0f, {}, "-36 semitones"},
    {"DlyTime", 1.0f, {}, "16/8 beats"},
    {"PhasStep", 0.0f, {}, "1 step"},
    {"Osc1Voic", 1.0f, {}, "7 voices"},
    {"PBUp", 1.0f / 24.0f, {}, "2 semitones"},
    {"PBUp", 0.0f, {}, "1 semitone"},
    {"Seq1Sty", 1.0f, {}, "full, accented"},
    // The LFO rate follows its sync switch.
    {"LFO1Rate", 16.0f / 27.0f, {}, "1/4"},
    {"LFO1Rate", 16.0f / 27.0f, {{P_LFO1Sync, 0.0f}}, "12.33Hz"},
    {"LFO2Rate", 1.0f, {{P_LFO2Sync, 1.0f}}, "1/32T"},
    // Own fractions compare exactly.
    {"ArpMode", 0.3f, {}, "invalid"},
    {"ArpMode", 0.75f, {}, "alternate"},
    {"ArpRange", 1.0f, {}, "4 octaves"},
    {"DlyRatio", 0.5f, {}, "2:1"},
    {"MstOct", 0.25f, {}, "no adjustment"},
    {"MstOct", 0.2f, {}, "invalid"},
    // Volumes.
    {"MstVol", 0.0f, {}, "0% (-infdB)"},
    {"MstVol", 1.0f, {}, "100% (0.0dB)"},
    {"MstVol", 0.5f, {}, "50% (-18.1dB)"},
    {"AmpSus", 0.5f, {}, "50% (-12.0dB)"},
    // Single precision: 0.13 shows 13%.
    {"RvbMix", 0.13f, {}, "13%"},
    {"Osc1Pan", 0.5f, {}, "0%"},
    {"Osc1Fine", 0.0f, {}, "-50 cents"},
    {"FltCut", 1.0f, {}, "21500Hz"},
    {"FltCut", 0.0f, {}, "40Hz"},
    {"PortaTime", 1.0f, {}, "5.00s"},
    {"PortaTime", 0.5f, {}, "0.19s"},
    {"EQMidGn", 0.0f, {}, "-20.0dB"},
    {"PhasBase", 1.0f, {}, "2200.00Hz"},
    {"PhasRate", 0.5f, {}, "1.00Hz"},
    {"RvbTime", 1.0f, {}, "~8.0s"},
    {"RvbTime", 1.0f, {{P_RvbAlgo, 2.0f / 65536.0f}}, "~2.5s"},
    {"RvbTime", 0.0f, {{P_RvbAlgo, 3.0f / 65536.0f}}, "~8.0s"},
    {"RvbTime", 1.0f, {{P_RvbAlgo, 4.0f / 65536.0f}}, "~11.0s"},
    {"RvbTime", 1.0f, {{P_RvbAlgo, 0.0f}}, "~11.0s"},
    {"DlyEnbl", 0.5f, {}, "on"},
    {"DlyEnbl", 0.49f, {}, "off"},
    {"Unused0", 0.25f, {}, "25%"},
};

}  // namespace

TEST(DisplayKinds, FormatsEachCase) {
  for (const FormatCase &row : formatCases) {
    EXPECT_EQ(Format(row), row.expected) << row.identifier << " " << row.value;
  }
}

// A value of -1 asks for the live one: 0.25 shows 25% and 40 log10(0.25) = -24.1 dB. The inverted
// flag formats 1 - 0.25 instead.
TEST(DisplayKinds, MinusOneShowsTheLiveValueAndInvertedShowsItsComplement) {
  EXPECT_EQ(Format({"Osc1Vol", -1.0f, {{P_Osc1Vol, 0.25f}}, ""}), "25% (-24.1dB)");
  EXPECT_EQ(Format({"DlyMix", 0.25f, {}, ""}, true), "75%");
}

TEST(DisplayKinds, TextIsCutToTheBuffer) {
  SynthInstance instance = {};
  // The array is larger than the size passed below and filled with x, so a missing terminator or a
  // write past four bytes would show in the comparison.
  char text[6] = "xxxxx";
  ParameterFormatValue(&instance, P_MtxSrc1, text, 4, false, 11.0f / 65536.0f);
  EXPECT_STREQ(text, "LFO");
  // The full text is 50% (-18.1dB); a size of 4 leaves three characters and the terminator.
  ParameterFormatValue(&instance, P_MstVol, text, 4, false, 0.5f);
  EXPECT_STREQ(text, "50%");
}

// The inverse is the fourth root of seconds / 16, so 1 s gives 0.5. Anything above 16 s is held at
// 1, and negative times and NaN give 0.
TEST(DisplayKinds, TimeFromSecondsInvertsTheTimeScale) {
  EXPECT_FLOAT_EQ(DisplayKindTimeFromSeconds(16.0), 1.0f);
  EXPECT_FLOAT_EQ(DisplayKindTimeFromSeconds(100.0), 1.0f);
  EXPECT_FLOAT_EQ(DisplayKindTimeFromSeconds(1.0), 0.5f);
  EXPECT_EQ(DisplayKindTimeFromSeconds(-3.0), 0.0f);
  EXPECT_EQ(DisplayKindTimeFromSeconds(0.0 / 0.0), 0.0f);
}

// The text is evaluated first and then converted as seconds: 0.5 + 0.5 is 1 s, hence 0.5. A
// formula that cannot be read gives 0, not an error.
TEST(DisplayKinds, TypedTimesAreFormulasInSeconds) {
  const std::pair<const char *, float> cases[] = {
      {"100", 1.0f}, {"1", 0.5f}, {"0.5 + 0.5", 0.5f}, {"-3", 0.0f}, {"((", 0.0f}, {"", 0.0f},
  };
  for (auto &[text, expected] : cases) {
    EXPECT_FLOAT_EQ(displayKinds[DISPLAY_KIND_TIME].parse(nullptr, text), expected) << "'" << text << "'";
  }
}

TEST(ParameterTable, RowsAreConsistent) {
  int descriptions = 0;
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    const ParameterDescriptor &row = parameterTable[i];
    // The lookup returns a single index, so of two rows sharing an identifier at least one fails
    // here.
    EXPECT_EQ(ParameterFindByIdentifier(row.identifier), i) << row.identifier << " is not unique";
    // ASSERT rather than EXPECT, since an out-of-range kind would make the rest of the row
    // meaningless.
    ASSERT_GE(row.kind, 0);
    ASSERT_LT(row.kind, DISPLAY_KIND_COUNT);
    // Index 0 means that the parameter has no enabling switch.
    if (row.enablingSwitch) {
      EXPECT_EQ(parameterTable[row.enablingSwitch].kind, DISPLAY_KIND_SWITCH) << i;
    }
    EXPECT_GE(row.initialValue, 0.0f);
    EXPECT_LE(row.initialValue, 1.0f);
    descriptions += row.description != nullptr;
  }
  // A fixed count: adding or removing a description in the table means changing this number too.
  EXPECT_EQ(descriptions, 19);
  // Only the two LFO rates switch kind, each by its own sync switch.
  EXPECT_EQ(parameterTable[P_LFO1Rate].switchParameter, P_LFO1Sync);
  EXPECT_EQ(parameterTable[P_LFO2Rate].switchParameter, P_LFO2Sync);
  EXPECT_EQ(parameterTable[P_LFO2Rate].alternateKind, DISPLAY_KIND_TEMPO_SYNC);
}

// Decoding is value * 65536 - 1, so 185 / 65536 gives 184. Both 0 and NaN give -1, which callers
// must not use as an index.
TEST(ParameterTable, OptionIndexDecodesInSinglePrecision) {
  EXPECT_EQ(ParameterOptionIndex(0.0f), -1);
  EXPECT_EQ(ParameterOptionIndex(1.0f / 65536.0f), 0);
  EXPECT_EQ(ParameterOptionIndex(185.0f / 65536.0f), 184);
  EXPECT_EQ(ParameterOptionIndex(0.0f / 0.0f), -1);
}

#include "platform/linux/pacmd_sinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/linux/stand_in_path.h"

namespace {

// Two sinks as pacmd prints them, the second the default.
const char kTwoSinks[] =
    "2 sink(s) available.\n"
    "    index: 0\n"
    "\tname: <alsa_output.pci-0000_00_1f.3.analog-stereo>\n"
    "\tdriver: <module-alsa-card.c>\n"
    "\tproperties:\n"
    "\t\talsa.card = \"0\"\n"
    "\t\tdevice.description = \"Built-in Audio Analog Stereo\"\n"
    "\t\tdevice.icon_name = \"audio-card-pci\"\n"
    "  * index: 1\n"
    "\tname: <tamsine_null>\n"
    "\tdriver: <module-null-sink.c>\n"
    "\tproperties:\n"
    "\t\tdevice.description = \"Null \\\"Output\\\" \"quoted\"\n"
    "\t\tdevice.class = \"abstract\"\n";

struct ParseCase {
  const char *label;
  const char *text;
  int64_t defaultIndex;
  std::vector<std::string> descriptions;
  std::vector<std::string> names;
};

std::vector<std::string> Texts(char **texts, size_t count) { return std::vector<std::string>(texts, texts + count); }

class PacmdParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PacmdParse, FindsTheDescriptionsNamesAndDefault) {
  const ParseCase &c = GetParam();
  PacmdSinks sinks = {};
  ASSERT_TRUE(PacmdParseSinks(c.text, &sinks));
  EXPECT_EQ(sinks.defaultIndex, c.defaultIndex);
  EXPECT_EQ(Texts(sinks.descriptions, sinks.descriptionCount), c.descriptions);
  EXPECT_EQ(Texts(sinks.names, sinks.nameCount), c.names);
  PacmdSinksFree(&sinks);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, PacmdParse,
    ::testing::Values(
        // A description ends only at a quote that ends its line.
        ParseCase{"two_sinks", kTwoSinks, 1,
                  {"Built-in Audio Analog Stereo", "Null \\\"Output\\\" \"quoted"},
                  {"alsa_output.pci-0000_00_1f.3.analog-stereo", "tamsine_null"}},
        // What pacmd prints where the server is PipeWire's: it answers, but lists nothing.
        ParseCase{"no_sinks", "0 sink(s) available.\n", -1, {}, {}},
        ParseCase{"empty", "", -1, {}, {}},
        // Three descriptions, two names: the caller pads the names.
        ParseCase{"fewer_names",
                  "  * index: 5\n\tname: <a>\n\t\tdevice.description = \"A\"\n\tname: <b>\n"
                  "\t\tdevice.description = \"B\"\n\t\tdevice.description = \"C\"\n",
                  5, {"A", "B", "C"}, {"a", "b"}},
        // A marker whose text never ends on a line of its own is not a device.
        ParseCase{"cut_off", "\tname: <half\n\t\tdevice.description = \"unended", -1, {}, {}}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.label); });

class PacmdProgram : public ::testing::Test {
 protected:
  StandInPath path;
  PacmdSinks sinks = {};
  const WideChar *warnings[2] = {};
  size_t warningCount = 0;

  void TearDown() override { PacmdSinksFree(&sinks); }
};

TEST_F(PacmdProgram, ReadsTheListingOfTheProgramOnPath) {
  path.folder.Write("listing", kTwoSinks);
  path.Add("pacmd", "[ \"$1\" = list-sinks ] && [ $# -eq 1 ] && cat '" + path.folder.File("listing") + "'\n");
  PacmdListSinks(&sinks, warnings, &warningCount);
  EXPECT_EQ(warningCount, 0u);
  ASSERT_EQ(sinks.nameCount, 2u);
  EXPECT_STREQ(sinks.names[1], "tamsine_null");
  EXPECT_EQ(sinks.defaultIndex, 1);
}

TEST_F(PacmdProgram, AMissingProgramIsAWarning) {
  path.Only();
  PacmdListSinks(&sinks, warnings, &warningCount);
  ASSERT_EQ(warningCount, 1u);
  EXPECT_EQ(std::u32string(warnings[0]), U"pacmd could not be invoked.");
  EXPECT_EQ(sinks.descriptionCount, 0u);
}

TEST_F(PacmdProgram, OutputBeyondTheBufferIsCutAndWarned) {
  // A sink just inside the limit, then more than the buffer holds; pacmd is not left blocked.
  path.folder.Write("listing", kTwoSinks);
  path.Add("pacmd", "cat '" + path.folder.File("listing") + "'; head -c 2000000 /dev/zero | tr '\\0' x\n");
  PacmdListSinks(&sinks, warnings, &warningCount);
  ASSERT_EQ(warningCount, 1u);
  EXPECT_EQ(std::u32string(warnings[0]), U"The output of pacmd did not fit the buffer.");
  EXPECT_EQ(sinks.nameCount, 2u);
}

}  // namespace

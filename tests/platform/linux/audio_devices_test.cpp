#include "platform/linux/audio_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/linux/stand_in_path.h"

namespace {

struct ListingCase {
  const char *label;
  const char *pacmd;  // the stand-in's script; null: there is no pacmd
  std::vector<std::u32string> names;
  std::vector<std::string> handles;
  int64_t chosen;
  std::vector<std::u32string> warnings;
};

class OutputListing : public ::testing::TestWithParam<ListingCase> {
 protected:
  StandInPath path;
  HostDevices host = {};

  void TearDown() override {
    HostDeviceListClear(&host.outputs);
    free(host.warnings);
  }
};

TEST_P(OutputListing, ListsTheSinksPacmdDescribes) {
  const ListingCase &c = GetParam();
  if (c.pacmd) {
    path.folder.Write("listing", c.pacmd);
    path.Add("pacmd", "cat '" + path.folder.File("listing") + "'\n");
  } else {
    // Without this, a pacmd installed on the machine could answer and the expected warning would
    // not come.
    path.Only();
  }
  // No listing marks 7 as its default, so an untouched choice shows: fewer_names has no starred
  // index and expects 7 still, while default_second expects 1.
  host.outputs.chosen = 7;
  LinuxListOutputDevices(&host);
  std::vector<std::u32string> names;
  std::vector<std::string> handles;
  for (size_t i = 0; i < host.outputs.count; i++) {
    names.push_back(host.outputs.rows[i].name);
    handles.push_back(static_cast<const char *>(host.outputs.rows[i].handle));
  }
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(handles, c.handles);
  EXPECT_EQ(host.outputs.chosen, c.chosen);
  EXPECT_EQ(std::vector<std::u32string>(host.warnings, host.warnings + host.warningCount), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, OutputListing,
    ::testing::Values(
        ListingCase{"default_second",
                    "    index: 0\n\tname: <a.sink>\n\t\tdevice.description = \"A \xc3\xa9\"\n"
                    "  * index: 1\n\tname: <b.sink>\n\t\tdevice.description = \"B\"\n",
                    {U"A \xffffffc3\xffffffa9", U"B"}, {"a.sink", "b.sink"}, 1, {}},
        ListingCase{"fewer_names",
                    "\tname: <a>\n\t\tdevice.description = \"A\"\n\tname: <b>\n\t\tdevice.description = \"B\"\n"
                    "\t\tdevice.description = \"C\"\n",
                    {U"A", U"B", U"C"}, {"a", "b", "??"}, 7, {}},
        // pacmd's index, not a position: the host later takes 0 for a number beyond the list.
        ListingCase{"default_beyond_the_list",
                    "  * index: 5\n\tname: <a>\n\t\tdevice.description = \"A\"\n", {U"A"}, {"a"}, 5, {}},
        // The server answers, pacmd lists nothing: the server's default sink is still there to play on.
        ListingCase{"no_sinks", "0 sink(s) available.\n", {U"Default output"}, {""}, 0, {}},
        ListingCase{"no_pacmd", nullptr, {U"Default output"}, {""}, 0, {U"pacmd could not be invoked."}}),
    [](const ::testing::TestParamInfo<ListingCase> &info) { return std::string(info.param.label); });

}  // namespace

// The recent patches: what an entry holds, their order and limit, and loading one.
#include "instance/patch_recent.h"

#include "instance/patch.h"
#include "instance/patch_source.h"
#include "tests/instance/patch_fixture.h"

namespace {

class PatchRecentTest : public PatchTest {
 protected:
  // A successful load first pushes the patch that was current, so the patch loaded here reaches
  // the list only with the next load or push.
  bool LoadNamed(const std::string &name, float value, uint64_t sample = kOtherSample) {
    PatchFileBuilder builder;
    builder.name = name;
    builder.values.assign(4000, value);
    builder.reference = PatchFileBuilder::Reference(sample);
    std::string bytes = builder.Bytes();
    MemoryStream stream = {(const uint8_t *)bytes.data(), 0, bytes.size()};
    return PatchLoadFromBuffer(plugin, &stream);
  }
  // The length is passed on because an entry holds zero bytes, after the name and inside the
  // values.
  std::string Entry(int index) const {
    const RecentPatch &entry = plugin->recentPatches[index];
    return std::string((const char *)entry.data, entry.length);
  }
  // Stops at the zero byte that ends the name at the start of the entry; an empty entry gives "".
  std::string EntryName(int index) const { return Entry(index).c_str(); }
};

TEST_F(PatchRecentTest, AnEntryHoldsTheNameTheParametersAndTheSampleReference) {
  strcpy(plugin->patch.name, "Keys");
  // Values that all differ make a shifted or reordered copy show.
  for (int i = 0; i < 4000; i++) plugin->patch.values[i] = (float)i / 4000.0f;
  SetSample(0x1122334455667788ull);
  PatchPushRecent(plugin);
  std::string entry = Entry(0);
  // "Keys" with its zero byte takes 5 bytes, the parameters 740 (185 floats of 4 bytes), the
  // sample reference 9: a flag and an 8-byte identifier.
  ASSERT_EQ(entry.size(), 5u + 740 + 9);
  EXPECT_EQ(entry.substr(0, 5), std::string("Keys\0", 5));
  EXPECT_EQ(entry.substr(5, 740), std::string((const char *)plugin->patch.values, 740));
  // The flag 1 says that a sample follows; its identifier is stored lowest byte first, so 0x88
  // leads.
  EXPECT_EQ(entry.substr(745), std::string("\1\x88\x77\x66\x55\x44\x33\x22\x11", 9));
}

TEST_F(PatchRecentTest, ElevenLoadsLeaveTheTenNewestEarlierPatchesNewestFirst) {
  EXPECT_EQ(EntryName(0), "init") << "the instance starts with its initial patch as the newest entry";
  EXPECT_EQ(plugin->recentPatches[1].length, 0u);
  const char *names[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"};
  for (const char *name : names) ASSERT_TRUE(LoadNamed(name, 0.5f));
  // The eleven loads push "init" and then p0 to p9. Ten entries fit, so "init" drops out, and p10
  // is still the current patch.
  for (int i = 0; i < 10; i++) EXPECT_EQ(EntryName(i), names[9 - i]) << "entry " << i;
}

TEST_F(PatchRecentTest, LoadingAnEntryRestoresItsPatchAndPushesTheCurrentOne) {
  ASSERT_TRUE(LoadNamed("first", 0.25f, kDefaultSample));
  ASSERT_TRUE(LoadNamed("second", 0.75f, kOtherSample));
  // Index 3000 lies past the parameters, so this value shows whether a load from the list touches
  // the rest of the array.
  plugin->patch.values[3000] = 0.5f;
  // Cleared so that the 1 expected below can only come from loading the entry.
  plugin->synth.pendingReset = 0;
  ASSERT_TRUE(PatchLoadRecent(plugin, 0));
  EXPECT_STREQ(plugin->patch.name, "first");
  for (int i = 0; i < PARAMETER_COUNT; i++) ASSERT_EQ(plugin->synth.liveParameters[i], 0.25f);
  EXPECT_EQ(plugin->patch.values[3000], 0.5f) << "values past the parameters are not kept in the list";
  EXPECT_EQ(Sample(), kDefaultSample);
  EXPECT_EQ(plugin->synth.pendingReset, 1);
  // Loading copies the entry and leaves it in the list: "first" moves from 0 to 1 when "second" is
  // pushed in front of it.
  EXPECT_EQ(EntryName(0), "second");
  EXPECT_EQ(EntryName(1), "first");

  EXPECT_FALSE(PatchLoadRecent(plugin, 9)) << "an empty entry";
  EXPECT_FALSE(PatchLoadRecent(plugin, 10));
  EXPECT_FALSE(PatchLoadRecent(plugin, -1));
}

TEST_F(PatchRecentTest, AnEntryWithoutASampleLoadsWithTheDefaultSampleSoItCanBeSavedAndLoaded) {
  SynthDispatchMessage(&plugin->synth, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  strcpy(plugin->patch.name, "No sample");
  PatchPushRecent(plugin);
  ASSERT_EQ(Entry(0).back(), '\0') << "the entry records that there was no sample";
  ASSERT_TRUE(LoadNamed("other", 0.5f));
  // The load of "other" pushed "No sample" a second time, so the entry pushed by hand above is now
  // at 1.
  ASSERT_TRUE(PatchLoadRecent(plugin, 1));
  EXPECT_STREQ(plugin->patch.name, "No sample");
  EXPECT_EQ(Sample(), kDefaultSample);

  // The restored patch must also survive a round trip through a file, which needs a sample
  // reference that the loader accepts.
  std::string path = folder.File("Saved.synthpatch");
  ASSERT_TRUE(PatchSaveToPath(plugin, Wide(path).get(), false));
  EXPECT_TRUE(PatchLoadFromFile(plugin, FileOpenRead(Wide(path).get()), nullptr, true));
  EXPECT_TRUE(Errors().empty());
}

// A source is either a user file or a factory path: setting one makes the getter of the other
// return null.
TEST_F(PatchRecentTest, ThePatchSourceNamesAUserFileOrAFactoryPatch) {
  EXPECT_EQ(PatchSourceUserFile(plugin->patchSource), nullptr);
  ASSERT_TRUE(PatchSourceSetFactory(plugin, "patches/Leads/Saw.synthpatch"));
  EXPECT_STREQ(PatchSourceFactoryPath(plugin->patchSource), "patches/Leads/Saw.synthpatch");
  EXPECT_EQ(PatchSourceUserFile(plugin->patchSource), nullptr);
  ASSERT_TRUE(PatchSourceSetUserFile(plugin, U"/home/u/Saw.synthpatch"));
  EXPECT_EQ(Narrow(PatchSourceUserFile(plugin->patchSource)), "/home/u/Saw.synthpatch");
  EXPECT_EQ(PatchSourceFactoryPath(plugin->patchSource), nullptr);
  ASSERT_TRUE(PatchLoadRecent(plugin, 0));
  EXPECT_EQ(Narrow(PatchSourceUserFile(plugin->patchSource)), "/home/u/Saw.synthpatch")
      << "a recent patch leaves the source as it was";
}

}  // namespace

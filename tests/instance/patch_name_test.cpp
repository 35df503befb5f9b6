// The rules that turn paths into patch names.
#include "instance/patch_name.h"

#include "tests/instance/patch_fixture.h"

namespace {

struct NameCase {
  const char *path;
  const char *name;
};

class PatchNameTest : public PatchTest {};

// A factory path is cut at the first dot after its last folder, so "Sub.One.synthpatch" gives
// "Sub", and ".hidden", which starts with the dot, gives an empty name.
TEST_F(PatchNameTest, FactoryPathsLoseFolderAndEverythingFromTheFirstDot) {
  const NameCase cases[] = {
      {"patches/Factory Basses/Sub.One.synthpatch", "Sub"},
      {"patches/Leads/Saw Lead.synthpatch", "Saw Lead"},
      {"Bare", "Bare"},
      {"patches/Pads/.hidden", ""},
  };
  for (const NameCase &c : cases) {
    PatchSetNameFromNarrowPath(plugin, c.path);
    EXPECT_STREQ(PatchGetName(plugin), c.name) << c.path;
  }
  // A long name is shortened without an error: of 150 characters the first 99 stay.
  PatchSetNameFromNarrowPath(plugin, ("patches/" + std::string(150, 'x') + ".synthpatch").c_str());
  EXPECT_EQ(std::string(PatchGetName(plugin)), std::string(99, 'x'));
}

// Here '/' and '\' both end a folder. One final ".synthpatch" comes off, matched with case;
// earlier dots and other extensions stay.
TEST_F(PatchNameTest, UserFilesLoseFolderAndOnlyAFinalExtension) {
  const NameCase cases[] = {
      {"/p/My.Bass.synthpatch", "My.Bass"},
      {"C:\\Patches\\Win.synthpatch", "Win"},
      {"/p/a\\b/Mixed.synthpatch", "Mixed"},
      {"/p/Two.synthpatch.synthpatch", "Two.synthpatch"},
      {"/p/Upper.SYNTHPATCH", "Upper.SYNTHPATCH"},
      {"/p/Other.ext", "Other.ext"},
      {"/p/Caf\xC3\xA9.synthpatch", "Caf\xC3\xA9"},
  };
  for (const NameCase &c : cases) {
    PatchSetNameFromPath(plugin, Wide(c.path).get());
    EXPECT_STREQ(PatchGetName(plugin), c.name) << c.path;
  }
}

TEST_F(PatchNameTest, UserFileCellsAboveAByteBecomeQuestionMarksAndAZeroByteEndsTheName) {
  // 0x263A does not fit a byte and becomes '?'. 0xFFFFFF00 does not fit either, but its low byte
  // is zero, so the name ends there and 'C' is lost.
  const WideChar wide[] = {'/', 'A', 0x263A, 'B', 0x7F, 0xFFFFFF00u, 'C', 0};
  PatchSetNameFromPath(plugin, wide);
  EXPECT_STREQ(PatchGetName(plugin), "A?B\x7F");

  PatchSetNameFromPath(plugin, Wide("/p/" + std::string(120, 'y') + ".synthpatch").get());
  EXPECT_EQ(std::string(PatchGetName(plugin)), std::string(99, 'y'));
}

}  // namespace

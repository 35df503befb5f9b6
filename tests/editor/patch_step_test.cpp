// Patch stepping: the factory list in natural order with its wrap-around, and the user patch tree
// walked depth first, with a failed load, a vanished file and the listing limit.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "instance/patch.h"
#include "instance/patch_name.h"
#include "instance/patch_source.h"
#include "runtime/factory_files.h"
#include "runtime/natural_order.h"
#include "tests/editor/header_fixture.h"

namespace {

struct PatchSteps : HeaderFixture {
  std::string root;

  // The factory patch paths in the order the user steps through them.
  static std::vector<std::string> FactoryOrder() {
    std::vector<std::string> paths;
    for (uint32_t row = 0; row < factoryFileCount; row++) {
      if (!strncmp(factoryFiles[row].path, "patches/", 8)) paths.push_back(factoryFiles[row].path);
    }
    std::stable_sort(paths.begin(), paths.end(), [](const std::string &a, const std::string &b) {
      return StringCompareNatural(a.c_str(), b.c_str()) < 0;
    });
    return paths;
  }
  std::string FactorySource() const {
    const char *path = PatchSourceFactoryPath(ui->patchSource);
    return path ? path : "(not factory)";
  }
  std::string UserSource() const {
    const WideChar *path = PatchSourceUserFile(ui->patchSource);
    if (!path) return "(not user)";
    char *narrow = WideStringToNarrow(path, -1);
    std::string text = narrow;
    free(narrow);
    return text;
  }
  std::string Name() const { return PatchGetName(ui); }

  // A user patch folder under HOME; "UserPatches" names it with a trailing '/'.
  void MakeRoot(const std::vector<std::string> &folders) {
    root = home.File("Patches");
    mkdir(root.c_str(), 0775);
    for (const std::string &folder : folders) mkdir((root + "/" + folder).c_str(), 0775);
    SetSetting(kSettingUserPatches, root + "/");
  }
  // Saves the current patch as each file (paths below the root, without the extension).
  void Save(const std::vector<std::string> &files) {
    for (const std::string &file : files) {
      WideChar *path = WideStringFromBytes((root + "/" + file + ".synthpatch").c_str(), -1);
      ASSERT_TRUE(PatchSaveToPath(ui, path, false));
      free(path);
    }
  }
  void LoadUser(const std::string &file) {
    WideChar *path = WideStringFromBytes((root + "/" + file + ".synthpatch").c_str(), -1);
    ASSERT_TRUE(PatchLoadFromPath(ui, path, true));
    PatchSetNameFromPath(ui, path);
    free(path);
  }
  // The names of the patches reached by `count` steps.
  std::string Steps(bool forward, int count) {
    std::string names;
    for (int i = 0; i < count; i++) {
      PatchStep(ui, forward);
      names += (i ? " " : "") + Name();
    }
    return names;
  }
};

TEST_F(PatchSteps, TheFactoryListWrapsAroundAtBothEndsAndTheButtonsStep) {
  std::vector<std::string> order = FactoryOrder();
  ASSERT_GE(order.size(), 3u);
  UIElement *next = Main(WidgetNextPatchButtonMessage), *previous = Main(WidgetPreviousPatchButtonMessage);
  ASSERT_TRUE(next && previous);
  Click(next);  // from the start-up patch, which has no source: the first factory patch
  EXPECT_EQ(FactorySource(), order.front());
  Click(previous);
  EXPECT_EQ(FactorySource(), order.back());
  PatchStep(ui, false);
  EXPECT_EQ(FactorySource(), order[order.size() - 2]);
  PatchStep(ui, true);
  PatchStep(ui, true);
  EXPECT_EQ(FactorySource(), order.front());
  PatchStep(ui, true);
  EXPECT_EQ(FactorySource(), order[1]);
  std::string file = order[1].substr(order[1].rfind('/') + 1);
  EXPECT_EQ(Name(), file.substr(0, file.find('.')));
}

TEST_F(PatchSteps, TheUserTreeIsWalkedDepthFirstWithSubfoldersFirstAndWraps) {
  MakeRoot({"sub", "empty"});
  Save({"sub/a1", "sub/a2", "r1", "r2"});
  LoadUser("r2");
  EXPECT_EQ(Steps(true, 5), "a1 a2 r1 r2 a1");
  EXPECT_EQ(UserSource(), root + "/sub/a1.synthpatch");
  EXPECT_EQ(Steps(false, 1), "r2") << "backwards from the first patch of the tree: the last";
  LoadUser("r1");
  EXPECT_EQ(Steps(false, 4), "a2 a1 r2 r1");
}

TEST_F(PatchSteps, AFailedLoadLeavesNameAndSourceAndShowsTheError) {
  MakeRoot({});
  Save({"r1"});
  home.Write("Patches/r2.synthpatch", "not a patch");
  LoadUser("r1");
  TestPlatformReset();
  PatchStep(ui, true);
  EXPECT_EQ(Name(), "r1");
  EXPECT_EQ(UserSource(), root + "/r1.synthpatch");
  ASSERT_EQ(TestPlatformCallsOf("DialogShowError").size(), 1u);
  EXPECT_EQ(TestPlatformCallsOf("DialogShowError")[0][0], kPatchMessageUnsupported);
}

TEST_F(PatchSteps, AFileTheWalkCannotPlaceGivesTheFirstFactoryPatch) {
  std::string first = FactoryOrder().front();
  MakeRoot({});
  Save({"r1", "r2"});
  LoadUser("r1");
  remove((root + "/r1.synthpatch").c_str());
  PatchStep(ui, true);
  EXPECT_EQ(FactorySource(), first) << "a deleted current file";

  LoadUser("r2");
  SetSetting(kSettingUserPatches, home.File("Elsewhere"));
  PatchStep(ui, false);
  EXPECT_EQ(FactorySource(), first) << "a file outside the user patch folder";

  LoadUser("r2");
  std::string settings = home.File(".config/VarnuAudioPlugins.ini");
  remove(settings.c_str());
  PatchStep(ui, true);
  EXPECT_EQ(FactorySource(), first) << "no user patch folder set";
}

TEST_F(PatchSteps, ATreeWithoutAnotherPatchWithinFourteenListingsLoadsNothing) {
  std::vector<std::string> folders;
  for (int i = 0; i < 10; i++) folders.push_back("empty" + std::to_string(i));
  MakeRoot(folders);
  Save({"r1"});
  LoadUser("r1");
  PatchSetNameFromNarrowPath(ui, "marker");
  PatchStep(ui, true);
  EXPECT_EQ(Name(), "marker") << "ten empty folders take more than fourteen listings";
  // With two empty folders the walk comes round to the only patch again.
  for (int i = 2; i < 10; i++) rmdir((root + "/empty" + std::to_string(i)).c_str());
  PatchStep(ui, true);
  EXPECT_EQ(Name(), "r1");
  EXPECT_EQ(UserSource(), root + "/r1.synthpatch");
}

}  // namespace

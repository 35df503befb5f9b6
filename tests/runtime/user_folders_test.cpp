/*
 * Checks where the sample library and patch folders come from: the stored setting if there is one,
 * otherwise a default under the base folder passed in. Initialising returns true while at least
 * one path is a default and false once both are stored. Storing writes the settings and creates
 * the folders.
 */
#include "runtime/user_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "tests/support/sample_library.h"

namespace {

class UserFoldersTest : public SampleLibraryTest {
 protected:
  void TearDown() override {
    UserFoldersFree(&folders);
    SampleLibraryTest::TearDown();
  }
  std::string Setting(const WideChar *key) {
    WidePointer value(SettingsGetString(key, 0));
    return Narrow(value.get());
  }
  UserContentFolders folders = {};
};

}  // namespace

TEST_F(UserFoldersTest, DefaultsLieUnderTheBaseFolderUntilConfirmed) {
  // An empty settings file leaves neither folder stored, so both must take their defaults.
  home.Write(".config/VarnuAudioPlugins.ini", "");
  EXPECT_TRUE(UserFoldersInitialise(&folders, Wide("/docs").get()));
  EXPECT_EQ(Narrow(folders.paths[0]), "/docs/Audio Plugins/varnu/Tamsine/Sample Library");
  EXPECT_EQ(Narrow(folders.paths[1]), "/docs/Audio Plugins/varnu/Tamsine/Patches");
  EXPECT_EQ(folders.paths[2], nullptr);
  EXPECT_EQ(Setting(kSettingUserContentStore), "(null)") << "defaults are not stored";
}

TEST_F(UserFoldersTest, StoredFoldersAreTakenAndStoringCreatesThem) {
  // Only the library is stored: the patch folder still takes its default.
  EXPECT_TRUE(UserFoldersInitialise(&folders, Wide("/docs").get()));
  EXPECT_EQ(Narrow(folders.paths[0]), library.path);
  EXPECT_EQ(Narrow(folders.paths[1]), "/docs/Audio Plugins/varnu/Tamsine/Patches");

  std::string samples = home.File("a/b/Samples"), patches = home.File("c/Patches");
  UserFoldersFree(&folders);
  // release() hands the strings over to folders, and UserFoldersFree later frees them. The old
  // paths are freed first, or these assignments would leak them.
  folders.paths[0] = Wide(samples).release();
  folders.paths[1] = Wide(patches).release();
  home.Write("a", "");  // a file in the way: that folder cannot be made, the other still is
  UserFoldersStore(&folders);
  struct stat info;
  EXPECT_EQ(stat(patches.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The samples path is stored even though its folder could not be made.
  EXPECT_EQ(Setting(kSettingUserContentStore), samples);
  EXPECT_EQ(Setting(kSettingUserPatches), patches);

  UserFoldersFree(&folders);
  EXPECT_FALSE(UserFoldersInitialise(&folders, Wide("/docs").get()));
  EXPECT_EQ(Narrow(folders.paths[1]), patches);
}

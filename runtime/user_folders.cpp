/*
 * Picks the sample and patch folders from the settings or from defaults, and later writes them
 * back. The paths are heap strings held by the caller's record, which goes from
 * UserFoldersInitialise through UserFoldersStore to UserFoldersFree.
 */
#include "runtime/user_folders.h"

#include <cstdlib>

#include "runtime/directory.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"

namespace {

#ifdef __APPLE__
const char kContentFolder[] = "/Library/Audio/Presets/Tamsine Synthesizer/";
#else
const char kContentFolder[] = "/Audio Plugins/varnu/Tamsine/";
#endif

// Both arrays share the index of `paths`, slot 0 for samples and slot 1 for patches, so their
// order must change together.
const WideChar *const kFolderKeys[2] = {kSettingUserContentStore, kSettingUserPatches};
const char *const kFolderNames[2] = {"Sample Library", "Patches"};

WideChar *DefaultFolder(const WideChar *baseFolder, const char *name) {
  WideChar *content = WideStringFromBytes(kContentFolder, -1);
  WideChar *leaf = WideStringFromBytes(name, -1);
  size_t length = WideStringLength(baseFolder) + WideStringLength(content) + WideStringLength(leaf) + 1;
  WideChar *path = (WideChar *)malloc(length * sizeof(WideChar));
  if (path && content && leaf) {
    WideStringCopy(path, baseFolder);
    WideStringAppend(path, content);
    WideStringAppend(path, leaf);
  } else {
    free(path);
    path = nullptr;
  }
  free(content);
  free(leaf);
  return path;
}

}  // namespace

bool UserFoldersInitialise(UserContentFolders *folders, const WideChar *baseFolder) {
  bool defaultUsed = false;
  for (int i = 0; i < 2; i++) {
    // Frees what an earlier call left, so on entry each slot must hold null or a heap string.
    free(folders->paths[i]);
    folders->paths[i] = SettingsGetString(kFolderKeys[i], 1);
    // An empty value names no folder (it would stand for the root of the file system).
    if (folders->paths[i] && folders->paths[i][0]) continue;
    // Releases the blank string of an empty setting; for a missing one the pointer is null and
    // free does nothing.
    free(folders->paths[i]);
    folders->paths[i] = DefaultFolder(baseFolder, kFolderNames[i]);
    defaultUsed = true;
  }
  free(folders->paths[2]);
  folders->paths[2] = nullptr;
  return defaultUsed;
}

void UserFoldersStore(const UserContentFolders *folders) {
  for (int i = 0; i < 2; i++) {
    // A null slot leaves its stored setting as it was.
    if (!folders->paths[i]) continue;
    DirectoryCreatePath(folders->paths[i]);
    SettingsSetString(kFolderKeys[i], folders->paths[i]);
  }
  SampleDatabaseFree();
  SampleDatabaseLoad();
}

void UserFoldersFree(UserContentFolders *folders) {
  for (WideChar *&path : folders->paths) {
    free(path);
    path = nullptr;
  }
}

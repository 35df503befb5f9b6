// The user content folders: the sample library ("UserContentStore") and the user patch folder
// ("UserPatches"), plus a third slot that no setting fills. The editor holds them (EditorState); this
// module chooses them at editor set-up and stores the user's choice.
//
// A folder without a setting gets its default below the platform's base folder (the home folder on
// macOS, the documents folder elsewhere); defaults are not stored until the user confirms them.
#pragma once

#include "runtime/wide_string.h"

constexpr int kUserFolderCount = 3;

struct UserContentFolders {
  WideChar *paths[kUserFolderCount];  // owned; sample library, user patches, unused
};

// Fills `folders` from the settings, defaults under `baseFolder` for a missing sample library or patch
// folder. True when a default was used: the caller then opens the first-setup page.
bool UserFoldersInitialise(UserContentFolders *folders, const WideChar *baseFolder);

// Creates each present folder with its parents (mode 0775), stores it under its key, then reloads the
// sample database.
void UserFoldersStore(const UserContentFolders *folders);

void UserFoldersFree(UserContentFolders *folders);

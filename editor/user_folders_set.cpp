// Storing the user content folders the pages chose (editor/editor.h).
#include "editor/editor.h"
#include "instance/patch_database.h"
#include "runtime/user_folders.h"

void UserFoldersSet(MenuContext context) {
  if (!context.editor) return;
  UserContentFolders folders = {};
  for (int i = 0; i < kUserFolderCount; i++) folders.paths[i] = context.editor->userFolders[i];
  UserFoldersStore(&folders);
  PatchDatabaseLoad();
}

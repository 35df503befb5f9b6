// Platform entries the Linux program does not have yet, each with the smallest body that keeps it
// working: choosers and the patch menu close without a choice, the worker's question is answered
// "No", and nothing is opened.
#include <cstdlib>

#include "host/platform.h"

// stand-in until its module lands
void DialogBrowseFile2(MyPlugin *, const char *, const char *, const char *, uint32_t, DialogBrowseFileCallback,
                       void *) {}

// stand-in until its module lands
void DialogBrowseFolder(MyPlugin *, DialogBrowseFolderCallback, void *) {}

// stand-in until its module lands
bool DialogShowQuestionFromWorkerThread(MyPlugin *, const WideChar *) { return false; }

// stand-in until its module lands
void ShowPatchMenuWithData(MyPlugin *, UIElement *, MenuItem *items, size_t count, PatchMenuCallback, void *) {
  for (size_t i = 0; i < count; i++) {
    free(items[i].ownedLabel);
    items[i].ownedLabel = nullptr;
  }
}

// stand-in until its module lands
void PlatformOpenURL(const WideChar *) {}

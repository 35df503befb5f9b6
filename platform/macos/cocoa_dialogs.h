// The Cocoa dialogs' decisions in plain C++: how a file chooser is set up, and what each alert's or
// panel's completion does with its answer. The Objective-C++ side runs the alerts and panels as sheets
// and calls these from their completion handlers on the main thread.
#pragma once

#include <cstdint>

#include "host/platform.h"

struct CocoaFilePanelPlan {
  bool open;            // an open panel, else a save panel
  char *types[2];       // allowed extensions without their dot; the second may be null
  char *folder;         // the folder to start in (UTF-8), or null
  char *name;           // the name to propose when saving, or null
};

// `userPatches` is the "UserPatches" setting (null when absent), `patchName` the current patch's name.
// False when memory runs out.
bool CocoaFilePanelPlanMake(uint32_t flags, const char *extension, const char *secondExtension,
                            const WideChar *userPatches, const char *patchName, CocoaFilePanelPlan *plan);
void CocoaFilePanelPlanFree(CocoaFilePanelPlan *plan);

struct CocoaFileRequest {
  MyPlugin *ui;
  uint32_t flags;
  DialogBrowseFileCallback callback;
  void *user;
};

// The answer of a panel: OK or not, whether the chosen address is a file address, and its file-system
// path (UTF-8).
struct CocoaPanelAnswer {
  bool ok;
  bool isFile;
  const char *path;
};

// Opens the chosen file (read-only, or for saving write-only, created when missing) through the
// counted open and calls back; refuses a choice that is not on a local drive.
void CocoaFileChosen(const CocoaFileRequest *request, CocoaPanelAnswer answer);
void CocoaFolderChosen(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user, CocoaPanelAnswer answer);
// `confirmed`: the first button ("OK") answered; `text` the field's text.
void CocoaPromptAnswered(MyPlugin *ui, DialogTextPromptCallback callback, void *user, bool confirmed,
                         const char *text);
// `first`: the first button ("Yes") answered.
void CocoaQuestionAnswered(MyPlugin *ui, DialogQuestionCallback callback, void *user, bool first);

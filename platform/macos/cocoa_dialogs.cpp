/*
 * Prepares what a file chooser starts with and turns the answer of a closed panel or alert into a
 * callback. File and folder choices run the same path: a cancelled panel ends without a callback,
 * a choice without a file path shows an error, and anything else is widened, passed to the
 * callback and freed. Contexts for folder and prompt callbacks come from CocoaMenuContext, as they
 * do for a menu.
 */
#include "platform/macos/cocoa_dialogs.h"

#include <cstdlib>
#include <cstring>

#include "platform/macos/cocoa_menu.h"
#include "platform/macos/cocoa_window.h"
#include "runtime/file.h"

namespace {

// `extension` without its leading dot, as a new string; null for a null extension.
char *Type(const char *extension) {
  if (!extension) return nullptr;
  return strdup(extension[0] == '.' ? extension + 1 : extension);
}

}  // namespace

bool CocoaFilePanelPlanMake(uint32_t flags, const char *extension, const char *secondExtension,
                            const WideChar *userPatches, const char *patchName, CocoaFilePanelPlan *plan) {
  *plan = {};
  plan->open = (flags & kDialogBrowseOpen) != 0;
  // A missing first extension becomes an empty string, so a null here can only mean that memory
  // ran out. The second keeps its null, hence the look at the argument below.
  plan->types[0] = Type(extension ? extension : "");
  plan->types[1] = Type(secondExtension);
  bool made = plan->types[0] && (plan->types[1] || !secondExtension);
  if (flags & kDialogBrowseInUserPatches) {
    if (userPatches) {
      plan->folder = WideStringToNarrow(userPatches, -1);
      made = made && plan->folder;
    }
    if (!plan->open && patchName) {
      plan->name = strdup(patchName);
      made = made && plan->name;
    }
  }
  if (!made) CocoaFilePanelPlanFree(plan);
  return made;
}

void CocoaFilePanelPlanFree(CocoaFilePanelPlan *plan) {
  free(plan->types[0]);
  free(plan->types[1]);
  free(plan->folder);
  free(plan->name);
  *plan = {};
}

void CocoaFileChosen(const CocoaFileRequest *request, CocoaPanelAnswer answer) {
  if (!answer.ok) return;
  if (!answer.isFile || !answer.path) {
    DialogShowError(request->ui, "This file could not be accessed. Try selecting a file on a local drive.");
    return;
  }
  WideChar *path = WideStringFromBytes(answer.path, -1);
  if (!path) return;
  // Saving never truncates: the caller replaces the file through a temporary file of its own.
  FileHandle file = (request->flags & kDialogBrowseOpen) ? FileOpenRead(path) : FileOpenAppend(path);
  // The callback gets the result of the open as it is, failed or not. The path is freed right
  // after, so a callback that needs it longer must copy it.
  request->callback(request->ui, request->user, file, path);
  free(path);
  CocoaHoverReset(request->ui);
}

void CocoaFolderChosen(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user, CocoaPanelAnswer answer) {
  if (!answer.ok) return;
  if (!answer.isFile || !answer.path) {
    DialogShowError(ui, "This folder could not be accessed. Try selecting a folder on a local drive.");
    return;
  }
  WideChar *path = WideStringFromBytes(answer.path, -1);
  if (!path) return;
  callback(path, CocoaMenuContext(ui, nullptr, 0, user));
  free(path);
  CocoaHoverReset(ui);
}

void CocoaPromptAnswered(MyPlugin *ui, DialogTextPromptCallback callback, void *user, bool confirmed,
                         const char *text) {
  if (!confirmed) return;
  callback(text ? text : "", CocoaMenuContext(ui, nullptr, 0, user));
  CocoaHoverReset(ui);
}

// Unlike the prompt, both answers are reported, so the asker learns of a No.
void CocoaQuestionAnswered(MyPlugin *ui, DialogQuestionCallback callback, void *user, bool first) {
  callback(ui, first, user);
}

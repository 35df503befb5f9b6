// The platform interface's dialogs, menus and links on Linux, over the layer's zenity dialogs
// (zenity_dialogs.h) and pop-up menus (x11_menu.h).
#include <cstdlib>

#include "host/platform.h"
#include "platform/linux/x11_window.h"
#include "platform/linux/zenity_dialogs.h"
#include "ui/menu_item.h"

void DialogShowError(MyPlugin *, const char *message) { LinuxDialogShowError(message); }

bool DialogShowQuestion(MyPlugin *, const WideChar *question) { return LinuxDialogShowQuestion(question); }

bool DialogShowQuestionFromWorkerThread(MyPlugin *ui, const WideChar *question) {
  return LinuxDialogShowQuestionFromWorker(ui, question);
}

// The question is answered before this returns, so the callback runs inside the call and `user`
// must be ready by then. It is called for a no as well as a yes.
void DialogShowQuestionWithCallback(MyPlugin *ui, const WideChar *question, DialogQuestionCallback callback,
                                    void *user) {
  bool yes = LinuxDialogShowQuestion(question);
  callback(ui, yes, user);
}

// The unnamed string and element are ignored, so nothing a caller passes in them has an effect
// here.
void DialogShowTextPrompt(MyPlugin *ui, const char *message, const char *, DialogTextPromptCallback callback,
                          void *user, UIElement *) {
  LinuxDialogShowTextPrompt(ui, message, callback, user);
}

void DialogBrowseFile2(MyPlugin *ui, const char *extension, const char *secondExtension, const char *description,
                       uint32_t flags, DialogBrowseFileCallback callback, void *user) {
  LinuxDialogBrowseFile(ui, extension, secondExtension, description, flags, callback, user);
}

void DialogBrowseFolder(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user) {
  LinuxDialogBrowseFolder(ui, callback, user);
}

void PlatformMenuShow2(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback,
                       void *user, bool useTags, bool resetPointer) {
  // Without a window no menu opens and the callback is not called. The items' owned labels are
  // freed here instead, and each pointer is set to null so that the caller's array holds no freed
  // memory.
  if (!ui->window) {
    for (size_t i = 0; i < count; i++) {
      free(items[i].ownedLabel);
      items[i].ownedLabel = nullptr;
    }
    return;
  }
  X11MenuShow(ui->window, anchor, items, count, callback, user, useTags, resetPointer);
}

void ShowPatchMenuWithData(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, PatchMenuCallback callback,
                           void *data) {
  // With no window this does nothing, so a caller cannot count on the callback to finish its work.
  if (ui->window) X11PatchMenuShow(ui->window, anchor, items, count, callback, data);
}

void PlatformOpenURL(const WideChar *address) { LinuxOpenURL(address); }

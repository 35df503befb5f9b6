// The platform of tamsine-dev, which has no window: messages go to standard error as one line,
// questions are answered "No", and prompts, choosers and menus are cancelled; except while
// `tamsine-dev paint` runs, which answers them from its event file and prints each on standard
// output (tools/dev/scripted_answers.h). Callbacks run before the asking call returns.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/platform.h"
#include "runtime/file.h"
#include "tools/dev/scripted_answers.h"

namespace {

// The known fields are set before MenuContextInit, which receives the context with them in place.
// The user pointer passes through untouched.
MenuContext Context(MyPlugin *ui, UIElement *element, int32_t chosen, void *user) {
  MenuContext context = {};
  context.ui = ui;
  context.element = element;
  context.chosen = chosen;
  context.user = user;
  MenuContextInit(ui, &context);
  return context;
}

// Frees only ownedLabel, not label, which the item merely refers to. Clearing the pointer makes a
// second pass over the same items harmless.
void FreeOwnedLabels(MenuItem *items, size_t count) {
  for (size_t i = 0; i < count; i++) {
    free(items[i].ownedLabel);
    items[i].ownedLabel = nullptr;
  }
}

}  // namespace

// A message is the one line a failing subcommand reports: its line breaks become spaces.
void DialogShowError(MyPlugin *, const char *message) {
  if (DevAnswersOn()) return DevAnswersError(message);
  fprintf(stderr, "tamsine-dev: ");
  for (const char *p = message; *p; p++) {
    // Dropping '\r' keeps a Windows line break from becoming two characters: "a\r\nb" prints as "a
    // b".
    if (*p != '\r') fputc(*p == '\n' ? ' ' : *p, stderr);
  }
  fputc('\n', stderr);
}
bool DialogShowQuestion(MyPlugin *, const WideChar *question) {
  return DevAnswersOn() && DevAnswersQuestion(question);
}
bool DialogShowQuestionFromWorkerThread(MyPlugin *, const WideChar *question) {
  // The answer is produced on the calling thread, with no hand-over to another one.
  return DevAnswersOn() && DevAnswersQuestion(question);
}
void DialogShowQuestionWithCallback(MyPlugin *ui, const WideChar *question, DialogQuestionCallback callback,
                                    void *user) {
  // The callback runs for "No" as well, unlike the prompts and choosers below, which skip it when
  // cancelled.
  callback(ui, DevAnswersOn() && DevAnswersQuestion(question), user);
}
void DialogShowTextPrompt(MyPlugin *ui, const char *message, const char *, DialogTextPromptCallback callback,
                          void *user, UIElement *) {
  std::string text;
  // The text lives in a local string, so the callback must copy whatever it wants to keep.
  if (DevAnswersOn() && DevAnswersPrompt(message, &text)) callback(text.c_str(), Context(ui, nullptr, 0, user));
}
void DialogBrowseFile2(MyPlugin *ui, const char *, const char *, const char *, uint32_t flags,
                       DialogBrowseFileCallback callback, void *user) {
  std::string path;
  if (!DevAnswersOn() || !DevAnswersChoose(&path)) return;
  WideChar *widePath = WideStringFromBytes(path.c_str(), -1);
  // A path that cannot be converted ends like a cancelled chooser, with no callback.
  if (!widePath) return;
  // The open flag selects reading; without it the file is opened for appending. The handle passes
  // to the callback and is not closed here.
  FileHandle file = (flags & kDialogBrowseOpen) ? FileOpenRead(widePath) : FileOpenAppend(widePath);
  callback(ui, user, file, widePath);
  // The path is released as soon as the callback returns, so the callback must not keep the
  // pointer.
  free(widePath);
}
void DialogBrowseFolder(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user) {
  std::string path;
  if (!DevAnswersOn() || !DevAnswersChoose(&path)) return;
  WideChar *widePath = WideStringFromBytes(path.c_str(), -1);
  if (!widePath) return;
  callback(widePath, Context(ui, nullptr, 0, user));
  free(widePath);
}
void PlatformMenuShow2(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback,
                       void *user, bool useTags, bool) {
  int index = DevAnswersOn() ? DevAnswersMenuShown(items, count) : -1;
  // Index 2 with tag 7 yields 7 when useTags is set and 2 otherwise. The callback is decided by
  // index, not by this value, so a tag of -1 still counts as a choice.
  int32_t chosen = index >= 0 ? (useTags ? items[index].tag : index) : -1;
  // Labels are freed before the callback, which gets only a number, and also when nothing was
  // chosen.
  FreeOwnedLabels(items, count);
  if (index >= 0) callback(Context(ui, anchor, chosen, user));
}
void ShowPatchMenuWithData(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count,
                           PatchMenuCallback callback, void *data) {
  int index = DevAnswersOn() ? DevAnswersMenuShown(items, count) : -1;
  // Choosing an entry that opens a submenu runs no callback.
  if (index >= 0 && !items[index].submenu) {
    callback(items[index].label ? items[index].label : items[index].ownedLabel, Context(ui, anchor, items[index].tag, data));
  }
  // This must follow the callback, unlike in PlatformMenuShow2, because the text passed to it may
  // be the item's ownedLabel.
  FreeOwnedLabels(items, count);
}
// With no window there is nothing to draw, resize or show, so these calls do nothing.
void PlatformGraphicsInitialiseInstance(MyPlugin *) {}
void PlatformGraphicsDestroyInstance(MyPlugin *) {}
void PlatformGraphicsSetInstanceVisible(MyPlugin *, bool) {}
void ScaleAndSkinChanged(MyPlugin *) {}
void RefreshChanged(MyPlugin *) {}
bool PlatformIsFocusRingVisible(MyPlugin *) { return false; }
void PlatformCursorSet(MyPlugin *, int) {}
void PlatformMoveMouseRelative(MyPlugin *, int, int) {}
int PlatformCalculateMaximumScale(MyPlugin *) { return 201; }
void PlatformOpenURL(const WideChar *) {}
void PlatformSettingsMenuItems(MenuContext *) {}
// Weak, so that the resource pack linked into the program takes their place.
__attribute__((weak)) void ResPackLoad() {}
__attribute__((weak)) void ResPackUnload() {}
// When no pack is linked in, every offset gives null.
__attribute__((weak)) const uint8_t *ResPack(uint64_t) { return nullptr; }
void StandaloneHostInitialise(MyPlugin *) {}
void StandaloneHostMessageLoop(MyPlugin *) {}
void SetPluginWindowParent(MyPlugin *, void *) {}
void ClosePluginWindow(MyPlugin *) {}
void *PlatformGetEditorHandle(MyPlugin *) { return nullptr; }
void WarpCursor(MyPlugin *, int, int) {}

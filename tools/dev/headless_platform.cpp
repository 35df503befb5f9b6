// The platform of tamsine-dev, which has no window: messages go to standard error as one line,
// questions are answered "No", and prompts, choosers and menus are cancelled.
#include <cstdio>

#include "host/platform.h"

// A message is the one line a failing subcommand reports: its line breaks become spaces.
void DialogShowError(MyPlugin *, const char *message) {
  fprintf(stderr, "tamsine-dev: ");
  for (const char *p = message; *p; p++) {
    if (*p != '\r') fputc(*p == '\n' ? ' ' : *p, stderr);
  }
  fputc('\n', stderr);
}
bool DialogShowQuestion(MyPlugin *, const WideChar *) { return false; }
bool DialogShowQuestionFromWorkerThread(MyPlugin *, const WideChar *) { return false; }
void DialogShowQuestionWithCallback(MyPlugin *ui, const WideChar *, DialogQuestionCallback callback, void *user) {
  callback(ui, false, user);
}
void DialogShowTextPrompt(MyPlugin *, const char *, const char *, DialogTextPromptCallback, void *, UIElement *) {}
void DialogBrowseFile2(MyPlugin *, const char *, const char *, const char *, uint32_t, DialogBrowseFileCallback,
                       void *) {}
void DialogBrowseFolder(MyPlugin *, DialogBrowseFolderCallback, void *) {}
void PlatformMenuShow2(MyPlugin *, UIElement *, MenuItem *, size_t, MenuCallback, void *, bool, bool) {}
void ShowPatchMenuWithData(MyPlugin *, UIElement *, MenuItem *, size_t, PatchMenuCallback, void *) {}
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
// Weak, so that the resource pack linked into the program takes their place.
__attribute__((weak)) void ResPackLoad() {}
__attribute__((weak)) void ResPackUnload() {}
__attribute__((weak)) const uint8_t *ResPack(uint64_t) { return nullptr; }
void StandaloneHostInitialise(MyPlugin *) {}
void StandaloneHostMessageLoop(MyPlugin *) {}
void SetPluginWindowParent(MyPlugin *, void *) {}
void ClosePluginWindow(MyPlugin *) {}
void *PlatformGetEditorHandle(MyPlugin *) { return nullptr; }
void WarpCursor(MyPlugin *, int, int) {}

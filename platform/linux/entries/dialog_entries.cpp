// The dialogs and pop-up menus on Linux, until their windows exist: an error goes to the standard
// error stream, a question is answered "No", a text prompt is left unconfirmed and a menu is closed
// without a choice.
#include <stdio.h>
#include <stdlib.h>

#include "host/platform.h"
#include "ui/menu_item.h"

void DialogShowError(MyPlugin *, const char *message) {
  fputs("Tamsine: ", stderr);
  for (const char *p = message; *p; p++) {
    if (*p != '\r') fputc(*p == '\n' ? ' ' : *p, stderr);
  }
  fputc('\n', stderr);
}

bool DialogShowQuestion(MyPlugin *, const WideChar *) { return false; }

void DialogShowTextPrompt(MyPlugin *, const char *, const char *, DialogTextPromptCallback, void *, UIElement *) {}

void PlatformMenuShow2(MyPlugin *, UIElement *, MenuItem *items, size_t count, MenuCallback, void *, bool, bool) {
  for (size_t i = 0; i < count; i++) {
    free(items[i].ownedLabel);
    items[i].ownedLabel = nullptr;
  }
}

// stand-in until its module lands: the chooser is closed without a choice.
void DialogBrowseFile2(MyPlugin *, const char *, const char *, const char *, uint32_t, DialogBrowseFileCallback, void *) {}

// stand-in until its module lands: the chooser is closed without a choice.
void DialogBrowseFolder(MyPlugin *, DialogBrowseFolderCallback, void *) {}

// stand-in until its module lands: the menu is closed without a choice.
void ShowPatchMenuWithData(MyPlugin *, UIElement *, MenuItem *items, size_t count, PatchMenuCallback, void *) {
  for (size_t i = 0; i < count; i++) {
    free(items[i].ownedLabel);
    items[i].ownedLabel = nullptr;
  }
}

// stand-in until its module lands: nothing is opened.
void PlatformOpenURL(const WideChar *) {}

// Dialogs built in memory: an extended dialog template followed by its extended item templates, the
// layout that the Windows dialog manager reads, with a table of click handlers by control identifier.
// Only bytes are written here, so the layout is checked on the build machine as well.
//
// All sizes are dialog units. Text is UTF-16. The buffer is fixed; a template that would outgrow it
// is marked `overflowed` and must not be shown (the installer then treats the dialog as not created).
#pragma once

#include <cstddef>
#include <cstdint>

typedef intptr_t (*DialogCommandHandler)(void *window);

struct DialogCommand {
  uint32_t identifier;
  DialogCommandHandler handler;
};

constexpr size_t kDialogTemplateCapacity = 16384;
constexpr int kDialogCommandCapacity = 100;

struct DialogTemplate {
  alignas(4) uint8_t bytes[kDialogTemplateCapacity];
  size_t length;
  uint16_t itemCount;
  bool overflowed;
  DialogCommand commands[kDialogCommandCapacity];
  int commandCount;
};

struct DialogRect {
  int16_t left, right, top, bottom;
};

// The window style of every dialog: popup, caption, system menu, font set, modal frame.
constexpr uint32_t kDialogStyle = 0x80000000u | 0x00C00000u | 0x00080000u | 0x40u | 0x80u;

// Starts a template (emptying the command table): header, title and the 9-point "MS SHELL DLG" font.
void DialogTemplateBegin(DialogTemplate *t, const char16_t *title, int16_t width, int16_t height);

// Appends one control. `className` "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR" and "COMBOBOX"
// are written as their ordinals, any other as its name; `text` may be null.
void DialogTemplateAddControl(DialogTemplate *t, uint32_t extendedStyle, uint32_t style, DialogRect rect,
                              uint32_t identifier, const char *className, const char16_t *text);

// Adds a click handler; false when the table is full.
bool DialogCommandAdd(DialogTemplate *t, uint32_t identifier, DialogCommandHandler handler);

// The handler for a control, or null.
DialogCommandHandler DialogCommandFind(const DialogTemplate *t, uint32_t identifier);

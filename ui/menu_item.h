// The platform-neutral menu: rows handed to the platform's menu functions, and the context that menu
// bodies, menu callbacks and dialog callbacks receive by value.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"

struct MyPlugin;
struct UIElement;
struct EditorState;
struct SynthInstance;

struct MenuItem {
  const WideChar *label;  // may be null: the owned copy is shown then
  WideChar *ownedLabel;   // freed by the platform once the menu is done
  uint8_t submenu;
  uint8_t separator;
  uint8_t columnBreak;  // a new column starts before this item
  uint8_t disabled;
  uint8_t checked;
  uint8_t backArrow;  // only the "Back" item of a patch folder shown as a menu of its own
  void *submenuData;
  int32_t tag;
  int32_t columnWidth;  // kept by the Linux menu layer
};

struct MenuContext {
  MyPlugin *ui;
  UIElement *element;  // null where there is no element
  int32_t chosen;      // index or tag of the chosen item; -1 while a menu body builds its items
  EditorState *editor;
  SynthInstance *synth;
  void *user;  // while building: the growing item list; in callbacks: the caller's value
};

// Fills the editor and synthesizer fields of a context; platforms call it before every menu or dialog
// callback. Defined by the editor frame.
void MenuContextInit(MyPlugin *ui, MenuContext *context);

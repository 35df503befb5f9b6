// The Cocoa menus' decisions in plain C++: the rows a native menu is built from, the choice recorded
// while it is open, the patch menu's folders filled when first opened, and what happens after it closed.
// The Objective-C++ side makes one native item per row and reports which row was chosen.
//
// A menu callback may open another menu. The show functions take the recorded choice out of the window
// before calling back, so the inner menu starts with nothing chosen and each title is freed once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/platform.h"
#include "runtime/wide_string.h"
#include "ui/menu_item.h"

struct MyPlugin;
struct UIElement;
struct PlatformWindow;

struct CocoaMenuRow {
  char *title;            // UTF-8 to show, "(invalid)" when the label is not valid UTF-8; null for separators
  const WideChar *label;  // the item's own label, which a choice reports
  int64_t tag;            // the item's tag, or its index in the array without tags
  uint8_t separator;
  uint8_t checked;
  uint8_t enabled;
  uint8_t submenu;
  void *submenuData;
};

struct CocoaMenuRows {
  CocoaMenuRow *rows;
  size_t count;
};

// False when memory runs out (nothing is kept then).
bool CocoaMenuRowsBuild(const MenuItem *items, size_t count, bool useTags, CocoaMenuRows *rows);
void CocoaMenuRowsFree(CocoaMenuRows *rows);

struct CocoaMenuChoice {
  uint8_t made;
  WideChar *title;  // owned
  int64_t tag;
  void *data;  // the folder data of the menu that held the row, null at the top level
};

// Records a choice of `row`, from the menu of folder `data`. Rows with a submenu, separators and
// disabled rows are not choices. A later choice replaces an earlier one.
void CocoaMenuRecord(CocoaMenuChoice *choice, const CocoaMenuRow *row, void *data);
// Moves the choice out, leaving `choice` empty.
CocoaMenuChoice CocoaMenuTake(CocoaMenuChoice *choice);

// A patch menu folder of one showing: its rows come from the editor's patch menu the first time it
// opens, and stay until the menu closes.
struct CocoaSubmenu {
  MyPlugin *ui;
  void *data;
  uint8_t filled;
  CocoaMenuRows rows;
};

// True when it filled the folder now, false when it was filled already (or nothing could be had).
bool CocoaSubmenuFill(CocoaSubmenu *submenu);
void CocoaSubmenuFree(CocoaSubmenu *submenu);

// One menu being shown: its rows, where it opens, and the patch menu folders made for it. The native
// side builds a menu of the rows, runs it until it closes and records the chosen row into the
// window's choice with CocoaMenuRecord.
struct CocoaMenuShowing {
  MyPlugin *ui;
  PlatformWindow *window;
  CocoaMenuRows rows;
  double x;  // where it opens in the view, in points (origin bottom left)
  double y;
  CocoaSubmenu **submenus;  // kept until the menu closes
  size_t submenuCount;
  size_t submenuCapacity;
};

// Runs the native menu of `showing`; returns when it has closed. Set by the Objective-C++ side.
typedef void (*CocoaMenuPopUp)(CocoaMenuShowing *showing);
extern CocoaMenuPopUp cocoaMenuPopUp;

// A folder of `showing` for a row with a submenu; it stays until the showing ends. Null when memory
// runs out.
CocoaSubmenu *CocoaMenuShowingFolder(CocoaMenuShowing *showing, void *data);

// PlatformMenuShow2 and ShowPatchMenuWithData: show the menu, take the choice out of the window, call
// back with it. A callback may show another menu, which starts with nothing chosen.
void CocoaMenuShow(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback, void *user,
                   bool useTags);
void CocoaPatchMenuShow(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, PatchMenuCallback callback,
                        void *data);

// After PlatformMenuShow2's menu closed: calls back with the choice, if one was made, then frees the
// items' owned labels.
void CocoaMenuFinish(MyPlugin *ui, UIElement *anchor, CocoaMenuChoice choice, MenuCallback callback, void *user,
                     MenuItem *items, size_t count);
// After the patch menu closed: calls back with the choice's title and, as user pointer, the data of
// its folder (or `data` at the top level). The labels belong to the patch menu.
void CocoaPatchMenuFinish(MyPlugin *ui, UIElement *anchor, CocoaMenuChoice choice, PatchMenuCallback callback,
                          void *data);

// A context for a menu or dialog callback, completed by the editor.
MenuContext CocoaMenuContext(MyPlugin *ui, UIElement *element, int64_t chosen, void *user);

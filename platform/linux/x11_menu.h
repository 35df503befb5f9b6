// The pop-up menus on Linux, drawn by the program, each in an undecorated window of its own under the
// element that opened it: items in columns, placed on the screen that holds the anchor, painted with
// the palette's menu colours, answering the pointer; and the patch menu, whose folders open as menus
// of their own (a "Back" item goes up), since the menus do not cascade.
//
// The show call returns at once; the callback runs when an item is released over it. A press outside,
// Escape, or the editor window losing the focus closes the menu without a choice. One menu is open at a
// time: showing one closes the one before. Main thread only.
//
// Geometry in 100 % design units (pixels = units * UI scale / 100): a margin of 4 above and below, item
// rows 19 high, separators 9, a column as wide as its widest label + 40 (at least 20).
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

#include "editor/menu.h"
#include "host/platform.h"
#include "platform/linux/x11_input.h"
#include "ui/bitmap.h"
#include "ui/menu_item.h"

struct MyPlugin;
struct UIElement;
struct PlatformWindow;

constexpr int32_t kMenuMargin = 4;
constexpr int32_t kMenuItemHeight = 19;
constexpr int32_t kMenuSeparatorHeight = 9;
constexpr int32_t kMenuLabelExtra = 40;
constexpr int32_t kMenuNarrowest = 20;
constexpr int32_t kPatchMenuBackTag = 8;
constexpr uintptr_t kPatchMenuLastListData = 16;  // data up to this is a factory category or the recent list

// The open menu of a window.
struct X11Menu {
  uint8_t open;
  MenuItem *items;  // the menu's own copy; owned labels are freed when it closes
  size_t count;
  int32_t width, height;  // units
  int32_t hotIndex;       // -1 until an item was highlighted
  uint8_t hotValid;       // the pointer was over an enabled item at the last paint
  uint8_t armed;          // a button went down in the menu and has not come up
  int32_t pointerX, pointerY;  // pixels in the menu window; (-1, -1) none
  uint8_t useTags;
  MenuCallback callback;
  MyPlugin *ui;
  UIElement *anchor;
  void *user;
  Window window;
  XImage *image;
  uint32_t *pixels;
  uint32_t pixelWidth, pixelHeight;
  // The chosen item while its callback runs, with a label of its own (closing freed the menu's).
  MenuItem chosen;
};

// The patch menu's navigation: the top level as it was given (its owned labels taken over, the others
// copied), so that "Back" can show it again after the caller freed its items, and the parent folders
// made for "Back".
struct X11PatchMenu {
  MenuItem *top;
  size_t topCount;
  void *data;  // the top level's data: the user patch folder followed by "/*"
  PatchMenuCallback callback;
  UIElement *anchor;
  WideChar **parents;  // folder paths made by going up
  size_t parentCount;
};

// Layout: stores each column's width into its items and gives the menu's size in units.
void X11MenuLayout(MenuItem *items, size_t count, int32_t *width, int32_t *height);

// Where a menu of `width` x `height` pixels asked for at (x, y) goes on the screens: moved up and left
// to end at the edges of the screen that holds (x, y), never above or left of it, then cut to what
// remains. Unchanged when no screen holds the point.
void X11MenuPlace(const X11ScreenRect *screens, size_t screenCount, int32_t *x, int32_t *y, int32_t *width,
                  int32_t *height);

// The hot item under the menu's pointer and the paint into `target` (the menu's size in pixels).
void X11MenuPaintInto(X11Menu *menu, Bitmap *target);

void X11MenuShow(PlatformWindow *window, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback,
                 void *user, bool useTags, bool resetPointer);
void X11MenuPaint(PlatformWindow *window);
// Nothing when no menu is open. Calls nothing.
void X11MenuClose(PlatformWindow *window);
// An event of the menu window: pointer motion, leaving, buttons and exposure. False for other windows.
// A choice marks the editor dirty, so that the frame is painted in full after its callback.
bool X11MenuHandleEvent(PlatformWindow *window, const XEvent *event);

// ShowPatchMenuWithData.
void X11PatchMenuShow(PlatformWindow *window, UIElement *anchor, MenuItem *items, size_t count,
                      PatchMenuCallback callback, void *data);
// One patch folder (or category, or the recent list) as a menu of its own.
void X11PatchMenuShowFolder(PlatformWindow *window, void *data);
void X11PatchMenuFree(X11PatchMenu *patchMenu);

// Where the patch menu's folders come from: PatchMenuBuild (editor/editor.h) in separate-menu mode;
// tests put their own folders here.
typedef void (*X11PatchMenuFolderItems)(MenuItemList *list, MenuContext context, bool topLevel, void *data,
                                        bool separateMenu);
extern X11PatchMenuFolderItems x11PatchMenuFolderItems;

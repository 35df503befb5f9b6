// Immediate-mode menus. A menu body is a function that calls MenuAddItem once per row; it runs twice:
// first to list the rows (the build pass: the context's chosen index is -1 and MenuAddItem appends to
// the list the context carries), then from the platform's callback with the chosen index (the run
// pass), acting on the row whose MenuAddItem answers true. The context's chosen index tells the passes
// apart: negative only while building. Both passes count rows, separators and
// skipped rows alike, so that the chosen index names the row the user saw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/platform.h"
#include "ui/menu_item.h"

// Flags of MenuAddItem.
constexpr uint32_t MENU_CHECKED = 1;
constexpr uint32_t MENU_SEPARATOR = 2;  // the value 2 alone; the label is not used
constexpr uint32_t MENU_DISABLED = 4;
constexpr uint32_t MENU_COLUMN_BREAK = 8;

// The build pass's growing rows, and the caller's value that the run pass gets as the context's user
// value.
struct MenuItemList {
  MenuItem *items;
  size_t count, capacity;
  uint8_t failed;  // a row could not be stored: the menu is not shown
  void *user;
};

typedef void (*MenuBody)(MenuContext context);

// Appends a row as it is; false, with the list unchanged, when memory runs out.
bool MenuItemListAppend(MenuItemList *list, const MenuItem &item);

// Adds a row (build pass; "&" is dropped from the shown label) or counts it (run pass). True only in
// the run pass, for the chosen row when it is not disabled. A row with neither a label nor the
// separator flag is skipped by both passes.
bool MenuAddItem(MenuContext *context, const WideChar *label, uint32_t flags);
// The caller's value in either pass.
void *MenuUser(const MenuContext &context);

// Builds the rows of `body`, drops a trailing separator and shows them with PlatformMenuShow2 below
// `anchor` (or at the pointer), no tags, the pointer reset; `callback` gets `user`. Nothing is shown
// when the rows could not be stored or there are none.
void EditorMenuShow(MyPlugin *ui, UIElement *anchor, MenuBody body, MenuCallback callback, void *user);
// The run pass of `body` for a callback's context.
void EditorMenuRun(MenuContext context, MenuBody body);

// True when `element` is still one of the editor's live elements (compared by address, never read).
bool EditorHoldsElement(EditorState *editor, const UIElement *element);

// The parameter context menu: shown by the frame for a right click on a parameter's element.
void EditorShowContextMenu(MyPlugin *ui, int32_t parameter);
// Its body: the typed-value prompt where the kind has one, the kind's own rows, then (when `full`)
// "Reset", "Copy" and "Paste".
void ParameterContextMenu(MenuContext *context, int32_t parameter, bool full);

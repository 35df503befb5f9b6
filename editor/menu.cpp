// The two passes of immediate-mode menus, and showing and running them (editor/menu.h).
#include "editor/menu.h"

#include <cstdint>
#include <cstdlib>

#include "instance/plugin.h"
#include "runtime/wide_string.h"
#include "ui/editor_state.h"

namespace {

bool ListHolds(const UIElementList *list, const UIElement *element) {
  if (!list) return false;
  for (uint64_t i = 0; i < list->count; i++) {
    const UIElement *item = list->items[i];
    if (!item) continue;
    if (item == element || ListHolds(item->children, element)) return true;
  }
  return false;
}

// The label without its "&" marks, as an owned copy; null without memory.
WideChar *CopyWithoutAmpersands(const WideChar *label) {
  size_t length = WideStringLength(label);
  WideChar *copy = (WideChar *)malloc((length + 1) * sizeof(WideChar));
  if (!copy) return nullptr;
  size_t out = 0;
  for (size_t i = 0; i < length; i++) {
    if (label[i] != '&') copy[out++] = label[i];
  }
  copy[out] = 0;
  return copy;
}

bool BuildPass(MenuContext *context, const WideChar *label, uint32_t flags) {
  MenuItemList *list = (MenuItemList *)context->user;
  MenuItem item = {};
  if (flags == MENU_SEPARATOR) {
    if (list->count && list->items[list->count - 1].separator) return false;
    item.separator = 1;
  } else {
    if (!label) return false;
    item.ownedLabel = CopyWithoutAmpersands(label);
    if (!item.ownedLabel) {
      list->failed = 1;
      return false;
    }
    item.columnBreak = (flags & MENU_COLUMN_BREAK) != 0;
    item.disabled = (flags & MENU_DISABLED) != 0;
    item.checked = (flags & MENU_CHECKED) != 0;
  }
  if (!MenuItemListAppend(list, item)) {
    free(item.ownedLabel);
    list->failed = 1;
  }
  return false;
}

// Counts one position of the run pass; true at the chosen one. Past it the count jumps to the top
// instead of going negative, which would make the rest of the body look like a build pass.
bool TakePosition(MenuContext *context) {
  if (context->chosen == 0) {
    context->chosen = INT32_MAX;
    return true;
  }
  context->chosen--;
  return false;
}

bool RunPass(MenuContext *context, const WideChar *label, uint32_t flags) {
  EditorState *editor = context->editor;
  if (flags == MENU_SEPARATOR) {
    // A run of separators is one row, as the build pass lists it.
    if (!editor->menuSeparator) TakePosition(context);
    editor->menuSeparator = 1;
    return false;
  }
  if (!label) return false;
  editor->menuSeparator = 0;
  return TakePosition(context) && !(flags & MENU_DISABLED);
}

}  // namespace

bool MenuItemListAppend(MenuItemList *list, const MenuItem &item) {
  if (list->count == list->capacity) {
    size_t capacity = list->capacity ? list->capacity * 2 : 16;
    void *grown = realloc(list->items, capacity * sizeof(MenuItem));
    if (!grown) return false;
    list->items = (MenuItem *)grown;
    list->capacity = capacity;
  }
  list->items[list->count++] = item;
  return true;
}

bool MenuAddItem(MenuContext *context, const WideChar *label, uint32_t flags) {
  if (context->chosen < 0) return context->user ? BuildPass(context, label, flags) : false;
  if (!context->editor) return false;
  return RunPass(context, label, flags);
}

void *MenuUser(const MenuContext &context) {
  if (context.chosen < 0) return context.user ? ((MenuItemList *)context.user)->user : nullptr;
  return context.user;
}

void MenuContextInit(MyPlugin *ui, MenuContext *context) {
  if (!ui) return;
  context->editor = &ui->editor;
  context->synth = &ui->synth;
  // An element that went away while the menu or dialog was open is not handed on.
  if (context->element && !EditorHoldsElement(&ui->editor, context->element)) context->element = nullptr;
}

bool EditorHoldsElement(EditorState *editor, const UIElement *element) {
  return element && ListHolds(&editor->rootList, element);
}

void EditorMenuShow(MyPlugin *ui, UIElement *anchor, MenuBody body, MenuCallback callback, void *user) {
  MenuItemList list = {};
  list.user = user;
  MenuContext context = {};
  context.ui = ui;
  context.element = anchor;
  context.chosen = -1;
  context.editor = &ui->editor;
  context.synth = &ui->synth;
  context.user = &list;
  ui->editor.menuSeparator = 0;
  body(context);
  if (list.count && list.items[list.count - 1].separator) list.count--;
  if (list.failed || list.count == 0) {
    for (size_t i = 0; i < list.count; i++) free(list.items[i].ownedLabel);
  } else {
    // The platform frees the owned labels.
    PlatformMenuShow2(ui, anchor, list.items, list.count, callback, user, false, true);
  }
  free(list.items);
}

void EditorMenuRun(MenuContext context, MenuBody body) {
  if (!context.editor || context.chosen < 0) return;
  context.editor->menuSeparator = 0;
  body(context);
}

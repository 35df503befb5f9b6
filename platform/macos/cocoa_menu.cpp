/*
 * Takes a menu from the caller's items to the callback. The items become rows, the native pop-up
 * runs over them and records a choice in the window, then the rows and folders are freed, the
 * choice is moved out and the callback is made. Rows borrow their labels from the items, whereas a
 * recorded choice owns a copy of its title. The labels must therefore outlive the showing, while
 * the choice can be used after it.
 */
#include "platform/macos/cocoa_menu.h"

#include <cstdlib>
#include <cstring>

#include "platform/macos/cocoa_editor.h"
#include "platform/macos/cocoa_window.h"

bool CocoaMenuRowsBuild(const MenuItem *items, size_t count, bool useTags, CocoaMenuRows *rows) {
  *rows = {};
  // An empty menu is a success with no rows; calloc for zero rows may return null and would pass
  // for a failure.
  if (count == 0) return true;
  rows->rows = static_cast<CocoaMenuRow *>(calloc(count, sizeof(CocoaMenuRow)));
  if (!rows->rows) return false;
  // Set before the loop so that a failure midway frees the titles made so far; the rows not
  // reached still hold null from calloc.
  rows->count = count;
  for (size_t i = 0; i < count; i++) {
    const MenuItem &item = items[i];
    CocoaMenuRow &row = rows->rows[i];
    row.separator = item.separator;
    // Separators take an index too: in item, separator, item the last one gets 2.
    row.tag = useTags ? item.tag : static_cast<int64_t>(i);
    if (item.separator) continue;
    row.label = item.label ? item.label : item.ownedLabel;
    char *title = WideStringToNarrow(row.label, -1);
    if (title && !CocoaIsValidUTF8(title)) {
      free(title);
      title = strdup("(invalid)");
    }
    if (!title) {
      CocoaMenuRowsFree(rows);
      return false;
    }
    row.title = title;
    row.checked = item.checked;
    row.enabled = !item.disabled;
    row.submenu = item.submenu;
    row.submenuData = item.submenuData;
  }
  return true;
}

void CocoaMenuRowsFree(CocoaMenuRows *rows) {
  for (size_t i = 0; i < rows->count; i++) free(rows->rows[i].title);
  free(rows->rows);
  *rows = {};
}

void CocoaMenuRecord(CocoaMenuChoice *choice, const CocoaMenuRow *row, void *data) {
  if (row->submenu || row->separator || !row->enabled) return;
  size_t length = row->label ? WideStringLength(row->label) : 0;
  // The copy is made before the old title is freed, so running out of memory keeps the earlier
  // choice. The extra cell holds the end mark: a label of 4 cells takes 5.
  WideChar *title = static_cast<WideChar *>(malloc((length + 1) * sizeof(WideChar)));
  if (!title) return;
  title[0] = 0;
  if (row->label) WideStringCopy(title, row->label);
  free(choice->title);
  *choice = {1, title, row->tag, data};
}

CocoaMenuChoice CocoaMenuTake(CocoaMenuChoice *choice) {
  CocoaMenuChoice taken = *choice;
  *choice = {};
  return taken;
}

bool CocoaSubmenuFill(CocoaSubmenu *submenu) {
  if (submenu->filled || !cocoaEditor.patchMenuUpdate) return false;
  // Marked before asking, so a folder that yields nothing is not asked for again during this
  // showing.
  submenu->filled = 1;
  MenuContext context = CocoaMenuContext(submenu->ui, nullptr, 0, nullptr);
  size_t count = 0;
  MenuItem *items = cocoaEditor.patchMenuUpdate(&context, false, submenu->data, false, &count);
  bool built = items && CocoaMenuRowsBuild(items, count, true, &submenu->rows);
  // Only the array is freed: the rows still point at the labels, which belong to the patch menu.
  free(items);
  return built;
}

void CocoaSubmenuFree(CocoaSubmenu *submenu) { CocoaMenuRowsFree(&submenu->rows); }

MenuContext CocoaMenuContext(MyPlugin *ui, UIElement *element, int64_t chosen, void *user) {
  MenuContext context = {};
  context.ui = ui;
  context.element = element;
  context.chosen = static_cast<int32_t>(chosen);
  context.user = user;
  if (cocoaEditor.menuContextInit) cocoaEditor.menuContextInit(ui, &context);
  return context;
}

void CocoaMenuFinish(MyPlugin *ui, UIElement *anchor, CocoaMenuChoice choice, MenuCallback callback, void *user,
                     MenuItem *items, size_t count) {
  if (choice.made) {
    callback(CocoaMenuContext(ui, anchor, choice.tag, user));
    CocoaHoverReset(ui);
  }
  free(choice.title);
  // Owned labels can go only now, as the rows pointed at them while the menu was open. This runs
  // without a choice as well, so a dismissed menu frees them too.
  for (size_t i = 0; i < count; i++) {
    free(items[i].ownedLabel);
    items[i].ownedLabel = nullptr;
  }
}

void CocoaPatchMenuFinish(MyPlugin *ui, UIElement *anchor, CocoaMenuChoice choice, PatchMenuCallback callback,
                          void *data) {
  if (choice.made) {
    callback(choice.title, CocoaMenuContext(ui, anchor, choice.tag, choice.data ? choice.data : data));
    CocoaHoverReset(ui);
  }
  free(choice.title);
}

CocoaMenuPopUp cocoaMenuPopUp;

CocoaSubmenu *CocoaMenuShowingFolder(CocoaMenuShowing *showing, void *data) {
  // The capacity grows 0, 8, 16, 32. The array holds pointers, so growing it moves no folder, and
  // pointers returned earlier stay valid.
  if (showing->submenuCount == showing->submenuCapacity) {
    size_t wanted = showing->submenuCapacity ? showing->submenuCapacity * 2 : 8;
    void *grown = realloc(showing->submenus, wanted * sizeof(CocoaSubmenu *));
    if (!grown) return nullptr;
    showing->submenus = static_cast<CocoaSubmenu **>(grown);
    showing->submenuCapacity = wanted;
  }
  CocoaSubmenu *submenu = static_cast<CocoaSubmenu *>(calloc(1, sizeof(CocoaSubmenu)));
  if (!submenu) return nullptr;
  *submenu = {showing->ui, data, 0, {}};
  showing->submenus[showing->submenuCount++] = submenu;
  return submenu;
}

namespace {

// Shows the menu and returns its choice, taken out of the window; an empty choice when nothing could
// be shown.
CocoaMenuChoice PopUp(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, bool useTags) {
  PlatformWindow *window = CocoaWindowOf(ui);
  CocoaMenuShowing showing = {};
  if (!window || !cocoaMenuPopUp || !CocoaMenuRowsBuild(items, count, useTags, &showing.rows)) return {};
  showing.ui = ui;
  showing.window = window;
  CocoaPoint at = CocoaMenuLocation(ui, window, anchor);
  showing.x = at.x;
  showing.y = at.y;
  // Drops a choice left over from before, which a menu closed without choosing would otherwise
  // report.
  free(CocoaMenuTake(&window->chosen).title);
  cocoaMenuPopUp(&showing);
  for (size_t i = 0; i < showing.submenuCount; i++) {
    CocoaSubmenuFree(showing.submenus[i]);
    free(showing.submenus[i]);
  }
  free(showing.submenus);
  CocoaMenuRowsFree(&showing.rows);
  return CocoaMenuTake(&window->chosen);
}

}  // namespace

void CocoaMenuShow(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback, void *user,
                   bool useTags) {
  CocoaMenuChoice choice = PopUp(ui, anchor, items, count, useTags);
  CocoaMenuFinish(ui, anchor, choice, callback, user, items, count);
}

void CocoaPatchMenuShow(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, PatchMenuCallback callback,
                        void *data) {
  CocoaMenuChoice choice = PopUp(ui, anchor, items, count, true);
  CocoaPatchMenuFinish(ui, anchor, choice, callback, data);
}

// The patch browser: popup page -8, a sortable table of every factory and user patch (name, bank
// folder, date, stars) over the darkened editor. A click loads a patch, a click on the stars rates it,
// a right click loads it and opens the item menu ("Open containing folder" and the ratings); three
// buttons rescan the files and hide duplicates or name prefixes. The rows are the instance's browser
// list (instance/patch_browser_list.h); a click that reaches no other element closes the page.
//
// The item menu acts on its own copy of the right-clicked entry (its path copied too), so a rescan
// while the menu is open leaves nothing dangling: a rating goes to the entry's content hash.
// UI thread only.
#pragma once

#include "editor/editor.h"

// Rows are 19 units high.
constexpr int32_t kPatchBrowserRowHeight = 19;

void PatchBrowserPageBuild(EditorState *editor);
void PatchBrowserPageDraw(MyPlugin *ui, float *liveParameters, EditorState *editor);

UI_HANDLER(WidgetPatchBrowserListMessage);
UI_HANDLER(WidgetPatchBrowserHeaderMessage);
UI_HANDLER(WidgetPatchBrowserDetailsMessage);
// The scroll query of the list and of its scroll bar: moves the scroll to the current patch once
// after a rebuild, clamps it, and reports view height, content height and the scroll (units).
void PatchBrowserListScrollInfo(UIElement *element, MyPlugin *ui, int32_t query, UIScrollState *out, int32_t message,
                                void *data);

void PatchBrowserRescanPressed(MenuContext context);
void PatchBrowserDuplicatesToggled(MenuContext context);
void PatchBrowserPrefixesToggled(MenuContext context);
void PatchBrowserItemMenuItems(MenuContext context);
void PatchBrowserItemMenuCallback(MenuContext context);

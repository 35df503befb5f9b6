// The patch browser page: its elements, painting, pointer handling, buttons and item menu
// (editor/patch_browser.h).
#include "editor/patch_browser.h"

#include <cstdlib>
#include <cstring>

#include "editor/menu.h"
#include "host/platform.h"
#include "instance/patch.h"
#include "instance/patch_browser_list.h"
#include "instance/patch_name.h"
#include "runtime/factory_files.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Draws and drives a popup table of patches laid over a darkened editor. Opening it resets the
// browser state, rebuilds the list and shows the popup, whose elements then receive paint and
// pointer messages. The list element turns a pointer position plus the scroll into a row and a
// star count, and from these rates, loads or opens the item menu. Painting the list also settles
// the scroll, so that query runs before rows are placed. The hovered row set there is what the
// details bar reads, while the header and toggle buttons change settings and refresh.
constexpr int32_t kRow = kPatchBrowserRowHeight;
constexpr uint32_t kOddRowBand = 0x20FFFFFF;  // white at alpha 0x20, the same in either canvas order
constexpr uint32_t kHeaderLine = 0xFF909090;
constexpr uint32_t kBlack = 0xFF000000;

// Column edges, measured from the element's right edge (units).
constexpr int32_t kFolderFromRight = 532;
// The gaps between these edges are the column widths: 532 - 232 = 300 for the folder and 232 - 72
// = 160 for the date. The painting code repeats 300 and 160 as literals, so an edge cannot move
// alone.
constexpr int32_t kDateFromRight = 232;
constexpr int32_t kStarsFromRight = 72;
constexpr int32_t kStarsEndFromRight = 12;
// Five stars of 12 units exactly fill the 60 units between the two star edges. StarsAt and
// PaintRow both rely on this.
constexpr int32_t kStarWidth = 12;

// The entry the item menu acts on: a copy of the row right-clicked last, with its own path.
PatchEntry menuEntry;

// The page is laid out in the unscaled units of the main page's skin image; UIScaled turns them
// into canvas pixels.
int32_t DesignWidth() { return SkinImageGet(SKIN_PageMain)->width; }
int32_t DesignHeight() { return SkinImageGet(SKIN_PageMain)->height; }

int32_t Right(const UIElement *element) { return element->x + element->width; }

// The rectangle's fields go left, right, top, bottom, not x, y, width, height.
UIRectangle Box(const UIElement *element) {
  return {element->x, element->x + element->width, element->y, element->y + element->height};
}

// The list row under a pointer, or -1.
int64_t RowAt(const PatchBrowserState *browser, const UIElement *element, int32_t y) {
  // With the element at y 73, a scroll of 40 and the pointer at 80, the offset is 47 and the row
  // 47 / 19 = 2. A negative offset has to be refused before the division, which truncates towards
  // zero and would turn -5 into row 0.
  int64_t offset = (int64_t)y + browser->scroll - element->y;
  if (offset < 0) return -1;
  int64_t row = offset / kRow;
  return row < (int64_t)browser->list.count ? row : -1;
}

// The stars a pointer at `x` gives, or 0 outside the stars.
int32_t StarsAt(const UIElement *element, int32_t x) {
  // With the right edge at 800 the stars span 728 to 787; x = 755 gives 27 / 12 + 1 = 3.
  int32_t first = Right(element) - kStarsFromRight;
  if (x < first || x >= Right(element) - kStarsEndFromRight) return 0;
  return (x - first) / kStarWidth + 1;
}

// An entry with a path is a user file; one without is found by its factory index.
void LoadEntry(MyPlugin *ui, const PatchEntry *entry) {
  if (entry->path) {
    // The path is copied: a load shows its errors, and nothing may free it meanwhile.
    WideChar *path = WideStringDuplicate(entry->path, -1);
    // The name is taken from the path only after a successful load, so a failed one leaves the
    // current name alone.
    if (path && PatchLoadFromPath(ui, path, true)) PatchSetNameFromPath(ui, path);
    free(path);
  } else {
    PatchLoadFactory(ui, entry->factoryIndex);
  }
}

// Replaces the menu's entry and owns the duplicated path until the next call. `entry` must not be
// `menuEntry` itself, because the old path is freed before the new one is read. If the duplication
// fails, the path is null and the folder item is disabled.
void SetMenuEntry(const PatchEntry *entry) {
  free(menuEntry.path);
  menuEntry = *entry;
  menuEntry.path = entry->path ? WideStringDuplicate(entry->path, -1) : nullptr;
  // The other strings stay with the master list and are not read by the menu.
  menuEntry.folder = menuEntry.name = menuEntry.infoText = nullptr;
}

void PaintHeader(EditorState *editor, UIElement *element) {
  Bitmap *canvas = &editor->canvas;
  int32_t right = Right(element);
  // The background runs over the full page width, so it also covers the corner above the scroll
  // bar, which the element itself does not reach.
  UIDrawBlockScaled(canvas, element->x, element->y, DesignWidth(), element->height, kBlack);
  // UIDrawBlock works in pixels, hence the explicit scaling; the line is 1 pixel thick at scale
  // 100 and 2 at 200.
  UIDrawBlock(canvas, UIScaled(element->x), UIScaled(element->y), UIScaled(DesignWidth()), uiState.scale / 100,
              kHeaderLine);
  UIRectangle clip = Box(element);
  uint32_t colour = uiState.palette[PAL_TXT_LIST_ITEM];
  struct Title {
    const WideChar *text;
    int32_t x, width;
    uint32_t column;
  };
  const Title titles[] = {
      {U"Patch Name", element->x + 12, right - kFolderFromRight - (element->x + 12), PATCH_BROWSER_COLUMN_NAME},
      {U"Bank Folder", right - kFolderFromRight, 300, PATCH_BROWSER_COLUMN_FOLDER},
      {U"Date Modified", right - kDateFromRight, 160, PATCH_BROWSER_COLUMN_DATE},
      {U"Rating", right - kStarsFromRight, 60, PATCH_BROWSER_COLUMN_RATING},
  };
  for (const Title &title : titles) {
    UIDrawStringWide(canvas, title.text, title.x, element->y, title.width, element->height, colour, UI_ALIGN_CENTRE, 1,
                     &clip);
    if (title.column != patchBrowserSettings.sortColumn) continue;
    // The name's bar is 12 units narrower than its title's box.
    int32_t width = title.column == PATCH_BROWSER_COLUMN_NAME ? right - element->x - 544 : title.width;
    // Marks the sorted column in the header's last two units: for y 50 and height 23 the bar
    // starts at 71. The direction of the sort is not shown.
    UIDrawBlockScaled(canvas, title.x, element->y + element->height - 2, width, 2, uiState.palette[PAL_ACCENT_COLOR]);
  }
}

void PressHeader(UIElement *element, int32_t x) {
  // The edges are tested from left to right, so each test needs only its column's right end. The
  // 12 units beyond the stars count as the name column.
  int32_t right = Right(element);
  uint32_t column = x < right - kFolderFromRight    ? PATCH_BROWSER_COLUMN_NAME
                    : x < right - kDateFromRight    ? PATCH_BROWSER_COLUMN_FOLDER
                    : x < right - kStarsFromRight   ? PATCH_BROWSER_COLUMN_DATE
                    : x < right - kStarsEndFromRight ? PATCH_BROWSER_COLUMN_RATING
                                                     : PATCH_BROWSER_COLUMN_NAME;
  // A second press on the sorted column turns its order round; another column starts unreversed.
  if (column == patchBrowserSettings.sortColumn) {
    patchBrowserSettings.reverse = !patchBrowserSettings.reverse;
  } else {
    patchBrowserSettings.sortColumn = column;
    patchBrowserSettings.reverse = 0;
  }
  // Runs after either branch, so the refresh sees the new column and direction.
  PatchBrowserRefreshAll();
}

// `top` may lie above the element or the row may run past its bottom. The band is cut by hand,
// since its drawing call takes no clip, while the texts are given one.
void PaintRow(EditorState *editor, UIElement *element, const PatchEntry *entry, int64_t row, int32_t top,
              bool current, int32_t shownStars) {
  Bitmap *canvas = &editor->canvas;
  int32_t right = Right(element);
  // The band: the part of the row inside the element.
  int32_t bandTop = top < element->y ? element->y : top;
  // For an element at y 73 and a row top of 68, the band runs from 73 to 87, which is 14 of the
  // row's 19 units.
  int32_t bandBottom = top + kRow > element->y + element->height ? element->y + element->height : top + kRow;
  if (current) {
    UIDrawBlockScaled(canvas, element->x, bandTop, element->width, bandBottom - bandTop,
                      uiState.palette[PAL_LIST_ITEM_SELECTED]);
  } else if (row & 1) {
    // The parity is that of the list row, not of the screen position, so a row keeps its band
    // while the list scrolls.
    UIDrawBlockScaled(canvas, element->x, bandTop, element->width, bandBottom - bandTop, kOddRowBand);
  }
  uint32_t text = uiState.palette[current ? PAL_TXT_LIST_ITEM_SELECTED : PAL_TXT_LIST_ITEM];
  // Used for the prefix letters, which stand on a badge filled with the text colour and would
  // vanish in that same colour.
  uint32_t opposite = uiState.palette[current ? PAL_TXT_LIST_ITEM : PAL_TXT_LIST_ITEM_SELECTED];
  UIRectangle clip = Box(element);

  SkinImage *star = SkinImageGet(SKIN_SmallStar);
  int32_t starTop = top + (kRow - star->height) / 2;
  for (int32_t i = 1; i <= 5; i++) {
    // All five stars are drawn in the text colour; those above the rating differ only in being
    // half transparent.
    uint32_t alpha = shownStars >= i ? 0xFF : 0x80;
    UIDrawImageTinted(canvas, star, right - kStarsFromRight + (i - 1) * kStarWidth, starTop,
                      (text & 0x00FFFFFF) | alpha << 24);
  }
  UIDrawStringWide(canvas, entry->date, right - kDateFromRight, top, 160, kRow, text, UI_ALIGN_LEFT, 1, &clip);
  UIDrawStringWide(canvas, entry->folder, right - kFolderFromRight, top, 300, kRow, text, UI_ALIGN_LEFT, 1, &clip);

  // A missing name becomes an empty string, so the prefix test and the drawing below have text to
  // read.
  const WideChar *name = entry->name ? entry->name : U"";
  int32_t nameWidth = right - kFolderFromRight - (element->x + 12);
  if (PatchNameHasPrefix(name) && !patchBrowserSettings.hidePrefixes) {
    // The badge covers units 12 to 38 and the rest of the name starts at 43. That is 31 further
    // right than an unprefixed name, so the width shrinks by 31 to keep the column's right end.
    UIDrawRoundedBlockScaled(canvas, element->x + 12, top + 3, 26, 13, text | 0xFF000000, 3);
    const WideChar letters[3] = {name[0], name[1], 0};
    UIDrawStringWide(canvas, letters, element->x + 12, top, 26, kRow, opposite, UI_ALIGN_CENTRE, 0, &clip);
    UIDrawStringWide(canvas, name + 3, element->x + 43, top, nameWidth - 31, kRow, text, UI_ALIGN_LEFT, 1, &clip);
  } else {
    // With prefixes hidden, the three leading cells are skipped and no badge is drawn.
    const WideChar *shown = PatchNameHasPrefix(name) ? name + 3 : name;
    UIDrawStringWide(canvas, shown, element->x + 12, top, nameWidth, kRow, text, UI_ALIGN_LEFT, 1, &clip);
  }
}

void PaintList(EditorState *editor, MyPlugin *ui, UIElement *element, PatchBrowserState *browser) {
  UIScrollState state = {};
  // Called for its effect on `browser->scroll`, which it clamps and may move to the current patch;
  // `state` is not read. Without it, rows would be placed by whatever value the wheel left.
  PatchBrowserListScrollInfo(element, ui, 1, &state, UI_MSG_PAINT, nullptr);
  bool hovered = UIIsElementHovered(editor, element);
  // Only the rows that can be seen: the first is the one the scroll lies in.
  for (int64_t row = browser->scroll > 0 ? browser->scroll / kRow : 0; row < (int64_t)browser->list.count; row++) {
    int32_t top = (int32_t)(element->y + kRow * row - browser->scroll);
    if (top + kRow <= element->y) continue;
    if (top >= element->y + element->height) break;
    const PatchEntry *entry = &browser->list.items[row];
    int32_t stars = entry->stars;
    // Under the pointer, the stars a click would give replace the stored rating. Zero hovered
    // stars means the pointer is off them, and the stored rating stays.
    if (hovered && row == browser->hoveredRow && browser->hoveredStars) stars = browser->hoveredStars;
    PaintRow(editor, element, entry, row, top, PatchEntryIsCurrent(entry, ui->patchSource), stars);
  }
  // Empties the details bar once the pointer has left the list.
  if (!hovered) browser->hoveredRow = -1;
}

void Press(MyPlugin *ui, UIElement *element, PatchBrowserState *browser, const UIPointerInfo *info, bool right) {
  int64_t row = RowAt(browser, element, info->y);
  if (row < 0) return;
  PatchEntry *entry = &browser->list.items[row];
  int32_t stars = StarsAt(element, info->x);
  // A left click on the stars only rates and does not load. A right click there loads the row and
  // opens the menu as anywhere else.
  if (!right && stars) {
    PatchSetRating(ui, entry, stars);
    return;
  }
  // The copy is taken first: a load may show an error, and the list may be rebuilt after it.
  PatchEntry copy = *entry;
  // `copy` still shares its path with the list, so the menu duplicates it before the load, when
  // the list is sure to be intact.
  if (right) SetMenuEntry(&copy);
  LoadEntry(ui, &copy);
  if (!right) return;
  // The press ends in a menu, so the editor must not go on treating the list as pressed or
  // dragged.
  ui->editor.pressed = ui->editor.dragged = nullptr;
  EditorMenuShow(ui, nullptr, PatchBrowserItemMenuItems, PatchBrowserItemMenuCallback, nullptr);
}

void Hover(UIElement *element, PatchBrowserState *browser, const UIPointerInfo *info) {
  int64_t row = RowAt(browser, element, info->y);
  if (row < 0) return;
  browser->hoveredRow = (int32_t)row;
  browser->hoveredStars = StarsAt(element, info->x);
}

// Flips a hide flag and gives its button the label for the new state.
void ToggleHiding(MenuContext context, uint8_t *flag, const WideChar *showLabel, const WideChar *hideLabel) {
  *flag = !*flag;
  // `data` is a UITextButton only under this handler, so the handler is compared before the cast.
  if (context.element && context.element->handler == WidgetTextButtonMessage && context.element->data) {
    // The flag has already been flipped, so a set flag means hidden and the button now offers to
    // show.
    WideStringReplace(&((UITextButton *)context.element->data)->label, *flag ? showLabel : hideLabel);
  }
  PatchBrowserRefreshAll();
  if (context.editor) context.editor->dirty = 1;
}

void AddElement(EditorState *editor, UIMessageHandler handler, int32_t x, int32_t y, int32_t width, int32_t height,
                UIScrollCallback scroll) {
  UIElement element = UIElementMakeDefault();
  element.handler = handler;
  element.x = x, element.y = y, element.width = width, element.height = height;
  if (scroll) {
    element.value = 1.0f;
    element.scrollCallback = scroll;
  }
  UIElementListAppend(editor->popupList, &element);
}

}  // namespace

// The list is built before the popup is shown, because the page's elements read it when they paint
// and take clicks.
void PatchBrowserOpen(MyPlugin *ui) {
  PatchBrowserReset(ui);
  PatchBrowserRebuildList(ui);
  EditorShowPopup(&ui->editor, EDITOR_POPUP_PATCH_BROWSER);
}

void PatchBrowserPageBuild(EditorState *editor) {
  if (!editor->popupList) return;
  int32_t W = DesignWidth(), H = DesignHeight();
  // The list gives up 73 units above for buttons and header, 20 below for the details bar and 17
  // at the right for the scroll bar.
  AddElement(editor, WidgetPatchBrowserListMessage, 0, 73, W - 17, H - 93, nullptr);
  AddElement(editor, WidgetPatchBrowserHeaderMessage, 0, 50, W - 17, 23, nullptr);
  AddElement(editor, WidgetPatchBrowserDetailsMessage, 0, H - 20, W, 20, nullptr);
  AddElement(editor, WidgetScrollBarMessage, W - 17, 73, 17, H - 93, PatchBrowserListScrollInfo);
  // The three buttons are 120 wide and stand 126 apart, leaving gaps of 6.
  PopupAddTextButton(editor, W - 378, 6, 120, 21, U"Rescan Files", PatchBrowserRescanPressed, nullptr, UI_ICON_NONE);
  PopupAddTextButton(editor, W - 252, 6, 120, 21,
                     patchBrowserSettings.hideDuplicates ? U"Show Duplicates" : U"Hide Duplicates",
                     PatchBrowserDuplicatesToggled, nullptr, UI_ICON_NONE);
  PopupAddTextButton(editor, W - 126, 6, 120, 21,
                     patchBrowserSettings.hidePrefixes ? U"Show Prefixes" : U"Hide Prefixes",
                     PatchBrowserPrefixesToggled, nullptr, UI_ICON_NONE);
  // Appended last and far larger than the page, from -2500 to 2500 both ways, to catch the clicks
  // the elements above do not take.
  AddElement(editor, WidgetClosePopupButtonMessage, -2500, -2500, 5000, 5000, nullptr);
}

void PatchBrowserPageDraw(MyPlugin *ui, float *liveParameters, EditorState *editor) {
  (void)ui, (void)liveParameters;
  Bitmap *canvas = &editor->canvas;
  uint32_t width = (uint32_t)UIScaled(DesignWidth()), height = (uint32_t)UIScaled(DesignHeight());
  // The loop writes pixels directly, so the page's scaled size is limited to what the canvas
  // really holds.
  if (width > canvas->width) width = canvas->width;
  if (height > canvas->height) height = canvas->height;
  for (uint32_t y = 0; y < height; y++) {
    uint32_t *pixel = canvas->pixels + (uint64_t)y * canvas->width;
    for (uint32_t x = 0; x < width; x++) {
      uint32_t p = pixel[x];
      // Each channel keeps 31/256 of its value: 255 becomes 30. All three are treated alike, so
      // the channel order does not matter.
      uint32_t a = (p & 0xFF) * 31 / 256, b = (p >> 8 & 0xFF) * 31 / 256, c = (p >> 16 & 0xFF) * 31 / 256;
      pixel[x] = 0xFF000000 | c << 16 | b << 8 | a;
    }
  }
}

void PatchBrowserListScrollInfo(UIElement *element, MyPlugin *ui, int32_t query, UIScrollState *out, int32_t message,
                                void *data) {
  (void)query, (void)message, (void)data;
  PatchBrowserState *browser = ui ? ui->patchBrowser : nullptr;
  if (!browser) {
    *out = {};
    return;
  }
  int32_t view = element->height;
  int64_t content = (int64_t)browser->list.count * kRow;
  if (browser->scrollToCurrent) {
    // Cleared whether or not the patch is found, so later queries leave the user's scroll alone.
    browser->scrollToCurrent = 0;
    int64_t found = -1;
    if (ui->patchSource) {
      for (uint64_t row = 0; row < browser->list.count; row++) {
        if (PatchEntryIsCurrent(&browser->list.items[row], ui->patchSource)) found = (int64_t)row;
      }
    }
    int64_t top = found * kRow - browser->scroll;
    // A row already wholly in view causes no jump.
    if (found >= 0 && (top < 0 || top + kRow > view)) {
      // Centres the row: for row 100 and a view of 380, 100.5 * 19 - 190 = 1719.5, stored as 1719.
      browser->scroll = (int32_t)((found + 0.5) * kRow - view / 2.0);
    }
  }
  int64_t scroll = browser->scroll;
  // The upper limit comes first. For a list shorter than the view it is negative, and the next
  // line then raises it to 0.
  if (scroll > content - view) scroll = content - view;
  if (scroll < 0) scroll = 0;
  browser->scroll = (int32_t)scroll;
  out->visible = view;
  out->total = content > INT32_MAX ? INT32_MAX : (int32_t)content;
  // Hands out the address of the browser's own scroll, so a change made through it moves the list.
  out->position = &browser->scroll;
}

UI_HANDLER(WidgetPatchBrowserHeaderMessage) {
  (void)synth, (void)ui;
  if (message == UI_MSG_PAINT) {
    PaintHeader(editor, element);
  } else if (message == UI_MSG_LEFT_DOWN) {
    PressHeader(element, ((UIPointerInfo *)data)->x);
  } else if (message == UI_MSG_ROLE) {
    *(int32_t *)data = UI_ROLE_STATIC;
  }
}

UI_HANDLER(WidgetPatchBrowserListMessage) {
  (void)synth;
  PatchBrowserState *browser = ui ? ui->patchBrowser : nullptr;
  // Only the pointer cases may read `info`; for the role query the same `data` is an int32_t to
  // fill in.
  UIPointerInfo *info = (UIPointerInfo *)data;
  switch (message) {
    case UI_MSG_PAINT:
      if (browser) PaintList(editor, ui, element, browser);
      break;
    case UI_MSG_LEFT_DOWN:
    case UI_MSG_RIGHT_DOWN:
      if (browser) Press(ui, element, browser, info, message == UI_MSG_RIGHT_DOWN);
      break;
    case UI_MSG_WHEEL:
      // A wheel value of 120 moves the list by 40 units, about two rows. No limit is applied here,
      // since the scroll query clamps the result.
      if (browser) browser->scroll -= info->wheel / 3;
      break;
    case UI_MSG_HOVER:
      if (browser) Hover(element, browser, info);
      break;
    case UI_MSG_ROLE:
      *(int32_t *)data = UI_ROLE_STATIC;
      break;
    default:
      break;
  }
}

UI_HANDLER(WidgetPatchBrowserDetailsMessage) {
  (void)synth;
  if (message == UI_MSG_ROLE) {
    *(int32_t *)data = UI_ROLE_STATIC;
    return;
  }
  if (message != UI_MSG_PAINT) return;
  UIDrawBlockScaled(&editor->canvas, element->x, element->y, element->width, element->height, kBlack);
  PatchBrowserState *browser = ui ? ui->patchBrowser : nullptr;
  // The hovered row can outlive a rebuild that shortened the list, so it is checked against the
  // count as well as for -1.
  if (!browser || browser->hoveredRow < 0 || (uint64_t)browser->hoveredRow >= browser->list.count) return;
  const PatchEntry *entry = &browser->list.items[browser->hoveredRow];
  UIRectangle clip = Box(element);
  uint32_t colour = uiState.palette[PAL_TXT_LIST_ITEM];
  if (entry->path) {
    UIDrawStringWide(&editor->canvas, entry->path, element->x + 6, element->y, element->width, element->height, colour,
                     UI_ALIGN_LEFT, 0, &clip);
  } else if (entry->factoryIndex < factoryFileCount) {
    // Factory paths are byte strings, unlike the wide user paths, and need the other drawing call.
    UIDrawString(&editor->canvas, factoryFiles[entry->factoryIndex].path, element->x + 6, element->y, element->width,
                 element->height, colour, UI_ALIGN_LEFT, 0, &clip);
  }
}

void PatchBrowserRescanPressed(MenuContext context) {
  PatchDatabaseRebuild(context.ui);
  if (context.editor) context.editor->dirty = 1;
}

void PatchBrowserDuplicatesToggled(MenuContext context) {
  ToggleHiding(context, &patchBrowserSettings.hideDuplicates, U"Show Duplicates", U"Hide Duplicates");
}

void PatchBrowserPrefixesToggled(MenuContext context) {
  ToggleHiding(context, &patchBrowserSettings.hidePrefixes, U"Show Prefixes", U"Hide Prefixes");
}

void PatchBrowserItemMenuItems(MenuContext context) {
  // The same function lists the items and carries out the choice: MenuAddItem's result tells
  // whether this item is the one to act on.
  if (MenuAddItem(&context, U"Open containing folder", menuEntry.path ? 0 : MENU_DISABLED) && menuEntry.path) {
    WideChar *folder = WideStringDuplicate(menuEntry.path, -1);
    if (folder) {
      size_t length = WideStringLength(folder), last = 0;
      for (size_t i = 0; i < length; i++) {
        if (folder[i] == '/') last = i;
      }
      // Cuts at the last slash, so "/home/u/Lead.synthpatch" opens "/home/u". With no slash, or
      // only a leading one, `last` is 0 and the text stays whole.
      if (last > 0) folder[last] = 0;
      PlatformOpenURL(folder);
      free(folder);
    }
  }
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  static const WideChar *const kRatings[] = {U"Unrated",      U"Rate 1 stars", U"Rate 2 stars",
                                             U"Rate 3 stars", U"Rate 4 stars", U"Rate 5 stars"};
  // The star count is also the index into the labels, so the table needs exactly these six in this
  // order.
  for (int32_t stars = 0; stars <= 5; stars++) {
    if (MenuAddItem(&context, kRatings[stars], menuEntry.stars == stars ? MENU_CHECKED : 0)) {
      PatchSetRating(context.ui, &menuEntry, stars);
      if (context.editor) context.editor->dirty = 1;
    }
  }
}

// Passes the function that listed the items, so that a choice is matched against the same items in
// the same order.
void PatchBrowserItemMenuCallback(MenuContext context) { EditorMenuRun(context, PatchBrowserItemMenuItems); }

/*
 * Shows pop-up menus in X windows of their own and builds the patch menu's folder navigation on
 * top of them. Showing a menu copies the items, takes over their owned labels, measures the
 * columns, fits the result to a screen and paints into pixels that an XImage shares. Events of the
 * menu window then update the pointer state, and a release that counts as a choice closes the menu
 * before the callback runs. The patch menu uses that callback to put the next folder's menu in
 * place of the last. Columns have to be laid out before painting or hit testing, which read the
 * stored widths.
 */
#include "platform/linux/x11_menu.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "editor/frame.h"
#include "platform/linux/x11_window.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "ui/text.h"

X11PatchMenuFolderItems x11PatchMenuFolderItems = PatchMenuBuild;

namespace {

constexpr long kMenuEventMask = 0x6AE07F;  // the editor window's

const WideChar *LabelOf(const MenuItem &item) { return item.label ? item.label : item.ownedLabel; }

WideChar *CopyText(const WideChar *text) {
  if (!text) text = U"";
  size_t length = WideStringLength(text);
  WideChar *copy = static_cast<WideChar *>(malloc((length + 1) * sizeof(WideChar)));
  if (copy) WideStringCopy(copy, text);
  return copy;
}

int32_t RowHeight(const MenuItem &item) { return item.separator ? kMenuSeparatorHeight : kMenuItemHeight; }

int32_t Scaled(float units) { return static_cast<int32_t>(units * uiState.scale / 100); }

void FreeOwnedLabels(MenuItem *items, size_t count) {
  for (size_t i = 0; i < count; i++) {
    free(items[i].ownedLabel);
    items[i].ownedLabel = nullptr;
  }
}

// Visits every item with its row's top left corner in units, column by column (y from the margin in
// each column), telling where a column starts.
template <typename Visit>
void WalkItems(const X11Menu *menu, Visit visit) {
  int32_t x = 0, y = kMenuMargin;
  for (size_t i = 0; i < menu->count; i++) {
    const MenuItem &item = menu->items[i];
    bool newColumn = item.columnBreak && i > 0;
    if (newColumn) {
      // The previous item carries the width of the column just finished. With columns of 90 and
      // 110 units, the items of the second one are visited at x = 90.
      x += menu->items[i - 1].columnWidth;
      y = kMenuMargin;
    }
    visit(i, x, y, newColumn);
    y += RowHeight(item);
  }
}

// Finds the hot item under the pointer, walking the columns as the paint does.
void FindHot(X11Menu *menu) {
  // Clears hotValid but not hotIndex: over a separator, a disabled item or nothing, the last hot
  // item stays highlighted while Release refuses it as a choice.
  menu->hotValid = 0;
  if (menu->pointerX < 0 || menu->pointerY < 0 || uiState.scale <= 0) return;
  // Pixels go back to units before the comparison. At a scale of 150 a pointer 30 pixels down is
  // at 20 units, which hits an item in the first row, covering 4 to 22.
  int32_t px = menu->pointerX * 100 / uiState.scale, py = menu->pointerY * 100 / uiState.scale;
  WalkItems(menu, [&](size_t i, int32_t x, int32_t y, bool) {
    const MenuItem &item = menu->items[i];
    if (!item.separator && !item.disabled && py >= y && py <= y + kMenuItemHeight - 1 && px >= x &&
        px < x + item.columnWidth) {
      menu->hotIndex = static_cast<int32_t>(i);
      menu->hotValid = 1;
    }
  });
}

void Triangle(Bitmap *target, const float (&corners)[6], uint32_t colour) {
  float points[6];
  for (int i = 0; i < 6; i++) points[i] = corners[i] * uiState.scale / 100;
  UIDrawPolygon(target, points, 3, colour);
}

void PaintItem(X11Menu *menu, Bitmap *target, size_t index, int32_t x, int32_t y) {
  const MenuItem &item = menu->items[index];
  const uint32_t *palette = uiState.palette;
  bool hot = menu->hotIndex == static_cast<int32_t>(index);
  int32_t width = item.columnWidth;
  if (hot) UIDrawBlockScaled(target, x + 4, y, width - 8, kMenuItemHeight, palette[PAL_MENU_ITEM_HOT]);
  uint32_t text = item.disabled ? palette[PAL_TXT_MENU_DISABLED] : hot ? palette[PAL_TXT_MENU_HOT] : palette[PAL_TXT_MENU];
  // A failed conversion costs the label but not the rest of the row. The text starts 20 units in
  // and is 40 narrower than the column, matching kMenuLabelExtra: a label of 60 gives a column of
  // 100 and fills 20 to 80.
  if (char *label = WideStringToNarrow(LabelOf(item) ? LabelOf(item) : U"", -1)) {
    UIDrawString(target, label, x + 20, y, width - 40, kMenuItemHeight, text, UI_ALIGN_LEFT, 0, nullptr);
    free(label);
  }
  uint32_t icon = hot ? palette[PAL_MENU_ICON_HOT] : palette[PAL_MENU_ICON];
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // There is room for one mark left of the label: checked wins over submenu, and submenu over
  // backArrow.
  if (item.checked) {
    UIDrawBlockScaled(target, x + 8, y + 6, 6, 6, icon);
  } else if (item.submenu) {
    Triangle(target, {fx + 9.5f, fy + 6, fx + 14.5f, fy + 9, fx + 9.5f, fy + 12}, icon);
  } else if (item.backArrow) {
    Triangle(target, {fx + 9.5f, fy + 9, fx + 14.5f, fy + 6, fx + 14.5f, fy + 12}, icon);
  }
}

MenuContext ChoiceContext(X11Menu *menu, int32_t chosen) {
  MenuContext context = {};
  context.ui = menu->ui;
  context.element = menu->anchor;
  context.chosen = chosen;
  context.user = menu->user;
  MenuContextInit(menu->ui, &context);
  return context;
}

void FreeChosen(X11Menu *menu) {
  free(menu->chosen.ownedLabel);
  menu->chosen = {};
}

// The release of a button in the menu: a choice when it lands on the item it went down on.
void Release(PlatformWindow *window, int32_t x, int32_t y) {
  X11Menu *menu = &window->menu;
  menu->armed = 0;
  // Motion is ignored while a button is down, so this is still the item that was hot at the press.
  // The paint below runs FindHot at the release position, and a different hotIndex afterwards
  // means that the button came up on another item.
  int32_t before = menu->hotIndex;
  menu->pointerX = x;
  menu->pointerY = y;
  X11MenuPaint(window);
  bool inside = x >= 0 && y >= 0 && static_cast<uint32_t>(x) < menu->pixelWidth &&
                static_cast<uint32_t>(y) < menu->pixelHeight;
  if (menu->hotIndex != before || before < 0 || static_cast<size_t>(before) >= menu->count || !inside) return;
  const MenuItem &item = menu->items[before];
  // hotIndex survives a pointer that is over no enabled item, so an unchanged index does not prove
  // a hit; hotValid from the paint above does.
  if (item.separator || item.disabled || !menu->hotValid) return;
  // The callback may show the next menu, which replaces this one's items: the chosen item is kept with
  // a copy of its label until the callback has returned.
  FreeChosen(menu);
  menu->chosen = item;
  menu->chosen.label = nullptr;
  menu->chosen.ownedLabel = CopyText(LabelOf(item));
  MenuContext context = ChoiceContext(menu, menu->useTags ? item.tag : before);
  // Callback and editor are read out now, as the context was, because a menu shown by the callback
  // overwrites these fields.
  MenuCallback callback = menu->callback;
  MyPlugin *ui = menu->ui;
  // Closing comes before the callback, which may open another menu in the same X11Menu; a close
  // afterwards would take that one down.
  X11MenuClose(window);
  callback(context);
  FreeChosen(menu);
  EditorMarkDirty(ui);
}

Atom ExistingAtom(Display *display, const char *name) { return XInternAtom(display, name, True); }

void SetWindowKind(Display *display, Window menu) {
  Atom type = ExistingAtom(display, "_NET_WM_WINDOW_TYPE");
  Atom dropdown = ExistingAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
  if (type != None && dropdown != None) {
    // For format 32 Xlib expects an array of longs, even where a long has 64 bits. An Atom fits
    // that as it is, and the hints below are declared long for the same reason.
    XChangeProperty(display, menu, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&dropdown),
                    1);
  }
  XSetTransientForHint(display, menu, DefaultRootWindow(display));
  Atom hints = ExistingAtom(display, "_MOTIF_WM_HINTS");
  if (hints != None) {
    long values[5] = {2, 0, 0, 0, 0};  // decorations given: none
    XChangeProperty(display, menu, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char *>(values), 5);
  }
}

X11ScreenRect ScreenRect(Display *display, int index) {
  Screen *screen = ScreenOfDisplay(display, index);
  return {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
}

}  // namespace

// Finds where each column ends, then measures it and stores its width. Two items and a separator
// in one column give a height of 19 + 19 + 9 + 2 * 4 = 55 units; labels of 50 and 70 in two
// columns give widths of 90 and 110, so a menu 200 wide.
void X11MenuLayout(MenuItem *items, size_t count, int32_t *width, int32_t *height) {
  *width = 0;
  *height = 0;
  size_t start = 0;
  int32_t column = 0;
  // Runs one step past the last item to close the final column. An empty menu takes just that step
  // and comes out 20 wide and 8 high.
  for (size_t i = 0; i <= count; i++) {
    if (i == count || (items[i].columnBreak && i > 0)) {
      int32_t widest = kMenuNarrowest;
      for (size_t j = start; j < i; j++) {
        if (items[j].separator) continue;
        int32_t label = UIMeasureString(LabelOf(items[j]), 0) + kMenuLabelExtra;
        if (label > widest) widest = label;
      }
      // Separators get the width too, since WalkItems takes a column's width from its last item,
      // whatever kind that is.
      for (size_t j = start; j < i; j++) items[j].columnWidth = widest;
      if (i > start || count == 0) *width += widest;
      if (column > *height) *height = column;
      start = i;
      column = 0;
    }
    if (i < count) column += RowHeight(items[i]);
  }
  *height += 2 * kMenuMargin;
}

void X11MenuPlace(const X11ScreenRect *screens, size_t screenCount, int32_t *x, int32_t *y, int32_t *width,
                  int32_t *height) {
  for (size_t i = 0; i < screenCount; i++) {
    const X11ScreenRect &screen = screens[i];
    if (*x < screen.left || *x >= screen.right || *y < screen.top || *y >= screen.bottom) continue;
    // The far edge is handled before the near one, so a menu too large for the screen starts at
    // the near edge and is then cut. On a screen 1080 high, a menu of 1200 goes to y = -120, back
    // to 0, and is cut to 1080.
    if (*y + *height > screen.bottom) *y = screen.bottom - *height;
    if (*y < screen.top) *y = screen.top;
    if (*x + *width > screen.right) *x = screen.right - *width;
    if (*x < screen.left) *x = screen.left;
    if (*x + *width > screen.right) *width = screen.right - *x;
    if (*y + *height > screen.bottom) *height = screen.bottom - *y;
    return;
  }
}

void X11MenuPaintInto(X11Menu *menu, Bitmap *target) {
  const uint32_t *palette = uiState.palette;
  UIDrawBlock(target, 0, 0, static_cast<int32_t>(target->width), static_cast<int32_t>(target->height),
              palette[PAL_MENU_BACKGROUND]);
  int32_t border = uiState.scale / 50;
  int32_t w = static_cast<int32_t>(target->width), h = static_cast<int32_t>(target->height);
  if (w > 0 && h > 0) {
    uint32_t colour = palette[PAL_MENU_BORDER];
    UIDrawBlock(target, 0, 0, w, border, colour);
    UIDrawBlock(target, 0, h - border, w, border, colour);
    UIDrawBlock(target, 0, border, border, h - 2 * border, colour);
    UIDrawBlock(target, w - border, border, border, h - 2 * border, colour);
  }
  FindHot(menu);
  WalkItems(menu, [&](size_t i, int32_t x, int32_t y, bool newColumn) {
    const MenuItem &item = menu->items[i];
    if (newColumn) UIDrawBlock(target, Scaled(static_cast<float>(x)), 0, Scaled(1), h, palette[PAL_MENU_BORDER]);
    if (item.separator) {
      UIDrawBlockScaled(target, x + 4, y + 4, item.columnWidth - 8, 1, palette[PAL_MENU_SEPARATOR]);
    } else {
      PaintItem(menu, target, i, x, y);
    }
  });
}

void X11MenuPaint(PlatformWindow *window) {
  X11Menu *menu = &window->menu;
  if (!menu->open) return;
  Bitmap target = {menu->pixels, menu->pixelWidth, menu->pixelHeight};
  X11MenuPaintInto(menu, &target);
  XPutImage(window->display, menu->window, DefaultGC(window->display, DefaultScreen(window->display)), menu->image,
            0, 0, 0, 0, menu->pixelWidth, menu->pixelHeight);
  XFlush(window->display);
}

// The caller keeps the items array but gives up its owned labels in every outcome: they move into
// the copy or are freed. Texts reached through label are borrowed and have to last while the menu
// is open. If an allocation fails, no menu is open afterwards.
void X11MenuShow(PlatformWindow *window, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback,
                 void *user, bool useTags, bool resetPointer) {
  X11MenuClose(window);
  X11Menu *menu = &window->menu;
  free(menu->items);
  menu->items = nullptr;
  menu->count = 0;
  MenuItem *copy = static_cast<MenuItem *>(malloc((count ? count : 1) * sizeof(MenuItem)));
  if (!copy) {
    FreeOwnedLabels(items, count);
    return;
  }
  memcpy(copy, items, count * sizeof(MenuItem));
  // The labels the caller owned are the menu's now.
  for (size_t i = 0; i < count; i++) items[i].ownedLabel = nullptr;
  menu->items = copy;
  menu->count = count;
  menu->hotIndex = -1;
  menu->hotValid = 0;
  menu->armed = 0;
  // Keeping the old position lets the first paint highlight an item of the next menu before the
  // pointer has moved.
  if (resetPointer) menu->pointerX = menu->pointerY = -1;
  menu->useTags = useTags;
  menu->callback = callback;
  menu->ui = window->ui;
  menu->anchor = anchor;
  menu->user = user;
  X11MenuLayout(copy, count, &menu->width, &menu->height);

  Display *display = window->display;
  Window root = DefaultRootWindow(display), child;
  int originX = 0, originY = 0;
  XTranslateCoordinates(display, window->window, root, 0, 0, &originX, &originY, &child);
  int32_t left, top, anchorWidth, anchorHeight;
  EditorGetElementRect(window->ui, anchor, &left, &top, &anchorWidth, &anchorHeight);
  int32_t x = originX + left, y = originY + top + anchorHeight;
  int32_t width = Scaled(static_cast<float>(menu->width)), height = Scaled(static_cast<float>(menu->height));
  X11ScreenRect screens[16];
  size_t screenCount = 0;
  for (int i = 0; i < ScreenCount(display) && screenCount < 16; i++) screens[screenCount++] = ScreenRect(display, i);
  X11MenuPlace(screens, screenCount, &x, &y, &width, &height);
  if (width < 1) width = 1;
  if (height < 1) height = 1;

  menu->pixelWidth = static_cast<uint32_t>(width);
  menu->pixelHeight = static_cast<uint32_t>(height);
  menu->pixels = static_cast<uint32_t *>(calloc(static_cast<size_t>(width) * height, 4));
  if (!menu->pixels) {
    // open is still 0, so X11MenuClose would not free these labels. The array itself stays in
    // menu->items, where the next show frees it.
    FreeOwnedLabels(copy, count);
    return;
  }
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.event_mask = kMenuEventMask;
  menu->window = XCreateWindow(display, root, x, y, menu->pixelWidth, menu->pixelHeight, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  SetWindowKind(display, menu->window);
  int screen = DefaultScreen(display);
  menu->image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                             reinterpret_cast<char *>(menu->pixels), menu->pixelWidth, menu->pixelHeight, 32,
                             static_cast<int>(menu->pixelWidth * 4));
  menu->open = 1;
  XMapRaised(display, menu->window);
  XMoveWindow(display, menu->window, x, y);
  X11MenuPaint(window);
}

void X11MenuClose(PlatformWindow *window) {
  X11Menu *menu = &window->menu;
  if (!menu->open) return;
  FreeOwnedLabels(menu->items, menu->count);
  XUnmapWindow(window->display, menu->window);
  if (menu->image) {
    // XDestroyImage frees the image's data as well, so without this the pixels would be freed
    // twice.
    menu->image->data = nullptr;  // the pixels are freed below
    XDestroyImage(menu->image);
  }
  free(menu->pixels);
  XDestroyWindow(window->display, menu->window);
  XFlush(window->display);
  menu->image = nullptr;
  menu->pixels = nullptr;
  menu->window = None;
  menu->open = 0;
}

bool X11MenuHandleEvent(PlatformWindow *window, const XEvent *event) {
  X11Menu *menu = &window->menu;
  if (!menu->open || event->xany.window != menu->window) return false;
  switch (event->type) {
    case MotionNotify:
      if (!menu->armed && (event->xmotion.x != menu->pointerX || event->xmotion.y != menu->pointerY)) {
        menu->pointerX = event->xmotion.x;
        menu->pointerY = event->xmotion.y;
        X11MenuPaint(window);
      }
      break;
    case LeaveNotify:
      menu->pointerY = -1;
      X11MenuPaint(window);
      break;
    case ButtonPress:
      if (event->xbutton.button == 1 || event->xbutton.button == 3) menu->armed = 1;
      break;
    case ButtonRelease:
      // A release without an earlier press in this menu is ignored, so letting go of the button
      // that opened the menu chooses nothing.
      if ((event->xbutton.button == 1 || event->xbutton.button == 3) && menu->armed) {
        Release(window, event->xbutton.x, event->xbutton.y);
      }
      break;
    case Expose:
      XPutImage(window->display, menu->window, DefaultGC(window->display, DefaultScreen(window->display)),
                menu->image, 0, 0, 0, 0, menu->pixelWidth, menu->pixelHeight);
      break;
    default: break;
  }
  return true;
}

// The patch menu.

namespace {

void PatchMenuChosen(MenuContext context);

// Gives every item an owned label: its own, or a copy of the one it points to.
void OwnLabels(MenuItem *items, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (!items[i].ownedLabel) items[i].ownedLabel = CopyText(items[i].label);
    items[i].label = nullptr;
  }
}

// Shows items whose labels the menu then owns, under the patch menu's anchor.
void ShowPatchItems(PlatformWindow *window, MenuItem *items, size_t count, void *data, bool resetPointer) {
  OwnLabels(items, count);
  X11MenuShow(window, window->patchMenu.anchor, items, count, PatchMenuChosen, data, false, resetPointer);
}

void ShowTop(PlatformWindow *window) {
  X11PatchMenu *patch = &window->patchMenu;
  MenuItem *items = static_cast<MenuItem *>(malloc((patch->topCount ? patch->topCount : 1) * sizeof(MenuItem)));
  if (!items) return;
  memcpy(items, patch->top, patch->topCount * sizeof(MenuItem));
  for (size_t i = 0; i < patch->topCount; i++) {
    // The top level lends its labels as borrowed ones, which makes OwnLabels copy them. The shown
    // menu frees its copies on closing, and patch->top keeps its own for the next Back.
    items[i].label = patch->top[i].ownedLabel;
    items[i].ownedLabel = nullptr;
  }
  ShowPatchItems(window, items, patch->topCount, patch->data, true);
  free(items);
}

bool SameText(const WideChar *a, const WideChar *b) {
  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == *b;
}

// The folder above `folder` ("<path>/<name>/*" gives "<path>/*"), kept with the patch menu; null when
// there is none or no memory.
WideChar *ParentFolder(X11PatchMenu *patch, const WideChar *folder) {
  size_t length = WideStringLength(folder);
  if (length < 3 || folder[length - 1] != '*' || folder[length - 2] != '/') return nullptr;
  size_t slash = length - 2;
  while (slash > 0 && folder[slash - 1] != '/') slash--;
  if (slash == 0) return nullptr;
  WideChar *parent = static_cast<WideChar *>(malloc((slash + 2) * sizeof(WideChar)));
  WideChar **grown = static_cast<WideChar **>(realloc(patch->parents, (patch->parentCount + 1) * sizeof(WideChar *)));
  if (grown) patch->parents = grown;
  if (!parent || !grown) {
    free(parent);
    return nullptr;
  }
  memcpy(parent, folder, slash * sizeof(WideChar));
  parent[slash] = '*';
  parent[slash + 1] = 0;
  // The path may become the next menu's user data and be read on the following Back, so it is held
  // until X11PatchMenuFree.
  patch->parents[patch->parentCount++] = parent;
  return parent;
}

// Called by Release with the choice in menu.chosen, after the menu it came from was closed. A
// folder or Back leads to another menu; for other items the tag replaces the index that Release
// put into the context, and the label passed on lasts until the callback returns.
void PatchMenuChosen(MenuContext context) {
  PlatformWindow *window = context.ui->window;
  X11PatchMenu *patch = &window->patchMenu;
  const MenuItem &item = window->menu.chosen;
  if (item.submenu) {
    X11PatchMenuShowFolder(window, item.submenuData);
    return;
  }
  if (item.tag == kPatchMenuBackTag) {
    auto folder = static_cast<const WideChar *>(context.user);
    // Values up to 16 are numbers carried in the pointer and not addresses, so they must not be
    // read as text. From those lists Back leads to the top level.
    if (reinterpret_cast<uintptr_t>(context.user) <= kPatchMenuLastListData || !folder) {
      ShowTop(window);
      return;
    }
    WideChar *parent = ParentFolder(patch, folder);
    if (!parent || !patch->data || SameText(parent, static_cast<const WideChar *>(patch->data))) {
      ShowTop(window);
    } else {
      X11PatchMenuShowFolder(window, parent);
    }
    return;
  }
  context.chosen = item.tag;
  patch->callback(item.ownedLabel, context);
}

}  // namespace

void X11PatchMenuFree(X11PatchMenu *patch) {
  FreeOwnedLabels(patch->top, patch->topCount);
  free(patch->top);
  for (size_t i = 0; i < patch->parentCount; i++) free(patch->parents[i]);
  free(patch->parents);
  *patch = {};
}

void X11PatchMenuShow(PlatformWindow *window, UIElement *anchor, MenuItem *items, size_t count,
                      PatchMenuCallback callback, void *data) {
  X11PatchMenu *patch = &window->patchMenu;
  X11PatchMenuFree(patch);
  patch->top = static_cast<MenuItem *>(malloc((count ? count : 1) * sizeof(MenuItem)));
  if (!patch->top) return;
  memcpy(patch->top, items, count * sizeof(MenuItem));
  // The owned labels are the menu's now.
  for (size_t i = 0; i < count; i++) items[i].ownedLabel = nullptr;
  OwnLabels(patch->top, count);
  patch->topCount = count;
  patch->data = data;
  patch->callback = callback;
  patch->anchor = anchor;
  ShowTop(window);
}

void X11PatchMenuShowFolder(PlatformWindow *window, void *data) {
  MenuItemList list = {};
  MenuContext context = {};
  context.ui = window->ui;
  context.element = window->patchMenu.anchor;
  context.chosen = -1;
  context.user = &list;
  MenuContextInit(window->ui, &context);
  if (x11PatchMenuFolderItems) x11PatchMenuFolderItems(&list, context, false, data, true);
  // A list that failed part way shows no menu, and its labels are freed here. Otherwise they pass
  // to the menu, which leaves just the array for the free below.
  if (list.failed) {
    FreeOwnedLabels(list.items, list.count);
  } else {
    ShowPatchItems(window, list.items, list.count, data, false);
  }
  free(list.items);
}

// The pop-up menus on an X server of their own (the pointer is moved and clicked through XTest, so no
// other test may share it): layout, placement, painting, choosing, closing and the patch menu's folders.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/x11_menu.h"
#include "tests/platform/linux/x11_fixture.h"
#include "tests/support/menu_items.h"
#include "ui/palette.h"
#include "ui/text.h"

namespace {

// Drives the pop-up menus end to end with synthetic pointer, button and key events, then compares
// the menu's state, its pixels and what its callbacks received. The fixture shows rows with owned
// labels, works out where a row lies on the root window, moves the pointer there and clicks,
// handling the pending X events after every step so that the next check sees their effect.
// Callbacks record into globals that are cleared before use. Layout and placement are also tested
// as plain calculations. The patch menu tests replace the function that builds folder rows with a
// fake, and put the real one back afterwards.
MenuItem Item(const char32_t *label, int32_t tag = 0) { return TestMenuItem(label, tag); }
MenuItem Separator() { return TestMenuSeparator(); }

// Items whose labels are owned copies, as the editor's menu bodies make them.
std::vector<MenuItem> Owned(std::vector<MenuItem> items) {
  for (MenuItem &item : items) {
    // A separator, or a row that already owns its text, has no borrowed label and passes through
    // unchanged.
    if (!item.label) continue;
    size_t length = WideStringLength(item.label);
    // The extra element holds the terminator, so the copy stays a valid string after the caller's
    // text is gone.
    item.ownedLabel = static_cast<WideChar *>(malloc((length + 1) * sizeof(WideChar)));
    WideStringCopy(item.ownedLabel, item.label);
    item.label = nullptr;
  }
  return items;
}

// What the callbacks saw.
struct Choices {
  std::vector<int32_t> chosen;
  std::vector<std::u32string> titles;
  std::vector<void *> users;
};
// Tests pass the address of this object as the callbacks' user pointer, so a recorded pointer can
// be compared with it.
Choices choices;

// Records into the global and not through context.user, so it also works for menus shown with a
// null user pointer.
void Chose(MenuContext context) {
  choices.chosen.push_back(context.chosen);
  choices.users.push_back(context.user);
}

class X11MenuTest : public X11Fixture {
 protected:
  Display *display = nullptr;

  // The base fixture creates the window, so a fatal failure there must end this setup before
  // window is dereferenced.
  void SetUp() override {
    X11Fixture::SetUp();
    if (HasFatalFailure()) return;
    display = window->display;
    choices = {};
    // The X server sends fake key events to the window with the input focus; without this the key
    // tests could reach no window of ours.
    XSetInputFocus(display, window->window, RevertToParent, CurrentTime);
    // The pointer starts over the editor, away from where menus open.
    Pointer(900, 600);
  }

  X11Menu &Menu() { return window->menu; }

  // XSync returns once the server has handled the requests sent so far, so the events they caused
  // are in the queue before the editor drains it. Passing False keeps the queued events.
  void Events() {
    XSync(display, False);
    X11ProcessPendingEvents(headless.ui);
  }
  void Pointer(int x, int y) {
    // The screen number -1 means the screen the pointer is on, and the coordinates are relative to
    // the root window, not to the editor.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    Events();
  }
  void Button(bool down, unsigned button = 1) {
    XTestFakeButtonEvent(display, button, down, CurrentTime);
    Events();
  }
  // Press and release are both queued before the editor handles either one.
  void Key(KeySym key) {
    KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    Events();
  }

  // The menu window's place and size on the root.
  void Geometry(int *x, int *y, unsigned *width, unsigned *height) {
    Window child, root;
    int wx, wy;
    unsigned border, depth;
    // XGetGeometry reports a position relative to the parent window, so the root position comes
    // from translating the menu's own origin. The wx and wy values are not used.
    XTranslateCoordinates(display, Menu().window, DefaultRootWindow(display), 0, 0, x, y, &child);
    XGetGeometry(display, Menu().window, &root, &wx, &wy, width, height, &border, &depth);
  }
  // The middle of item `index`'s row, on the root.
  void ItemCentre(size_t index, int *x, int *y) {
    int left, top;
    unsigned width, height;
    Geometry(&left, &top, &width, &height);
    int32_t column = 0, row = kMenuMargin;
    for (size_t i = 0; i <= index; i++) {
      // A break on the very first item starts no new column. At a later break the finished
      // column's width is taken from the row before, and the rows start again at the margin.
      if (Menu().items[i].columnBreak && i > 0) {
        column += Menu().items[i - 1].columnWidth;
        row = kMenuMargin;
      }
      // The target's own height is left out, so row ends at its top edge.
      if (i < index) row += Menu().items[i].separator ? kMenuSeparatorHeight : kMenuItemHeight;
    }
    *x = left + (column + Menu().items[index].columnWidth / 2) * uiState.scale / 100;
    *y = top + (row + kMenuItemHeight / 2) * uiState.scale / 100;
  }
  // The pointer moves onto the item (from one pixel beside it, so that it moves even when it was there).
  void Over(size_t index) {
    int x, y;
    ItemCentre(index, &x, &y);
    Pointer(x - 1, y);
    Pointer(x, y);
  }
  // Press and release happen over the same row, which is what a choice needs. The menu must be
  // open, because the row is located through its window.
  void Choose(size_t index) {
    Over(index);
    Button(true);
    Button(false);
  }
  std::vector<std::u32string> Labels() {
    std::vector<std::u32string> labels;
    // Text is read from ownedLabel, so every row that is not a separator must own its label;
    // building a string from a null pointer is undefined.
    for (size_t i = 0; i < Menu().count; i++) labels.push_back(Menu().items[i].separator ? U"---" : Menu().items[i].ownedLabel);
    return labels;
  }

  // The vector of rows ends with this call while the tests go on reading the menu's items, so they
  // rely on the menu keeping rows of its own.
  void Show(std::vector<MenuItem> items, bool useTags = false, UIElement *anchor = nullptr) {
    std::vector<MenuItem> owned = Owned(items);
    X11MenuShow(window, anchor, owned.data(), owned.size(), Chose, &choices, useTags, true);
    Events();
  }

  // What the menu window shows, as canvas pixels without alpha.
  std::vector<uint32_t> Shown(unsigned *width, unsigned *height) {
    int x, y;
    Geometry(&x, &y, width, height);
    // The pixels are pushed row by row, so point (x, y) is found at y * width + x. If no image
    // comes back the result is empty, which callers must check before indexing.
    XImage *image = XGetImage(display, Menu().window, 0, 0, *width, *height, AllPlanes, ZPixmap);
    std::vector<uint32_t> shown;
    for (unsigned row = 0; image && row < *height; row++) {
      for (unsigned column = 0; column < *width; column++) shown.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    }
    if (image) XDestroyImage(image);
    return shown;
  }
};

TEST_F(X11MenuTest, ColumnsAreAsWideAsTheirWidestLabel) {
  std::vector<MenuItem> items = {Item(U"Short"), Item(U"A much longer label"), Separator(), Item(U"B")};
  items.push_back(Item(U"Second column"));
  items.back().columnBreak = 1;
  items.push_back(Item(U"x"));
  int32_t width, height;
  X11MenuLayout(items.data(), items.size(), &width, &height);
  int32_t first = UIMeasureString(U"A much longer label", 0) + 40;
  int32_t second = UIMeasureString(U"Second column", 0) + 40;
  EXPECT_GT(first, second);
  // The separator at index 2 carries the column width too, though it has no text.
  for (size_t i = 0; i < 4; i++) EXPECT_EQ(items[i].columnWidth, first) << i;
  EXPECT_EQ(items[4].columnWidth, second);
  EXPECT_EQ(items[5].columnWidth, second);
  EXPECT_EQ(width, first + second);
  // The taller column decides: three items, one separator and the two margins give 57 + 9 + 8 =
  // 74, against 2 * 19 + 8 = 46 for the second column.
  EXPECT_EQ(height, 3 * 19 + 9 + 8);
  // Without any label to measure the width falls back to 20, and the height is just the margins. A
  // lone separator adds its 9 to that, giving 17.
  X11MenuLayout(nullptr, 0, &width, &height);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 8);
  std::vector<MenuItem> separators = {Separator()};
  X11MenuLayout(separators.data(), 1, &width, &height);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 17);
}

struct PlaceCase {
  const char *name;
  int32_t x, y, width, height;
  int32_t placedX, placedY, placedWidth, placedHeight;
};

class MenuPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(MenuPlacement, KeepsTheMenuOnTheScreenThatHoldsItsCorner) {
  // The four numbers are left, top, right and bottom edges, not a width and height: the second
  // screen spans x from 1920 to 3200. That is why a menu 200 wide at 3100 moves back to 3000, and
  // why x = 5000 lies on no screen.
  const X11ScreenRect screens[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  const PlaceCase &c = GetParam();
  // X11MenuPlace changes its arguments in place, so it works on copies of the constant case.
  int32_t x = c.x, y = c.y, width = c.width, height = c.height;
  X11MenuPlace(screens, 2, &x, &y, &width, &height);
  EXPECT_EQ(std::vector<int32_t>({x, y, width, height}),
            std::vector<int32_t>({c.placedX, c.placedY, c.placedWidth, c.placedHeight}));
}

// The menu's corner picks the screen. At x = 1800 a width of 200 would reach 2000, so the menu
// moves left to 1720 instead of running on to the second screen. A menu 1500 tall is cut to 1080
// and starts at the top. The names become test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuPlacement,
    ::testing::Values(PlaceCase{"Fits", 100, 100, 200, 300, 100, 100, 200, 300},
                      PlaceCase{"BelowTheBottom", 100, 900, 200, 300, 100, 780, 200, 300},
                      PlaceCase{"PastTheRightEdge", 1800, 100, 200, 300, 1720, 100, 200, 300},
                      PlaceCase{"TallerThanTheScreen", 100, 500, 200, 1500, 100, 0, 200, 1080},
                      PlaceCase{"SecondScreen", 3100, 1000, 200, 100, 3000, 924, 200, 100},
                      PlaceCase{"NoScreenHoldsIt", 5000, 100, 200, 300, 5000, 100, 200, 300}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(X11MenuTest, OpensUnderItsAnchorAndEndsAtTheScreensBottomWhenItDoesNotFit) {
  UIElement anchor = {};
  anchor.x = 100;
  anchor.y = 50;
  anchor.width = 80;
  anchor.height = 20;
  Show({Item(U"One"), Item(U"Two")}, false, &anchor);
  int x, y;
  unsigned width, height;
  Geometry(&x, &y, &width, &height);
  EXPECT_EQ(x, 100);
  // The menu starts at the anchor's lower edge: 50 + 20 = 70.
  EXPECT_EQ(y, 70);
  EXPECT_EQ(static_cast<int32_t>(height), 2 * 19 + 8);
  EXPECT_EQ(static_cast<int32_t>(width), Menu().width);

  // The editor near the screen's bottom right corner.
  XMoveWindow(display, window->window, 1780, 1000);
  // The move must have reached the server before the menu asks where the editor is.
  XSync(display, False);
  // The first menu is still open here. The anchor now lies at 1880, 1070 on the root, so the menu
  // fits neither to the right nor below and must end at both screen edges.
  Show({Item(U"One"), Item(U"Two"), Item(U"Three")}, false, &anchor);
  Geometry(&x, &y, &width, &height);
  EXPECT_EQ(y + static_cast<int>(height), 1080);
  EXPECT_EQ(x + static_cast<int>(width), 1920);
}

TEST_F(X11MenuTest, WithoutAnAnchorItOpensAtTheLastPointerPosition) {
  // These are set after the setup's pointer events were handled, and Show places the menu before
  // it handles more, so no motion event overwrites them.
  headless.ui->lastPointerX = 300;
  headless.ui->lastPointerY = 200;
  Show({Item(U"One")});
  int x, y;
  unsigned width, height;
  Geometry(&x, &y, &width, &height);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
}

class MenuChoice : public X11MenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuChoice, ReleasingOverAnItemCallsBackWithItsIndexOrTag) {
  bool useTags = GetParam();
  Show({Item(U"Alpha", 11), Item(U"Beta", 12), Separator(), Item(U"Gamma", 13)}, useTags);
  ASSERT_TRUE(Menu().open);
  EXPECT_EQ(Menu().hotIndex, -1) << "nothing is highlighted until the pointer moves";
  Choose(3);
  EXPECT_FALSE(Menu().open);
  // The index counts the separator, so Gamma is 3; with tags the same row reports 13.
  EXPECT_EQ(choices.chosen, std::vector<int32_t>{useTags ? 13 : 3});
  EXPECT_EQ(choices.users, std::vector<void *>{&choices});
}

INSTANTIATE_TEST_SUITE_P(Reports, MenuChoice, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "Tags" : "Indices"); });

// Leaves a mark that survives unless the editor paints its canvas again after the callback.
void MarksTheCanvas(MenuContext context) { context.ui->window->pixels[0] = 0x00123456; }

TEST_F(X11MenuTest, TheEditorIsPaintedAfreshAfterAChoice) {
  std::vector<MenuItem> items = Owned({Item(U"Load something")});
  X11MenuShow(window, nullptr, items.data(), items.size(), MarksTheCanvas, nullptr, false, true);
  Events();
  Over(0);
  // Clears any paint still owed, so the repaint checked below can come only from the choice and
  // not from an older dirty flag.
  EditorPaintIfDirty(headless.ui);
  ASSERT_FALSE(headless.ui->editor.dirty);
  Button(true);
  Button(false);
  EXPECT_FALSE(Menu().open);
  EXPECT_NE(window->pixels[0], 0x00123456u) << "the frame was not painted after the callback";
}

TEST_F(X11MenuTest, PressingOnOneItemAndReleasingOnAnotherChoosesNothing) {
  Show({Item(U"Alpha"), Item(U"Beta")});
  Over(0);
  Button(true);
  Over(1);
  Button(false);
  EXPECT_TRUE(Menu().open);
  EXPECT_TRUE(choices.chosen.empty());
}

TEST_F(X11MenuTest, SeparatorsAndDisabledItemsCannotBeChosen) {
  std::vector<MenuItem> items = {Item(U"Alpha"), Separator(), Item(U"Off")};
  // Flags must be set before Show, which hands the menu copies of these rows.
  items[2].disabled = 1;
  Show(items);
  Choose(1);
  Choose(2);
  EXPECT_TRUE(Menu().open);
  EXPECT_TRUE(choices.chosen.empty());
}

TEST_F(X11MenuTest, LeavingKeepsTheLastItemHighlightedAndAReleaseOutsideChoosesNothing) {
  Show({Item(U"Alpha"), Item(U"Beta")});
  Over(1);
  Button(true);
  int x, y;
  unsigned width, height;
  Geometry(&x, &y, &width, &height);
  // The button is still held while the pointer goes 40 pixels past the menu's right edge.
  Pointer(x + static_cast<int>(width) + 40, y + 10);
  EXPECT_EQ(Menu().hotIndex, 1);
  Button(false);
  EXPECT_TRUE(choices.chosen.empty());
}

TEST_F(X11MenuTest, EscapeClosesTheMenuAndOtherKeysDoNothing) {
  Show({Item(U"Alpha")});
  Key(XK_z);
  EXPECT_TRUE(Menu().open);
  EXPECT_EQ(headless.ui->synth.noteCount, 0u) << "a key played a note with a menu open";
  Key(XK_Escape);
  EXPECT_FALSE(Menu().open);
  EXPECT_TRUE(choices.chosen.empty());
}

TEST_F(X11MenuTest, APressOutsideTheMenuClosesIt) {
  Show({Item(U"Alpha")});
  Pointer(900, 600);
  Button(true);
  // The press alone closes the menu; the release that follows must not count as a choice.
  EXPECT_FALSE(Menu().open);
  Button(false);
  EXPECT_TRUE(choices.chosen.empty());
}

std::vector<std::u32string> chosenLabels;

void ShowsAnother(MenuContext context) {
  PlatformWindow *window = context.ui->window;
  // The label is copied before the next menu is shown, so the record does not depend on what
  // showing it does to menu.chosen.
  chosenLabels.push_back(window->menu.chosen.ownedLabel);
  std::vector<MenuItem> items = Owned({Item(U"Inner one"), Item(U"Inner two")});
  X11MenuShow(window, nullptr, items.data(), items.size(), Chose, nullptr, false, true);
}

TEST_F(X11MenuTest, AMenuCanBeOpenedFromAMenusCallback) {
  chosenLabels.clear();
  std::vector<MenuItem> items = Owned({Item(U"Outer"), Item(U"Opens another")});
  X11MenuShow(window, nullptr, items.data(), items.size(), ShowsAnother, nullptr, false, true);
  Events();
  Choose(1);
  EXPECT_EQ(chosenLabels, std::vector<std::u32string>{U"Opens another"});
  // The inner menu was opened while the outer one's choice was being handled, so finishing that
  // choice must not close it. The steps below need its window.
  ASSERT_TRUE(Menu().open);
  EXPECT_EQ(Labels(), (std::vector<std::u32string>{U"Inner one", U"Inner two"}));
  Choose(1);
  EXPECT_EQ(choices.chosen, std::vector<int32_t>{1});
}

TEST_F(X11MenuTest, IsPaintedWithTheMenuColours) {
  uiState.scale = 150;
  // Brings the window and canvas to the new scale before a menu is opened over them.
  X11WindowResize(headless.ui);
  std::vector<MenuItem> items = {Item(U"Save patch..."), Item(U"Checked"), Separator(), Item(U"Folder"),
                                 Item(U"Disabled")};
  items[1].checked = 1;
  items[3].submenu = 1;
  items[4].disabled = 1;
  items.push_back(Item(U"Next column"));
  items.back().columnBreak = 1;
  Show(items);
  Over(0);
  unsigned width, height;
  std::vector<uint32_t> shown = Shown(&width, &height);
  // Stops here if the image could not be read, since At indexes without a bounds check.
  ASSERT_EQ(shown.size(), static_cast<size_t>(width) * height);
  auto At = [&](int x, int y) { return shown[static_cast<size_t>(y) * width + x]; };
  uint32_t border = uiState.palette[PAL_MENU_BORDER] & 0xFFFFFF;
  uint32_t background = uiState.palette[PAL_MENU_BACKGROUND] & 0xFFFFFF;
  uint32_t hot = uiState.palette[PAL_MENU_ITEM_HOT] & 0xFFFFFF;
  // A border of 3 pixels at 150 %.
  for (int i = 0; i < 3; i++) EXPECT_EQ(At(i, height / 2), border) << i;
  EXPECT_EQ(At(3, height / 2), background);
  // Counting from the right, width - 3 is the innermost of the three border pixels.
  EXPECT_EQ(At(static_cast<int>(width) - 3, height / 2), border);
  // The hot row is filled from 4 units in.
  EXPECT_EQ(At(5 * 150 / 100 + 1, (4 + 2) * 150 / 100), hot);
  // The checked item's square, in the icon colour.
  EXPECT_EQ(At((8 + 3) * 150 / 100, (4 + 19 + 9) * 150 / 100), uiState.palette[PAL_MENU_ICON] & 0xFFFFFF);
  // The second column's dividing line.
  int line = Menu().items[0].columnWidth * 150 / 100;
  // The line stands where the first column ends, at its scaled width, and is sampled at pixel row
  // 7, just below the top border.
  EXPECT_EQ(At(line, 5 * 150 / 100), border);
  // TAMSINE_MENU_SHOT names a file for a picture of the open menu, to look at.
  if (const char *shot = getenv("TAMSINE_MENU_SHOT")) {
    FILE *file = fopen(shot, "wb");
    fprintf(file, "P6\n%u %u\n255\n", width, height);
    for (uint32_t pixel : shown) {
      // Takes red, green and blue from the high byte down, the order a binary PPM expects:
      // 0x123456 is written as 12, 34, 56.
      unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                              static_cast<unsigned char>(pixel)};
      fwrite(rgb, 1, 3, file);
    }
    fclose(file);
  }
}

// The patch menu: a top level, categories and folders of our own.

const WideChar kTop[] = U"/home/u/Patches/*";
const WideChar kFolderA[] = U"/home/u/Patches/A/*";
const WideChar kFolderDeep[] = U"/home/u/Patches/A/Deep/*";

// The data is either a small number cast to a pointer, for a category, or a folder path ending in
// a wildcard. The const_cast is needed because the field is not const.
MenuItem Folder(const char32_t *label, const void *data) {
  MenuItem item = Item(label);
  item.submenu = 1;
  item.submenuData = const_cast<void *>(data);
  return item;
}
MenuItem Back() {
  MenuItem item = Item(U"Back", kPatchMenuBackTag);
  item.backArrow = 1;
  return item;
}

std::vector<MenuItem> folderItems;

// Stands in for the editor's folder builder and also checks how the menu calls it: never for the
// top level, with the list itself as the user pointer and with nothing chosen yet.
void FakeFolder(MenuItemList *list, MenuContext context, bool topLevel, void *data, bool separateMenu) {
  EXPECT_FALSE(topLevel);
  EXPECT_TRUE(separateMenu);
  EXPECT_EQ(context.user, list);
  EXPECT_EQ(context.chosen, -1);
  // The category numbers must be ruled out first, because the later branch reads data as a string.
  // That branch compares lengths before memcmp, so a shorter path is not read past its end.
  if (data == reinterpret_cast<void *>(3)) {
    folderItems = {Back(), Separator(), Item(U"LD One"), Item(U"LD Two")};
  } else if (data == reinterpret_cast<void *>(16)) {
    folderItems = {Back(), Separator(), Item(U"1 init")};
  } else if (WideStringLength(static_cast<WideChar *>(data)) == WideStringLength(kFolderA) &&
             memcmp(data, kFolderA, sizeof kFolderA) == 0) {
    folderItems = {Back(), Separator(), Folder(U"Deep", kFolderDeep), Item(U"Pad")};
  } else {
    folderItems = {Back(), Separator(), Item(U"Deepest")};
  }
  // As the editor's build does: rows with labels of their own.
  folderItems = Owned(folderItems);
  list->items = static_cast<MenuItem *>(malloc(folderItems.size() * sizeof(MenuItem)));
  // This copies the label pointers and not the text, so the list's rows and folderItems share the
  // same strings; folderItems must not free them.
  memcpy(list->items, folderItems.data(), folderItems.size() * sizeof(MenuItem));
  list->count = list->capacity = folderItems.size();
}

void PatchChosen(const WideChar *title, MenuContext context) {
  choices.titles.push_back(title);
  choices.chosen.push_back(context.chosen);
  choices.users.push_back(context.user);
}

class PatchMenuTest : public X11MenuTest {
 protected:
  // Read when the fixture is constructed, before SetUp installs the fake, so TearDown can restore
  // it even when setup stopped early.
  X11PatchMenuFolderItems saved = x11PatchMenuFolderItems;
  // The order must match the rows ShowTop builds; the two dashed entries stand for separators and
  // are not used as labels there.
  std::vector<std::u32string> top = {U"Save patch...", U"Recent patches", U"---", U"Leads", U"---", U"A", U"Lead"};

  void SetUp() override {
    X11MenuTest::SetUp();
    if (HasFatalFailure()) return;
    x11PatchMenuFolderItems = FakeFolder;
    ShowTop();
  }
  void ShowTop() {
    // The caller's labels live only until the call returns.
    std::vector<std::u32string> labels(top);
    std::vector<MenuItem> items = {Item(labels[0].c_str(), 1), Folder(labels[1].c_str(), reinterpret_cast<void *>(16)),
                                   Separator(), Folder(labels[3].c_str(), reinterpret_cast<void *>(3)), Separator(),
                                   Folder(labels[5].c_str(), kFolderA), Item(labels[6].c_str())};
    // The editor's top level carries labels of its own, which the menu takes over.
    items[0] = Owned({items[0]})[0];
    X11PatchMenuShow(window, nullptr, items.data(), items.size(), PatchChosen, const_cast<WideChar *>(kTop));
    // A null here shows that the menu took the pointer over, so the caller must not free that
    // label.
    EXPECT_EQ(items[0].ownedLabel, nullptr);
    // Overwrites the borrowed labels with text of the same length. A menu that had kept the
    // pointers instead of copying would now show # signs.
    for (std::u32string &label : labels) label.assign(label.size(), U'#');
    Events();
  }
  void TearDown() override {
    x11PatchMenuFolderItems = saved;
    X11MenuTest::TearDown();
  }
};

TEST_F(PatchMenuTest, ACategoryOpensAsAMenuOfItsOwnAndItsPatchesAreChosenWithItsData) {
  EXPECT_EQ(Labels(), top);
  Choose(3);
  ASSERT_TRUE(Menu().open);
  EXPECT_EQ(Labels(), (std::vector<std::u32string>{U"Back", U"---", U"LD One", U"LD Two"}));
  EXPECT_TRUE(choices.titles.empty());
  Choose(3);
  EXPECT_EQ(choices.titles, std::vector<std::u32string>{U"LD Two"});
  // The patch menu reports tags, so LD Two gives its tag 0 and not its index 3. The user pointer
  // is the data of the category it was chosen from.
  EXPECT_EQ(choices.chosen, std::vector<int32_t>{0});
  EXPECT_EQ(choices.users, std::vector<void *>{reinterpret_cast<void *>(3)});
}

TEST_F(PatchMenuTest, BackFromACategoryShowsTheTopLevelAgain) {
  Choose(1);
  EXPECT_EQ(Labels()[2], U"1 init");
  Choose(0);
  ASSERT_TRUE(Menu().open);
  EXPECT_EQ(Labels(), top);
  Choose(0);
  EXPECT_EQ(choices.titles, std::vector<std::u32string>{U"Save patch..."});
  EXPECT_EQ(choices.chosen, std::vector<int32_t>{1});
  // After going back, the top level's own data must be reported again, not the 16 of the category
  // just left.
  EXPECT_EQ(choices.users, std::vector<void *>{const_cast<WideChar *>(kTop)});
}

TEST_F(PatchMenuTest, BackFromAFolderGoesUpOneFolderAtATime) {
  Choose(5);
  EXPECT_EQ(Labels()[2], U"Deep");
  Choose(2);
  EXPECT_EQ(Labels()[2], U"Deepest");
  Choose(0);
  // The fake returns Deep only for the exact path of A, so this also proves that the parent path
  // was rebuilt with its wildcard ending.
  EXPECT_EQ(Labels()[2], U"Deep") << "the parent of Deep is A";
  Choose(3);
  EXPECT_EQ(choices.titles, std::vector<std::u32string>{U"Pad"});
  ASSERT_EQ(choices.users.size(), 1u);
  // Compared as text because the menu may pass a path of its own rather than the constant's
  // address.
  EXPECT_EQ(std::u32string(static_cast<WideChar *>(choices.users[0])), kFolderA);
  // Choosing Pad ended that menu, so the second walk starts from a new one.
  ShowTop();
  Choose(5);
  Choose(0);
  // The fake never produces these rows, so they must come from what the menu kept of its top
  // level.
  EXPECT_EQ(Labels(), top) << "the parent of A is the user patch folder: the top level";
}

}  // namespace

/*
 * Takes menu items all the way to the callback, first in separate stages and then as whole
 * showings. Items become rows, a row is recorded as a choice, the choice is taken, and a finish
 * call passes it to the callback. The showing tests replace the global `cocoaMenuPopUp` with a
 * scripted function, so the steps in a script must be in the same order as the menus shown.
 * Callbacks and the fake editor write to static vectors, which the fixtures clear before each
 * test.
 */
#include "platform/macos/cocoa_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/macos/editor_fake.h"
#include "tests/support/wide.h"

namespace {

// The item keeps the `label` pointer itself, so the text has to outlive the item. That is why the
// tests hold converted names in a local `WidePointer`.
MenuItem Item(const WideChar *label, int32_t tag, uint8_t disabled = 0, uint8_t checked = 0) {
  MenuItem item = {};
  item.label = label;
  item.tag = tag;
  item.disabled = disabled;
  item.checked = checked;
  return item;
}

MenuItem Separator() {
  MenuItem item = {};
  item.separator = 1;
  return item;
}

// The label is a heap string that somebody must free: the finish call does it for items passed to
// it, and a test that only builds rows does it by hand.
MenuItem Owned(const char *label, int32_t tag) {
  MenuItem item = {};
  item.ownedLabel = WideStringFromBytes(label, -1);
  item.tag = tag;
  return item;
}

// `data` identifies the folder. When a row inside it is chosen, this pointer reaches the callback
// as `user`.
MenuItem Folder(const WideChar *label, void *data) {
  MenuItem item = Item(label, 0);
  item.submenu = 1;
  item.submenuData = data;
  return item;
}

struct Chosen {
  static inline std::vector<std::string> calls;
  // Logs "init" when the context has an editor pointer, which the fake's `menuContextInit` sets,
  // so the text shows whether the context was initialised before the callback.
  static void Menu(MenuContext context) {
    calls.push_back("chosen " + std::to_string(context.chosen) + " user " +
                    std::to_string(reinterpret_cast<uintptr_t>(context.user)) +
                    (context.editor ? " init" : " bare"));
  }
  static void Patch(const WideChar *title, MenuContext context) {
    calls.push_back("patch " + Narrow(title) + " tag " + std::to_string(context.chosen) + " user " +
                    std::to_string(reinterpret_cast<uintptr_t>(context.user)));
  }
};

class CocoaMenu : public CocoaTest {
 protected:
  void SetUp() override {
    CocoaTest::SetUp();
    Chosen::calls.clear();
  }
};

TEST_F(CocoaMenu, RowsShowLabelsOrOwnedCopiesAndMarkInvalidText) {
  WidePointer bad = Wide("Bad \xff name");
  MenuItem items[] = {Item(U"Load", 7, 0, 1), Separator(), Item(bad.get(), 8, 1), Owned("Copy \xc3\xa9", 9)};
  CocoaMenuRows rows;
  // With `true` a row takes its item's tag, with `false` the item's index. The fourth item
  // therefore has tag 9 here and 3 in the second build.
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 4, true, &rows));
  ASSERT_EQ(rows.count, 4u);
  EXPECT_STREQ(rows.rows[0].title, "Load");
  EXPECT_TRUE(rows.rows[0].checked && rows.rows[0].enabled);
  EXPECT_TRUE(rows.rows[1].separator);
  EXPECT_EQ(rows.rows[1].title, nullptr);
  EXPECT_STREQ(rows.rows[2].title, "(invalid)");
  EXPECT_FALSE(rows.rows[2].enabled);
  EXPECT_STREQ(rows.rows[3].title, "Copy \xc3\xa9");
  EXPECT_EQ(rows.rows[3].tag, 9);
  CocoaMenuRowsFree(&rows);
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 4, false, &rows));
  EXPECT_EQ(rows.rows[3].tag, 3);  // the index, counting the separator
  CocoaMenuRowsFree(&rows);
  // Freeing the rows leaves the items' own labels alone: the second build reads this label again
  // after the first rows are gone, and the test still has to free it.
  free(items[3].ownedLabel);
}

TEST_F(CocoaMenu, OnlyChoosableRowsAreRecorded) {
  MenuItem items[] = {Item(U"A", 1), Item(U"Off", 2, 1), Separator(), Folder(U"Folder", nullptr), Item(U"B", 5)};
  CocoaMenuRows rows;
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 5, true, &rows));
  CocoaMenuChoice choice = {};
  // Rows 1 to 3 are the disabled item, the separator and the folder. Recording any of them must
  // leave `made` false.
  for (size_t i = 1; i < 4; i++) CocoaMenuRecord(&choice, &rows.rows[i], nullptr);
  EXPECT_FALSE(choice.made);
  CocoaMenuRecord(&choice, &rows.rows[0], nullptr);
  // A later record replaces an earlier one: row 0 was recorded just before, yet the title, tag and
  // data are those of row 4.
  CocoaMenuRecord(&choice, &rows.rows[4], reinterpret_cast<void *>(3));
  EXPECT_EQ(Narrow(choice.title), "B");
  EXPECT_EQ(choice.tag, 5);
  EXPECT_EQ(choice.data, reinterpret_cast<void *>(3));
  // Taking moves the choice out. The source is left empty and the title now belongs to `taken`, so
  // it is freed through that copy.
  CocoaMenuChoice taken = CocoaMenuTake(&choice);
  EXPECT_FALSE(choice.made);
  EXPECT_EQ(choice.title, nullptr);
  free(taken.title);
  CocoaMenuRowsFree(&rows);
}

TEST_F(CocoaMenu, DismissingCallsNothingAndStillFreesTheOwnedLabels) {
  MenuItem items[] = {Owned("One", 1), Owned("Two", 2)};
  CocoaMenuFinish(ui, nullptr, CocoaMenuChoice{}, Chosen::Menu, nullptr, items, 2);
  EXPECT_TRUE(Chosen::calls.empty());
  EXPECT_EQ(items[0].ownedLabel, nullptr);
  EXPECT_EQ(items[1].ownedLabel, nullptr);
  // An empty editor log also shows that no hover reset is sent when nothing was chosen.
  EXPECT_TRUE(FakeEditor::calls.empty());
}

TEST_F(CocoaMenu, AChoiceCallsBackWithAnInitialisedContextThenResetsHover) {
  MenuItem items[] = {Item(U"A", 1), Item(U"B", 2)};
  CocoaMenuRows rows;
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 2, false, &rows));
  CocoaMenuChoice choice = {};
  CocoaMenuRecord(&choice, &rows.rows[1], nullptr);
  // The hook writes to the same vector as the callback, so one comparison checks the order of the
  // two events as well as their presence.
  FakeEditor::onMoved = [] { Chosen::calls.push_back("hover reset"); };
  CocoaMenuFinish(ui, nullptr, CocoaMenuTake(&choice), Chosen::Menu, reinterpret_cast<void *>(42), items, 2);
  EXPECT_EQ(Chosen::calls, (std::vector<std::string>{"chosen 1 user 42 init", "hover reset"}));
  CocoaMenuRowsFree(&rows);
}

// The native menus, scripted: each showing runs the next step, which may record a choice.
struct FakePopUp {
  static inline std::vector<std::function<void(CocoaMenuShowing *)>> script;
  static inline std::vector<std::string> shown;

  // Logs the rows and the position, then runs the next step. An empty script fails the test and
  // returns without a choice.
  static void Run(CocoaMenuShowing *showing) {
    std::string rows;
    for (size_t i = 0; i < showing->rows.count; i++) {
      rows += (i ? " | " : "") + std::string(showing->rows.rows[i].title ? showing->rows.rows[i].title : "---");
    }
    shown.push_back(rows + " at " + std::to_string(static_cast<int>(showing->x)) + "," +
                    std::to_string(static_cast<int>(showing->y)));
    ASSERT_FALSE(script.empty());
    // The step is copied and removed before it runs, so a menu opened during the step would get
    // the next entry and not this one again.
    auto step = script.front();
    script.erase(script.begin());
    step(showing);
  }
  // The choice goes into the window, not the showing. The null data means the callback gets the
  // `user` value that was given to the show call.
  static std::function<void(CocoaMenuShowing *)> Choose(size_t row) {
    return [row](CocoaMenuShowing *s) { CocoaMenuRecord(&s->window->chosen, &s->rows.rows[row], nullptr); };
  }
  static std::function<void(CocoaMenuShowing *)> Dismiss() {
    return [](CocoaMenuShowing *) {};
  }
  // Opens the folder of `row` twice, as a user moving in and out of it would, then chooses its `inner` row.
  static std::function<void(CocoaMenuShowing *)> ChooseInFolder(size_t row, size_t inner) {
    return [row, inner](CocoaMenuShowing *s) {
      // The folder is looked up by its data pointer, and its rows exist only once it has been
      // filled. Filling it twice lets the test check that the editor is asked for the items once.
      CocoaSubmenu *folder = CocoaMenuShowingFolder(s, s->rows.rows[row].submenuData);
      CocoaSubmenuFill(folder);
      CocoaSubmenuFill(folder);
      CocoaMenuRecord(&s->window->chosen, &folder->rows.rows[inner], folder->data);
    };
  }
};

class CocoaMenuShowTest : public CocoaMenu {
 protected:
  void SetUp() override {
    CocoaMenu::SetUp();
    // A showing stores its choice in the window, so one must exist first. Creating it logs canvas
    // and folder calls, which are then cleared.
    ASSERT_NE(CocoaWindowCreate(ui, nullptr), nullptr);
    FakeEditor::calls.clear();
    FakePopUp::script.clear();
    FakePopUp::shown.clear();
    cocoaMenuPopUp = FakePopUp::Run;
  }
  void TearDown() override {
    cocoaMenuPopUp = nullptr;
    // A step left over means that fewer menus were shown than the test scripted.
    EXPECT_TRUE(FakePopUp::script.empty());
    CocoaMenu::TearDown();
  }
};

TEST_F(CocoaMenuShowTest, AChosenItemReachesTheCallbackByIndexOrTag) {
  FakeEditor::rect[0] = 10;
  FakeEditor::rect[1] = 20;
  FakeEditor::rect[2] = 30;
  FakeEditor::rect[3] = 40;
  FakePopUp::script = {FakePopUp::Choose(2), FakePopUp::Choose(2), FakePopUp::Dismiss()};
  MenuItem items[] = {Item(U"A", 100), Separator(), Item(U"B", 300)};
  // The same row is reported as 2, its index counting the separator, when the last argument is
  // false, and as tag 300 when it is true.
  CocoaMenuShow(ui, nullptr, items, 3, Chosen::Menu, reinterpret_cast<void *>(1), false);
  CocoaMenuShow(ui, nullptr, items, 3, Chosen::Menu, reinterpret_cast<void *>(2), true);
  CocoaMenuShow(ui, nullptr, items, 3, Chosen::Menu, reinterpret_cast<void *>(3), true);
  EXPECT_EQ(Chosen::calls, (std::vector<std::string>{"chosen 2 user 1 init", "chosen 300 user 2 init"}));
  // The anchor is at 10,20 and 40 high, so the menu opens at 696 - 20 - 40 - 1 = 635 in the upward
  // view axis.
  EXPECT_EQ(FakePopUp::shown[0], "A | --- | B at 10,635");
}

// A menu shown from another menu's callback starts with nothing chosen: dismissing it calls nothing,
// and the outer title is freed once (AddressSanitizer would see a second free).
TEST_F(CocoaMenuShowTest, AMenuShownFromACallbackDoesNotActOnTheOuterChoice) {
  FakePopUp::script = {FakePopUp::Choose(0), FakePopUp::Dismiss(), FakePopUp::Choose(1)};
  // The lambda must convert to a plain function pointer and so cannot capture; the static variable
  // carries the instance into it.
  static MyPlugin *instance;
  instance = ui;
  auto outer = [](MenuContext context) {
    Chosen::Menu(context);
    MenuItem inner[] = {Owned("Inner", 21), Owned("Other", 22)};
    CocoaMenuShow(instance, nullptr, inner, 2, Chosen::Menu, reinterpret_cast<void *>(7), true);
    EXPECT_EQ(inner[0].ownedLabel, nullptr);
  };
  MenuItem items[] = {Owned("Outer", 11)};
  CocoaMenuShow(ui, nullptr, items, 1, outer, nullptr, true);
  // Then a second inner menu from the outside, which is answered.
  MenuItem again[] = {Item(U"X", 31), Item(U"Y", 32)};
  CocoaMenuShow(ui, nullptr, again, 2, Chosen::Menu, nullptr, true);
  // No entry has user 7. One would mean that the dismissed inner menu had acted on the outer
  // choice.
  EXPECT_EQ(Chosen::calls, (std::vector<std::string>{"chosen 11 user 0 init", "chosen 32 user 0 init"}));
}

TEST_F(CocoaMenuShowTest, APatchFolderIsFilledOnceAndItsChoiceCarriesItsData) {
  void *recent = reinterpret_cast<void *>(16);
  void *top = reinterpret_cast<void *>(99);
  FakeEditor::folderItems = {Item(U"Recent One", 4), Item(U"Recent Two", 5)};
  // The first showing picks "Recent Two", so `user` is the folder's 16. The second picks the
  // top-level row "Init", so it is `top`, 99.
  FakePopUp::script = {FakePopUp::ChooseInFolder(1, 1), FakePopUp::Choose(0)};
  MenuItem items[] = {Item(U"Init", 1), Folder(U"Recent", recent)};
  CocoaPatchMenuShow(ui, nullptr, items, 2, Chosen::Patch, top);
  CocoaPatchMenuShow(ui, nullptr, items, 2, Chosen::Patch, top);
  EXPECT_EQ(Chosen::calls, (std::vector<std::string>{"patch Recent Two tag 5 user 16", "patch Init tag 1 user 99"}));
  std::vector<std::string> updates;
  // The editor log can hold other calls too, so only the lines that begin with "update" are
  // counted.
  for (const std::string &call : FakeEditor::calls) {
    if (call.rfind("update", 0) == 0) updates.push_back(call);
  }
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_NE(updates[0].find("top=0"), std::string::npos);
  EXPECT_NE(updates[0].find("separate=0"), std::string::npos);
}

// A patch whose name is not valid UTF-8 shows "(invalid)", but its own name reaches the callback.
TEST_F(CocoaMenu, APatchWithAnInvalidNameIsLoadedByItsOwnName) {
  WidePointer name = Wide("Lead \xe9t\xe9");
  MenuItem items[] = {Item(name.get(), 3)};
  CocoaMenuRows rows;
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 1, true, &rows));
  EXPECT_STREQ(rows.rows[0].title, "(invalid)");
  CocoaMenuChoice choice = {};
  CocoaMenuRecord(&choice, &rows.rows[0], nullptr);
  CocoaPatchMenuFinish(ui, nullptr, CocoaMenuTake(&choice), Chosen::Patch, nullptr);
  EXPECT_EQ(Chosen::calls, std::vector<std::string>{"patch Lead \xe9t\xe9 tag 3 user 0"});
  CocoaMenuRowsFree(&rows);
}

}  // namespace

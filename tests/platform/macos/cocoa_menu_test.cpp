#include "platform/macos/cocoa_menu.h"

#include <gtest/gtest.h>

#include "tests/platform/macos/editor_fake.h"
#include "tests/support/wide.h"

namespace {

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

MenuItem Owned(const char *label, int32_t tag) {
  MenuItem item = {};
  item.ownedLabel = WideStringFromBytes(label, -1);
  item.tag = tag;
  return item;
}

MenuItem Folder(const WideChar *label, void *data) {
  MenuItem item = Item(label, 0);
  item.submenu = 1;
  item.submenuData = data;
  return item;
}

struct Chosen {
  static inline std::vector<std::string> calls;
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
  free(items[3].ownedLabel);
}

TEST_F(CocoaMenu, OnlyChoosableRowsAreRecorded) {
  MenuItem items[] = {Item(U"A", 1), Item(U"Off", 2, 1), Separator(), Folder(U"Folder", nullptr), Item(U"B", 5)};
  CocoaMenuRows rows;
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 5, true, &rows));
  CocoaMenuChoice choice = {};
  for (size_t i = 1; i < 4; i++) CocoaMenuRecord(&choice, &rows.rows[i], nullptr);
  EXPECT_FALSE(choice.made);
  CocoaMenuRecord(&choice, &rows.rows[0], nullptr);
  CocoaMenuRecord(&choice, &rows.rows[4], reinterpret_cast<void *>(3));
  EXPECT_EQ(Narrow(choice.title), "B");
  EXPECT_EQ(choice.tag, 5);
  EXPECT_EQ(choice.data, reinterpret_cast<void *>(3));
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
  EXPECT_TRUE(FakeEditor::calls.empty());
}

TEST_F(CocoaMenu, AChoiceCallsBackWithAnInitialisedContextThenResetsHover) {
  MenuItem items[] = {Item(U"A", 1), Item(U"B", 2)};
  CocoaMenuRows rows;
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 2, false, &rows));
  CocoaMenuChoice choice = {};
  CocoaMenuRecord(&choice, &rows.rows[1], nullptr);
  FakeEditor::onMoved = [] { Chosen::calls.push_back("hover reset"); };
  CocoaMenuFinish(ui, nullptr, CocoaMenuTake(&choice), Chosen::Menu, reinterpret_cast<void *>(42), items, 2);
  EXPECT_EQ(Chosen::calls, (std::vector<std::string>{"chosen 1 user 42 init", "hover reset"}));
  CocoaMenuRowsFree(&rows);
}

// A menu shown from another menu's callback: the outer choice was taken out before calling back, so
// the inner menu, dismissed, calls nothing, and the outer title is freed once (AddressSanitizer
// would see a second free).
TEST_F(CocoaMenu, AMenuOpenedFromACallbackDoesNotActOnTheOuterChoice) {
  PlatformWindow *window = CocoaWindowCreate(ui, nullptr);
  static PlatformWindow *shared;
  static MyPlugin *instance;
  shared = window;
  instance = ui;
  MenuItem items[] = {Item(U"Outer", 11)};
  CocoaMenuRows rows;
  ASSERT_TRUE(CocoaMenuRowsBuild(items, 1, true, &rows));
  CocoaMenuRecord(&window->chosen, &rows.rows[0], nullptr);
  auto outer = [](MenuContext context) {
    Chosen::Menu(context);
    // The inner menu is dismissed: nothing is recorded while it is open.
    CocoaMenuFinish(instance, nullptr, CocoaMenuTake(&shared->chosen), Chosen::Menu, nullptr, nullptr, 0);
  };
  CocoaMenuFinish(ui, nullptr, CocoaMenuTake(&window->chosen), outer, nullptr, items, 1);
  EXPECT_EQ(Chosen::calls, std::vector<std::string>{"chosen 11 user 0 init"});
  CocoaMenuRowsFree(&rows);
}

TEST_F(CocoaMenu, APatchFolderIsFilledOnceAndItsChoiceCarriesItsData) {
  void *folderData = reinterpret_cast<void *>(16);
  void *topData = reinterpret_cast<void *>(99);
  FakeEditor::folderItems = {Item(U"Recent One", 4), Item(U"Recent Two", 5)};
  CocoaSubmenu submenu = {ui, folderData, 0, {}};
  EXPECT_TRUE(CocoaSubmenuFill(&submenu));
  EXPECT_FALSE(CocoaSubmenuFill(&submenu));
  EXPECT_EQ(FakeEditor::calls.size(), 1u);
  EXPECT_EQ(FakeEditor::calls[0].substr(0, 11), "update top=");
  EXPECT_NE(FakeEditor::calls[0].find("top=0"), std::string::npos);
  EXPECT_NE(FakeEditor::calls[0].find("separate=0"), std::string::npos);
  ASSERT_EQ(submenu.rows.count, 2u);

  CocoaMenuChoice choice = {};
  CocoaMenuRecord(&choice, &submenu.rows.rows[1], submenu.data);
  CocoaPatchMenuFinish(ui, nullptr, CocoaMenuTake(&choice), Chosen::Patch, topData);
  MenuItem top[] = {Item(U"Init", 1)};
  CocoaMenuRows topRows;
  ASSERT_TRUE(CocoaMenuRowsBuild(top, 1, true, &topRows));
  CocoaMenuRecord(&choice, &topRows.rows[0], nullptr);
  CocoaPatchMenuFinish(ui, nullptr, CocoaMenuTake(&choice), Chosen::Patch, topData);
  EXPECT_EQ(Chosen::calls, (std::vector<std::string>{"patch Recent Two tag 5 user 16", "patch Init tag 1 user 99"}));
  CocoaMenuRowsFree(&topRows);
  CocoaSubmenuFree(&submenu);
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

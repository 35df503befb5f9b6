// The recording test platform answers as the platform contract says, since every other test relies on it.
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/platform.h"
#include "runtime/file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"

namespace {

// What the last callback received. The call count tells a callback that never came from one that
// brought empty text.
struct Seen {
  int calls = 0;
  MenuContext context = {};
  std::string text;
  int file = -2;
};
// The callbacks are plain functions or lambdas without captures, so they have to leave their
// results in a global.
Seen seen;

void RecordMenu(MenuContext context) {
  seen.calls++;
  seen.context = context;
}

class TestPlatformTest : public testing::Test {
 protected:
  // The tests count recorded calls and queue answers, so nothing may be left over from the test
  // before.
  void SetUp() override {
    TestPlatformReset();
    seen = Seen();
  }
};

// The item owns the wide copy of its label until a menu is shown with it.
MenuItem Item(const char *label, int32_t tag, uint8_t separator = 0, uint8_t disabled = 0) {
  MenuItem item = {};
  item.ownedLabel = WideStringFromBytes(label, -1);
  item.tag = tag;
  item.separator = separator;
  item.disabled = disabled;
  return item;
}

}  // namespace

TEST_F(TestPlatformTest, MenusReportTheChoiceByTagOrIndexAndFreeOwnedLabels) {
  struct Case {
    int answer;
    bool useTags;
    int calls;
    int32_t chosen;
  } cases[] = {
      {2, true, 1, 30},   // tag
      {2, false, 1, 2},   // index
      {1, false, 0, 0},   // a separator cannot be chosen
      {3, false, 0, 0},   // nor a disabled item
      {-1, false, 0, 0},  // dismissed
      {9, false, 0, 0},   // out of range
  };
  int user = 0;
  for (const Case &c : cases) {
    seen = Seen();
    // The items are built anew for each case, because showing the menu frees their labels.
    MenuItem items[] = {Item("One", 10), Item("", 20, 1), Item("Three", 30), Item("Four", 40, 0, 1)};
    // The answer is the position in the menu, not the tag. Position 2 is "Three", reported as 30
    // with tags and as 2 without.
    TestPlatformAnswerMenu(c.answer);
    PlatformMenuShow2(nullptr, nullptr, items, 4, RecordMenu, &user, c.useTags, true);
    EXPECT_EQ(seen.calls, c.calls) << c.answer;
    if (c.calls) {
      EXPECT_EQ(seen.context.chosen, c.chosen);
      EXPECT_EQ(seen.context.user, &user);
    }
    // The labels are released whether or not a choice was made, dismissed menus included.
    for (const MenuItem &item : items) EXPECT_EQ(item.ownedLabel, nullptr);
  }
  auto shows = TestPlatformCallsOf("PlatformMenuShow2");
  ASSERT_EQ(shows.size(), 6u);
  EXPECT_EQ(shows[0][0], "One; -; Three; Four [disabled]");
}

TEST_F(TestPlatformTest, PromptsAndChoosersCallBackOnlyWhenConfirmed) {
  auto onText = [](const char *text, MenuContext context) {
    seen.calls++;
    seen.text = text;
    seen.context = context;
  };
  int user = 0;
  // No answer is queued yet, so this prompt counts as dismissed and must not call back.
  DialogShowTextPrompt(nullptr, "Name:", "init", onText, &user, nullptr);
  EXPECT_EQ(seen.calls, 0);
  // Empty text is still a confirmed answer, distinct from having none.
  TestPlatformAnswerText("");
  DialogShowTextPrompt(nullptr, "Name:", "init", onText, &user, nullptr);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.text, "");
  EXPECT_EQ(seen.context.user, &user);
  EXPECT_EQ(TestPlatformCallsOf("DialogShowTextPrompt")[0], (std::vector<std::string>{"Name:", "init"}));

  TempFolder folder;
  folder.Write("a.synthpatch", "x");
  // The callback owns the handle it is given and must close it, or the outstanding count checked
  // at the end would not return to zero.
  auto onFile = [](MyPlugin *, void *, int file, const WideChar *path) {
    seen.calls++;
    seen.file = file;
    seen.text = Narrow(path);
    if (FileIsValid(file)) FileClose(file);
  };
  seen = Seen();
  // The two answers are used up in this order, one for each dialog.
  TestPlatformAnswerFile(folder.File("a.synthpatch").c_str());
  TestPlatformAnswerFile(folder.File("missing/b.synthpatch").c_str());
  DialogBrowseFile2(nullptr, ".synthpatch", nullptr, "Patch files", kDialogBrowseOpen, onFile, nullptr);
  EXPECT_GE(seen.file, 0);
  EXPECT_EQ(seen.text, folder.File("a.synthpatch"));
  // The folder "missing" does not exist, so the file cannot be created. The callback still runs,
  // with a negative handle, because the choice itself was confirmed.
  DialogBrowseFile2(nullptr, ".synthpatch", nullptr, "Patch files", 0, onFile, nullptr);
  EXPECT_LT(seen.file, 0);
  // Both answers are spent, so this dialog is dismissed and the count stays at 2.
  DialogBrowseFile2(nullptr, ".synthpatch", nullptr, "Patch files", 0, onFile, nullptr);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

TEST_F(TestPlatformTest, QuestionsAnswerNoUnlessToldAndWorkFromAWorker) {
  EXPECT_FALSE(DialogShowQuestion(nullptr, U"Overwrite?"));
  TestPlatformAnswerQuestion(true);
  bool answer = false;
  std::thread worker([&] { answer = DialogShowQuestionFromWorkerThread(nullptr, U"Replace?"); });
  // The join makes the worker's write to answer visible before it is read here.
  worker.join();
  EXPECT_TRUE(answer);
  auto calls = TestPlatformCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].function, "DialogShowQuestionFromWorkerThread");
  EXPECT_EQ(calls[1].arguments[0], "Replace?");
}

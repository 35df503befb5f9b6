/*
 * Tests what happens before and after a macOS panel, without showing one: which settings a file
 * panel gets, and what becomes of the answer. The tests build an answer by hand and pass it to the
 * function that receives it. The callbacks in Answers turn each call into a line of text in a
 * shared list, so one comparison checks how often they ran, in which order and with what. SetUp
 * empties that list, because it outlives each test.
 */
#include "platform/macos/cocoa_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime/file.h"
#include "tests/platform/macos/editor_fake.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"

namespace {

struct Answers {
  static inline std::vector<std::string> calls;
  static inline std::string content;

  // Callbacks are plain functions, so their results go into static members. `user` is printed as a
  // number and never followed, which lets tests pass small integers as pointers. The callback owns
  // the handle and closes it, so the count of open files can be compared afterwards.
  static void File(MyPlugin *, void *user, int file, const WideChar *path) {
    std::string line = "file " + Narrow(path) + " user " + std::to_string(reinterpret_cast<uintptr_t>(user));
    if (file < 0) {
      line += " refused";
    } else {
      char buffer[64] = {};
      // Reads one byte less than the zeroed buffer holds, so the text is terminated whatever the
      // file contains.
      ssize_t got = read(file, buffer, sizeof buffer - 1);
      content = got > 0 ? buffer : "";
      FileClose(file);
    }
    calls.push_back(line);
  }
  // The words "element" and "init" are added only when the context has an element or an editor, so
  // a missing word in the expected line stands for null.
  static void Folder(const WideChar *path, MenuContext context) {
    calls.push_back("folder " + Narrow(path) + " chosen " + std::to_string(context.chosen) +
                    (context.element ? " element" : "") + (context.editor ? " init" : ""));
  }
  static void Prompt(const char *text, MenuContext context) {
    calls.push_back(std::string("prompt '") + text + "' user " +
                    std::to_string(reinterpret_cast<uintptr_t>(context.user)));
  }
  // Unlike the other callbacks, this one is called for a refusal as well, with false.
  static void Question(MyPlugin *, bool yes, void *) { calls.push_back(yes ? "yes" : "no"); }
};

class CocoaDialogs : public CocoaTest {
 protected:
  TempFolder folder;
  void SetUp() override {
    CocoaTest::SetUp();
    TestPlatformReset();
    Answers::calls.clear();
    Answers::content.clear();
  }
};

TEST_F(CocoaDialogs, ASaveFromThePatchBrowserStartsInUserPatchesWithThePatchName) {
  CocoaFilePanelPlan plan;
  // Extensions lose their dot, and a null entry ends the list. The folder and the name are used
  // because the flags ask for the user patches and do not ask for opening.
  ASSERT_TRUE(CocoaFilePanelPlanMake(kDialogBrowseInUserPatches, ".synthpatch", nullptr,
                                     Wide("/Users/a/Patches").get(), "Warm Pad", &plan));
  EXPECT_FALSE(plan.open);
  EXPECT_STREQ(plan.types[0], "synthpatch");
  EXPECT_EQ(plan.types[1], nullptr);
  EXPECT_STREQ(plan.folder, "/Users/a/Patches");
  EXPECT_STREQ(plan.name, "Warm Pad");
  // The same struct is filled again below, so what the plan holds is freed before each new one.
  CocoaFilePanelPlanFree(&plan);

  ASSERT_TRUE(CocoaFilePanelPlanMake(kDialogBrowseOpen | kDialogBrowseInUserPatches, ".wav", ".sfz", nullptr,
                                     "Warm Pad", &plan));
  EXPECT_TRUE(plan.open);
  EXPECT_STREQ(plan.types[1], "sfz");
  EXPECT_EQ(plan.folder, nullptr);  // no "UserPatches" stored
  EXPECT_EQ(plan.name, nullptr);    // only a save proposes a name
  CocoaFilePanelPlanFree(&plan);

  // Without the user patches flag, the folder and the name are ignored even though both are given.
  ASSERT_TRUE(CocoaFilePanelPlanMake(0, ".synthpatch", nullptr, Wide("/Users/a/Patches").get(), "Warm Pad", &plan));
  EXPECT_EQ(plan.folder, nullptr);
  EXPECT_EQ(plan.name, nullptr);
  CocoaFilePanelPlanFree(&plan);
}

TEST_F(CocoaDialogs, AChosenFileIsOpenedForTheCallback) {
  folder.Write("a.synthpatch", "patch bytes");
  int32_t before = outstandingFileHandleCount.load();
  CocoaFileRequest open = {ui, kDialogBrowseOpen, Answers::File, reinterpret_cast<void *>(5)};
  // The two flags say that the user confirmed and that the choice is a local file. The path counts
  // only when both are true.
  CocoaFileChosen(&open, {true, true, folder.File("a.synthpatch").c_str()});
  EXPECT_EQ(Answers::content, "patch bytes");
  CocoaFileChosen(&open, {true, true, folder.File("missing.synthpatch").c_str()});
  // Saving creates a missing file and leaves an existing one whole for the caller to replace.
  CocoaFileRequest save = {ui, 0, Answers::File, nullptr};
  CocoaFileChosen(&save, {true, true, folder.File("new.synthpatch").c_str()});
  CocoaFileChosen(&save, {true, true, folder.File("a.synthpatch").c_str()});
  // The parent folder does not exist, so the file cannot be created. As with the missing file
  // above, the callback still runs, with a negative handle.
  CocoaFileChosen(&save, {true, true, folder.File("no/such/folder.synthpatch").c_str()});
  EXPECT_EQ(Answers::calls,
            (std::vector<std::string>{"file " + folder.File("a.synthpatch") + " user 5",
                                      "file " + folder.File("missing.synthpatch") + " user 5 refused",
                                      "file " + folder.File("new.synthpatch") + " user 0",
                                      "file " + folder.File("a.synthpatch") + " user 0",
                                      "file " + folder.File("no/such/folder.synthpatch") + " user 0 refused"}));
  EXPECT_EQ(folder.Read("a.synthpatch"), "patch bytes");
  EXPECT_TRUE(std::filesystem::exists(folder.File("new.synthpatch")));
  EXPECT_EQ(outstandingFileHandleCount.load(), before);
  // Five choices were made, and each sends the editor one move to -1, -1, the two refused files
  // included.
  EXPECT_EQ(std::count(FakeEditor::calls.begin(), FakeEditor::calls.end(), "moved -1 -1 0 0 control=0 shift=0"), 5);
}

TEST_F(CocoaDialogs, CancelledOrNonLocalChoicesCallNothing) {
  CocoaFileRequest open = {ui, kDialogBrowseOpen, Answers::File, nullptr};
  CocoaFileChosen(&open, {false, true, "/tmp"});
  CocoaFileChosen(&open, {true, false, "ignored"});
  CocoaFolderChosen(ui, Answers::Folder, nullptr, {false, true, "/tmp"});
  // A choice that is not local may come without a path, so the path must not be read before that
  // flag is checked.
  CocoaFolderChosen(ui, Answers::Folder, nullptr, {true, false, nullptr});
  EXPECT_TRUE(Answers::calls.empty());
  std::vector<std::vector<std::string>> errors = TestPlatformCallsOf("DialogShowError");
  // Only the two choices that were not local show an error, first for the file and then for the
  // folder. Cancelling stays silent.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].back(), "This file could not be accessed. Try selecting a file on a local drive.");
  EXPECT_EQ(errors[1].back(), "This folder could not be accessed. Try selecting a folder on a local drive.");
}

// A dismissed prompt calls nothing although it holds text, while a confirmed one calls back even
// if its text is empty.
TEST_F(CocoaDialogs, FoldersPromptsAndQuestionsCallBackWithTheirAnswers) {
  CocoaFolderChosen(ui, Answers::Folder, nullptr, {true, true, "/Users/a/Samples"});
  CocoaPromptAnswered(ui, Answers::Prompt, reinterpret_cast<void *>(9), false, "ignored");
  CocoaPromptAnswered(ui, Answers::Prompt, reinterpret_cast<void *>(9), true, "");
  CocoaPromptAnswered(ui, Answers::Prompt, reinterpret_cast<void *>(9), true, "My Bank");
  CocoaQuestionAnswered(ui, Answers::Question, nullptr, true);
  CocoaQuestionAnswered(ui, Answers::Question, nullptr, false);
  EXPECT_EQ(Answers::calls, (std::vector<std::string>{"folder /Users/a/Samples chosen 0 init", "prompt '' user 9",
                                                      "prompt 'My Bank' user 9", "yes", "no"}));
}

}  // namespace

// The dialogs against stand-in zenity, which and xdg-open programs first on PATH: each records its
// working folder and argument vector and answers with the output and exit status the test gave it.
#include "platform/linux/zenity_dialogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "instance/plugin.h"
#include "runtime/file.h"
#include "runtime/settings.h"
#include "tests/platform/linux/stand_in_path.h"
#include "tests/support/scoped_home.h"

namespace {

// A child inherits the test's working folder unless the dialog gives it another, so this is the
// folder a record shows for a dialog that names none.
std::string Cwd() { return std::filesystem::current_path().string(); }

// Every run of a stand-in, as "<program> <folder>" and one "[argument]" per argument.
class Dialogs : public ::testing::Test {
 protected:
  StandInPath path;
  ScopedHome scopedHome;
  // An alias and not a copy: what is written through it lands in the folder that scopedHome holds.
  const TempFolder &home = scopedHome.folder;

  void SetUp() override {
    // The bracket test is the last command of the script, so its result becomes the exit status of
    // which. Asking for zenity succeeds once Zenity() has put an executable of that name into the
    // folder and fails in a test that never called it.
    AddRecorder("which", "[ -x '" + path.folder.File("zenity") + "' ]\n");
    AddRecorder("xdg-open", "");
  }
  // The watch is handed over as a pointer, and InputKeepsBeingServedWhileADialogWaits passes a
  // local variable. Clearing it here keeps a later test from waiting through a pointer to a stack
  // frame that is gone.
  void TearDown() override { LinuxDialogSetWatch(nullptr); }

  // A stand-in that records its run, then runs `answer` (shell text).
  void AddRecorder(const std::string &program, const std::string &answer) {
    path.Add(program, "{ printf '%s %s\\n' '" + program + "' \"$PWD\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> '" +
                          path.folder.File("runs") + "'\n" + answer);
  }
  // zenity writing `output` (raw bytes from a file) and exiting with `status`.
  void Zenity(const std::string &output, int status, const std::string &before = "") {
    // The answer takes the way through a file and cat because quotes, bytes beyond ASCII or a
    // missing final line feed would not survive being pasted into shell text. The shell text in
    // `before` runs between the record and the answer, which is where tests put a delay or a
    // condition.
    path.folder.Write("output", output);
    AddRecorder("zenity", before + "cat '" + path.folder.File("output") + "'\nexit " + std::to_string(status) + "\n");
  }
  // Runs are appended, so one string comparison checks the programs, their arguments and their
  // order at once.
  std::string Runs() const { return path.folder.Read("runs"); }

  // The children that were not waited for have ended and were collected.
  void WaitForUnwaited() {
    // Polls for at most 500 × 10 ms, 5 seconds, so a child that never ends fails the test instead
    // of hanging it.
    for (int i = 0; i < 500 && ChildUnreapedCount() > 0; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ChildReapFinished();
    }
    // An ASSERT leaves only the function it stands in: after a failure here the calling test still
    // goes on with its next line.
    ASSERT_EQ(ChildUnreapedCount(), 0u) << "a child was left behind";
  }
};

// The carriage return stays in the text here, while a question turns it into a space.
TEST_F(Dialogs, AMessageIsShownAsItIsAndItsChildIsCollected) {
  Zenity("", 0);
  LinuxDialogShowError("The bank was not saved.\r\nTry again.");
  // The error call does not wait for its child, so the record may be absent or half written until
  // the child has been collected.
  WaitForUnwaited();
  EXPECT_EQ(Runs(), "zenity " + Cwd() +
                        "\n[--error]\n[--text]\n[The bank was not saved.\r\nTry again.]\n");
}

struct QuestionCase {
  const char *name;
  bool zenity;
  int status;
  bool yes;
};

class Questions : public Dialogs, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(Questions, AnswerYesOnlyForAnExitStatusOfZero) {
  const QuestionCase &c = GetParam();
  // Without this call the folder holds no zenity, which reports failure, and the record must end
  // after the which lines: the question is then answered without being shown.
  if (c.zenity) Zenity("", c.status);
  EXPECT_EQ(LinuxDialogShowQuestion(U"Delete it?\r\nReally?"), c.yes);
  std::string expected = "which " + Cwd() + "\n[zenity]\n";
  // The text has become UTF-8 and its carriage return a space, so "Delete it?\r\nReally?" arrives
  // as "Delete it? \nReally?", of the same length.
  if (c.zenity) expected += "zenity " + Cwd() + "\n[--question]\n[--text]\n[Delete it? \nReally?]\n";
  EXPECT_EQ(Runs(), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, Questions,
                         ::testing::Values(QuestionCase{"Yes", true, 0, true}, QuestionCase{"No", true, 1, false},
                                           // Nothing is deleted or imported without a yes.
                                           QuestionCase{"NoZenity", false, 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Dialogs, AQuestionWithoutAnyProgramToAskAnswersNo) {
  path.Only();
  path.folder.Write("runs", "");
  std::filesystem::remove(path.folder.File("which"));
  EXPECT_FALSE(LinuxDialogShowQuestion(U"Import?"));
}

// The callback is a plain function that cannot capture anything, so its results go into a variable
// outside the test. The address of that variable doubles as the user pointer. Every test that uses
// it has to clear it first.
std::vector<std::string> prompted;

// A prompt has no menu entry and no element behind it, so the context must carry 0 and null there,
// and the user pointer unchanged.
void Prompted(const char *text, MenuContext context) {
  prompted.push_back(text);
  EXPECT_EQ(context.chosen, 0);
  EXPECT_EQ(context.user, &prompted);
  EXPECT_EQ(context.element, nullptr);
}

// `confirmed` is a list so that a callback with empty text, {""}, differs from no callback at all,
// {}.
struct PromptCase {
  const char *name;
  std::string output;
  int status;
  std::vector<std::string> confirmed;
};

class Prompts : public Dialogs, public ::testing::WithParamInterface<PromptCase> {};

// The callback needs both an exit status of 0 and a complete line, and gets the line without its
// line feed. "cut" arrives with status 0 but has no line feed, so it counts as an answer that
// broke off and is dropped.
TEST_P(Prompts, CallBackOnlyForALineTheUserConfirmed) {
  const PromptCase &c = GetParam();
  Zenity(c.output, c.status);
  prompted.clear();
  LinuxDialogShowTextPrompt(nullptr, "Enter the name:", Prompted, &prompted);
  // The comparison follows at once, which holds only because the prompt blocks: the callback has
  // run by the time the call returns.
  EXPECT_EQ(prompted, c.confirmed);
  EXPECT_EQ(Runs(), "zenity " + Cwd() + "\n[--entry]\n[--text=Enter the name:]\n");
}

// The two long cases sit on either side of the limit. An answer of kDialogAnswerBytes - 1
// characters fills exactly kDialogAnswerBytes together with its line feed and is handed on. With
// one character more the line feed falls outside the limit, and the whole answer is dropped, not
// shortened.
INSTANTIATE_TEST_SUITE_P(
    Answers, Prompts,
    ::testing::Values(PromptCase{"Confirmed", "Pad \xc3\xa9\n", 0, {"Pad \xc3\xa9"}},
                      PromptCase{"EmptyLine", "\n", 0, {""}}, PromptCase{"Cancelled", "", 1, {}},
                      PromptCase{"NoLineFeed", "cut", 0, {}},
                      PromptCase{"Overlong", std::string(kDialogAnswerBytes, 'a') + "\n", 0, {}},
                      PromptCase{"LongestAnswer", std::string(kDialogAnswerBytes - 1, 'b') + "\n", 0,
                                 {std::string(kDialogAnswerBytes - 1, 'b')}}),
    [](const auto &info) { return std::string(info.param.name); });

std::vector<std::u32string> folders;

// Storing the text in a u32string copies it, so the check after the dialog does not depend on how
// long the caller's buffer lives.
void FolderChosen(const WideChar *folder, MenuContext context) {
  folders.push_back(folder);
  EXPECT_EQ(context.user, &folders);
}

TEST_F(Dialogs, AFolderIsHandedOnWholeHoweverLong) {
  // The path comes to 5 + 300 + 15 = 320 bytes, with a space and quotes in it. The folder does not
  // exist, so this also shows that the choice is passed on without being looked up on disk.
  std::string folder = "/tmp/" + std::string(300, 'f') + "/Patches \"mine\"";
  Zenity(folder + "\n", 0);
  folders.clear();
  LinuxDialogBrowseFolder(nullptr, FolderChosen, &folders);
  ASSERT_EQ(folders.size(), 1u);
  // Widening byte by byte gives the right text because the path is pure ASCII.
  EXPECT_EQ(folders[0], std::u32string(folder.begin(), folder.end()));
  EXPECT_EQ(Runs(), "zenity " + Cwd() + "\n[--file-selection]\n[--directory]\n");
}

TEST_F(Dialogs, ACancelledFolderChoiceCallsNothing) {
  Zenity("", 1);
  folders.clear();
  LinuxDialogBrowseFolder(nullptr, FolderChosen, &folders);
  EXPECT_TRUE(folders.empty());
}

// The input the main thread serves while a dialog waits: a pipe whose bytes the test wrote. What was
// served is written to a file, which the stand-in waits for.
struct Served {
  int ends[2];
  std::string bytes;
  std::string seen;
};

TEST_F(Dialogs, InputKeepsBeingServedWhileADialogWaits) {
  Served served;
  served.seen = path.folder.File("seen");
  // O_NONBLOCK makes a read from an empty pipe return instead of stalling the wait, and O_CLOEXEC
  // keeps both ends out of the programs the dialog starts.
  ASSERT_EQ(pipe2(served.ends, O_NONBLOCK | O_CLOEXEC), 0);
  ChildWait wait = {};
  // Both functions are lambdas without captures, so they convert to plain function pointers. What
  // they work on reaches them through `user`.
  wait.watched = [](void *user) { return static_cast<Served *>(user)->ends[0]; };
  wait.serve = [](void *user) {
    Served *s = static_cast<Served *>(user);
    char piece[64];
    ssize_t got = read(s->ends[0], piece, sizeof piece);
    if (got > 0) s->bytes.append(piece, static_cast<size_t>(got));
    std::ofstream(s->seen) << s->bytes;
  };
  wait.user = &served;
  LinuxDialogSetWatch(&wait);
  Zenity("", 0, "while [ ! -s '" + served.seen + "' ]; do sleep 0.01; done\n");
  // The bytes are in the pipe before the question is asked, so the watched end is readable from
  // the start of the wait.
  ASSERT_EQ(write(served.ends[1], "\x90\x3c\x64", 3), 3);
  EXPECT_TRUE(LinuxDialogShowQuestion(U"Wait?"));
  EXPECT_EQ(served.bytes, "\x90\x3c\x64");
  close(served.ends[0]);
  close(served.ends[1]);
}

TEST_F(Dialogs, TheBankWorkersQuestionIsGivenUpWhenTheInstanceGoesAway) {
  Zenity("", 0, "sleep 30\n");
  MyPlugin *ui = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  // Starts as true so that the final check fails unless the worker really stored a no.
  bool answer = true;
  auto started = std::chrono::steady_clock::now();
  std::thread worker([&] { answer = LinuxDialogShowQuestionFromWorker(ui, U"Import the bank?"); });
  // Gives the worker time to start the dialog, so that the cancel normally meets a question
  // already on screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ui->cancel.store(1);
  // The worker writes `answer` through a reference. Joining first makes it valid to read here, and
  // keeps `ui` alive for as long as the worker uses it.
  worker.join();
  EXPECT_FALSE(answer);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  free(ui);
}

// File choosers.

struct Chosen {
  // `calls` separates a callback that never came from one that came with a file that could not be
  // opened, since `file` is negative in both cases.
  int calls = 0;
  int file = -1;
  std::u32string path;
};

// The callback takes over the file handle. It stays open for the test to read from and is closed
// in TearDown.
void FileChosen(MyPlugin *, void *user, int file, const WideChar *path) {
  Chosen *chosen = static_cast<Chosen *>(user);
  chosen->calls++;
  chosen->file = file;
  chosen->path = path;
}

// Unlike the other dialogs, a file chooser does not block: LinuxDialogBrowseFile returns while it
// is open, and the callback runs out of LinuxFileDialogFinish(false). Each test therefore starts a
// chooser, calls Finish() and only then looks at `chosen`.
class FileDialogs : public Dialogs {
 protected:
  Chosen chosen;

  void Finish() {
    // At most 1000 × 5 ms, 5 seconds. The false argument collects an answer if there is one and
    // leaves a chooser that is still open alone.
    for (int i = 0; i < 1000 && LinuxFileDialogRunning(); i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      LinuxFileDialogFinish(false);
    }
    ASSERT_FALSE(LinuxFileDialogRunning());
  }
  void TearDown() override {
    if (chosen.file >= 0) FileClose(chosen.file);
    Dialogs::TearDown();
  }
  // Makes one wide character of each byte, which is right for ASCII text only.
  static std::u32string Wide(const std::string &text) { return std::u32string(text.begin(), text.end()); }
};

// The start folder is not an argument: it becomes the working folder of zenity, as the first line
// of the record shows. Quotes in its name therefore need no escaping.
TEST_F(FileDialogs, OpenStartsInTheUserPatchesFolderAndOpensTheFileReadOnly) {
  std::string folder = home.File("My \"quoted\" patches");
  std::filesystem::create_directory(folder);
  home.Write("My \"quoted\" patches/Lead.synthpatch", "patch bytes");
  std::u32string wideFolder = Wide(folder);
  SettingsSetString(kSettingUserPatches, wideFolder.c_str());
  Zenity(folder + "/Lead.synthpatch\n", 0);
  LinuxDialogBrowseFile(nullptr, ".synthpatch", nullptr, "Patch files", kDialogBrowseOpen | kDialogBrowseInUserPatches,
                        FileChosen, &chosen);
  Finish();
  EXPECT_EQ(Runs(), "zenity " + folder + "\n[--file-selection]\n[--file-filter=Patch files|*.synthpatch]\n");
  ASSERT_EQ(chosen.calls, 1);
  EXPECT_EQ(chosen.path, Wide(folder + "/Lead.synthpatch"));
  char bytes[32] = {};
  // "patch bytes" has 11 bytes. The write after it must fail because the descriptor was opened for
  // reading only.
  EXPECT_EQ(read(chosen.file, bytes, sizeof bytes), 11);
  EXPECT_EQ(write(chosen.file, "x", 1), -1);
}

// If the stored folder no longer exists, the child runs in the test's own folder instead of
// failing to start.
TEST_F(FileDialogs, AUserPatchesFolderThatIsGoneStillOpensTheChooser) {
  std::u32string gone = Wide(home.File("gone"));
  SettingsSetString(kSettingUserPatches, gone.c_str());
  Zenity("", 1);
  LinuxDialogBrowseFile(nullptr, ".synthpatch", nullptr, "Patch files", kDialogBrowseOpen | kDialogBrowseInUserPatches,
                        FileChosen, &chosen);
  Finish();
  // Searching backwards from position 0 can match only there, so this asks whether the record
  // begins with the line.
  EXPECT_EQ(Runs().rfind("zenity " + Cwd() + "\n", 0), 0u) << Runs();
}

// Flags of 0 mean saving. The user typed "Bass", so the extension is appended and the handle
// belongs to Bass.synthpatch, which already exists and must keep its content.
TEST_F(FileDialogs, SavingAppendsTheExtensionAndNeverTruncates) {
  home.Write("Bass.synthpatch", "old patch");
  Zenity(home.File("Bass") + "\n", 0);
  LinuxDialogBrowseFile(nullptr, ".synthpatch", nullptr, "Patch files", 0, FileChosen, &chosen);
  Finish();
  EXPECT_EQ(Runs(), "zenity " + Cwd() +
                        "\n[--file-selection]\n[--save]\n[--confirm-overwrite]\n[--file-filter=Patch files|*.synthpatch]\n");
  ASSERT_EQ(chosen.calls, 1);
  EXPECT_EQ(chosen.path, Wide(home.File("Bass.synthpatch")));
  EXPECT_GE(chosen.file, 0);
  // A save that fails after the choice leaves the old file whole.
  EXPECT_EQ(home.Read("Bass.synthpatch"), "old patch");
}

// The name already ends in .wav, so nothing is appended, and the file is created under exactly
// that name. The second extension shows up in the filter, after a space.
TEST_F(FileDialogs, ANameWithTheExtensionIsUsedAsItIs) {
  Zenity(home.File("Keys.wav") + "\n", 0);
  LinuxDialogBrowseFile(nullptr, ".wav", ".sfz", "Audio samples", 0, FileChosen, &chosen);
  Finish();
  EXPECT_NE(Runs().find("[--file-filter=Audio samples|*.wav *.sfz]\n"), std::string::npos);
  EXPECT_EQ(chosen.path, Wide(home.File("Keys.wav")));
  EXPECT_TRUE(std::filesystem::exists(home.File("Keys.wav")));
}

// The folder "missing" does not exist, so creating the file fails. The callback still runs, once,
// with a negative handle, and every callback has to check for that.
TEST_F(FileDialogs, AFileThatCannotBeCreatedReachesTheCallbackUnopened) {
  Zenity(home.File("missing/Bass") + "\n", 0);
  LinuxDialogBrowseFile(nullptr, ".synthpatch", nullptr, "Patch files", 0, FileChosen, &chosen);
  Finish();
  ASSERT_EQ(chosen.calls, 1);
  EXPECT_LT(chosen.file, 0);
}

TEST_F(FileDialogs, ACancelledChooserCallsNothing) {
  Zenity("", 1);
  LinuxDialogBrowseFile(nullptr, ".synthbank", nullptr, "Bank files", kDialogBrowseOpen, FileChosen, &chosen);
  Finish();
  EXPECT_EQ(chosen.calls, 0);
}

TEST_F(FileDialogs, OnlyOneChooserIsOpenAtATime) {
  // The delay keeps the first chooser open while the second call is made, which must then do
  // nothing.
  Zenity(home.File("One.synthbank") + "\n", 0, "sleep 0.2\n");
  LinuxDialogBrowseFile(nullptr, ".synthbank", nullptr, "Bank files", 0, FileChosen, &chosen);
  LinuxDialogBrowseFile(nullptr, ".synthbank", nullptr, "Bank files", 0, FileChosen, &chosen);
  Finish();
  EXPECT_EQ(chosen.calls, 1);
  std::string runs = Runs();
  // One run of a saving chooser records five lines: the program line and four arguments. A second
  // run would make it ten.
  EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 5) << runs;
}

TEST_F(FileDialogs, AWindowGoingAwayCancelsAnOpenChooser) {
  int before = outstandingFileHandleCount.load();
  Zenity(home.File("Late.synthpatch") + "\n", 0, "sleep 30\n");
  LinuxDialogBrowseFile(nullptr, ".synthpatch", nullptr, "Patch files", 0, FileChosen, &chosen);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto started = std::chrono::steady_clock::now();
  LinuxFileDialogFinish(true);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_FALSE(LinuxFileDialogRunning());
  EXPECT_EQ(chosen.calls, 0);
  EXPECT_EQ(outstandingFileHandleCount.load(), before);
}

// Here the answer has arrived and the file is already open, but nobody has collected it. Finishing
// with true must close that handle without running the callback.
TEST_F(FileDialogs, AChooserAnsweredBeforeTheWindowWentAwayClosesItsFile) {
  int before = outstandingFileHandleCount.load();
  Zenity(home.File("Done.synthpatch") + "\n", 0);
  LinuxDialogBrowseFile(nullptr, ".synthpatch", nullptr, "Patch files", 0, FileChosen, &chosen);
  for (int i = 0; i < 500 && !std::filesystem::exists(home.File("Done.synthpatch")); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  LinuxFileDialogFinish(true);
  EXPECT_EQ(chosen.calls, 0);
  EXPECT_EQ(outstandingFileHandleCount.load(), before);
}

// Links.

TEST_F(Dialogs, AFolderIsOpenedWholeAndAnAddressCutTo250Bytes) {
  // The folder has 11 + 300 = 311 bytes and must arrive whole. The address has 20 + 300 = 320 and
  // loses its last 70.
  std::string folder = "/home/user/" + std::string(300, 'p');
  std::string address = "https://example.org/" + std::string(300, 'a');
  LinuxOpenURL(std::u32string(folder.begin(), folder.end()).c_str());
  // Neither call waits for its child. Collecting the first before starting the second fixes the
  // order of the two records.
  WaitForUnwaited();
  LinuxOpenURL(std::u32string(address.begin(), address.end()).c_str());
  WaitForUnwaited();
  std::string cwd = Cwd();
  EXPECT_EQ(Runs(), "xdg-open " + cwd + "\n[" + folder + "]\nxdg-open " + cwd + "\n[" + address.substr(0, 250) + "]\n");
}

// xdg-open is removed and zenity was never added, so both calls fail to start their program. They
// must return as usual and leave no child uncollected.
TEST_F(Dialogs, AMissingProgramLeavesNothingBehind) {
  path.Only();
  std::filesystem::remove(path.folder.File("xdg-open"));
  LinuxOpenURL(U"https://example.org");
  LinuxDialogShowError("Nothing shows this.");
  WaitForUnwaited();
}

}  // namespace

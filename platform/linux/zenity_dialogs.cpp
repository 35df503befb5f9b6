/*
 * Runs zenity and xdg-open as child processes and turns a child's exit status or output into a
 * yes, a string or a path. Questions, text prompts and folder choices block their caller until the
 * child ends. The file chooser goes through one shared record instead: LinuxDialogBrowseFile fills
 * it and starts a worker, the worker runs the chooser and opens the chosen file, and
 * LinuxFileDialogFinish joins the worker and calls back. The record stays taken until that finish,
 * so finishing has to be tried regularly before another file dialog can open.
 */
#include "platform/linux/zenity_dialogs.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "instance/plugin.h"
#include "runtime/file.h"
#include "runtime/settings.h"
#include "runtime/thread.h"
#include "ui/menu_item.h"

namespace {

// Only the pointer is kept, so what it points to must outlive every dialog shown on the main
// thread. Worker threads build their own ChildWait and leave this one alone.
const ChildWait *mainThreadWait;

MenuContext DialogContext(MyPlugin *ui, void *user) {
  MenuContext context = {};
  context.ui = ui;
  context.user = user;
  MenuContextInit(ui, &context);
  return context;
}

// The question's bytes, narrowed cell by cell, with every carriage return shown as a space.
char *QuestionText(const WideChar *question) {
  char *text = WideStringToNarrow(question, -1);
  if (text) {
    for (char *p = text; *p; p++) {
      if (*p == '\r') *p = ' ';
    }
  }
  return text;
}

// Asks `which` through a child of its own, before each question. Both a `which` that cannot run
// and a non-zero status count as missing.
bool ZenityAvailable() {
  const char *probe[] = {"which", "zenity", nullptr};
  ChildRun run = {};
  run.argv = probe;
  return ChildRunWait(&run) && run.status == 0;
}

// Every failure ends as No: zenity missing, no memory for the text, a child that does not run, or
// any exit status but 0. `text` is freed only after the run because argv points into it.
bool AskQuestion(const WideChar *question, const ChildWait *wait) {
  if (!ZenityAvailable()) return false;
  char *text = QuestionText(question);
  if (!text) return false;
  const char *argv[] = {"zenity", "--question", "--text", text, nullptr};
  ChildRun run = {};
  run.argv = argv;
  run.wait = wait;
  bool yes = ChildRunWait(&run) && run.status == 0;
  free(text);
  return yes;
}

// Runs a prompt or chooser and takes its answer: the output without its final line feed. False when
// nothing came, the output was longer than an answer can be, or the child did not end normally; with
// `needsLineFeed`, also when the output does not end in a line feed (a cancelled prompt).
bool AskForText(const char *const *argv, const char *folder, const ChildWait *wait, bool needsLineFeed,
                char *answer) {
  ChildRun run = {};
  run.argv = argv;
  run.folder = folder;
  run.output = answer;
  run.capacity = kDialogAnswerBytes;
  run.wait = wait;
  // A positive exit status is not refused here; a chooser closed without a choice is recognised by
  // its empty output.
  if (!ChildRunWait(&run) || run.status < 0 || run.overflowed || run.length == 0) return false;
  bool lineFeed = answer[run.length - 1] == '\n';
  if (needsLineFeed && !lineFeed) return false;
  // `lineFeed` counts as 0 or 1: "/tmp/a" with its line feed is 7 bytes, so the zero lands on
  // index 6. Without a line feed it lands on index `length`, which is why callers allocate a byte
  // beyond kDialogAnswerBytes.
  answer[run.length - lineFeed] = 0;
  return true;
}

// The file dialog, one for the whole program. The worker writes the fields below `finished` and sets
// `finished` last; the main thread reads them only after it saw `finished` and joined the worker.
struct FileDialog {
  // Touched by the main thread alone, so it needs no atomic; the worker reports through
  // `finished`.
  uint8_t running;
  Thread worker;
  std::atomic<uint8_t> cancelRequested;
  uint8_t open;
  char *extension;
  char *filter;
  char *folder;
  MyPlugin *ui;
  void *user;
  DialogBrowseFileCallback callback;
  WideChar *path;
  // Set once a path was chosen, even if opening it failed, so `file` may still be invalid.
  uint8_t hasResult;
  FileHandle file;
  std::atomic<uint8_t> finished;
};

FileDialog fileDialog;

bool FileDialogCancelled(void *) { return fileDialog.cancelRequested.load(std::memory_order_acquire); }

// Compares bytes, so case counts: "lead.SYX" does not end with ".syx".
bool EndsWith(const char *text, size_t length, const char *end) {
  size_t endLength = strlen(end);
  return length >= endLength && memcmp(text + length - endLength, end, endLength) == 0;
}

// The worker's whole run. It reads request fields that were written before the thread started, and
// every path through it, failed allocations included, must reach the store to `finished`, or the
// dialog would stay open for good.
void BrowseFileThread(void *) {
  FileDialog &dialog = fileDialog;
  char filterArgument[] = "--file-filter=";
  size_t filterLength = strlen(filterArgument) + strlen(dialog.filter);
  char *filter = static_cast<char *>(malloc(filterLength + 1));
  // Room for the longest answer, the extension that saving may append, and the closing zero.
  char *answer = static_cast<char *>(malloc(kDialogAnswerBytes + strlen(dialog.extension) + 1));
  if (filter && answer) {
    snprintf(filter, filterLength + 1, "%s%s", filterArgument, dialog.filter);
    const char *openArgv[] = {"zenity", "--file-selection", filter, nullptr};
    const char *saveArgv[] = {"zenity", "--file-selection", "--save", "--confirm-overwrite", filter, nullptr};
    // Carries only the cancel test; the input served during other dialogs belongs to the main
    // thread.
    ChildWait wait = {nullptr, nullptr, FileDialogCancelled, nullptr};
    if (AskForText(dialog.open ? openArgv : saveArgv, dialog.folder, &wait, false, answer) && answer[0]) {
      size_t length = strlen(answer);
      if (!dialog.open && !EndsWith(answer, length, dialog.extension)) strcat(answer, dialog.extension);
      WideChar *path = WideStringFromBytes(answer, -1);
      if (path && WideStringLength(path) < kDialogPathCells) {
        dialog.path = path;
        dialog.file = dialog.open ? FileOpenRead(path) : FileOpenAppend(path);
        dialog.hasResult = 1;
      } else {
        free(path);
      }
    }
  }
  free(filter);
  free(answer);
  // The release pairs with the acquire in LinuxFileDialogFinish and makes path, file and hasResult
  // visible there. Nothing may write to the record after it.
  dialog.finished.store(1, std::memory_order_release);
}

// For use only when no worker is running: after the join, or when the start failed. It frees
// `path` but does not close `file`, so a caller that still needs either takes it out first.
void FileDialogClear() {
  FileDialog &dialog = fileDialog;
  ThreadFree(&dialog.worker);
  free(dialog.extension);
  free(dialog.filter);
  free(dialog.folder);
  free(dialog.path);
  dialog.extension = dialog.filter = dialog.folder = nullptr;
  dialog.path = nullptr;
  dialog.hasResult = 0;
  dialog.running = 0;
}

// The start folder: "UserPatches" when asked for and stored, else the program's working folder. A
// stored folder that no longer exists is not one to start in: the chooser opens all the same.
char *StartFolder(uint32_t flags) {
  if (!(flags & kDialogBrowseInUserPatches)) return nullptr;
  WideChar *stored = SettingsGetString(kSettingUserPatches, 0);
  char *folder = stored && stored[0] ? WideStringToNarrow(stored, -1) : nullptr;
  free(stored);
  struct stat info;
  if (folder && (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode))) {
    free(folder);
    folder = nullptr;
  }
  return folder;
}

// The description, "|*", the extension and, when given, " *" and the second extension.
char *Filter(const char *description, const char *extension, const char *secondExtension) {
  // The first 2 is for "|*", the second for " *". "Patches", ".a" and ".b" give "Patches|*.a *.b":
  // 7 + 2 + 2 + 2 + 2 = 15 characters, plus the zero.
  size_t length = strlen(description) + strlen(extension) + 2 + (secondExtension ? strlen(secondExtension) + 2 : 0);
  char *filter = static_cast<char *>(malloc(length + 1));
  if (filter) {
    snprintf(filter, length + 1, "%s|*%s%s%s", description, extension, secondExtension ? " *" : "",
             secondExtension ? secondExtension : "");
  }
  return filter;
}

}  // namespace

void LinuxDialogSetWatch(const ChildWait *wait) { mainThreadWait = wait; }

void LinuxDialogShowError(const char *message) {
  if (!message) return;
  const char *argv[] = {"zenity", "--error", "--text", message, nullptr};
  // The result is not looked at, so a message that cannot be shown is dropped.
  ChildStart(argv);
}

bool LinuxDialogShowQuestion(const WideChar *question) { return AskQuestion(question, mainThreadWait); }

bool LinuxDialogShowQuestionFromWorker(MyPlugin *ui, const WideChar *question) {
  ChildWait wait = {};
  wait.cancelled = [](void *user) {
    return static_cast<MyPlugin *>(user)->cancel.load(std::memory_order_acquire) != 0;
  };
  wait.user = ui;
  // The flag is read once more after the answer, so a yes given while the instance is being
  // destroyed still counts as No.
  return AskQuestion(question, &wait) && !wait.cancelled(ui);
}

void LinuxDialogShowTextPrompt(MyPlugin *ui, const char *message, DialogTextPromptCallback callback, void *user) {
  if (!message) message = "";
  size_t length = strlen("--text=") + strlen(message);
  char *textArgument = static_cast<char *>(malloc(length + 1));
  char *answer = static_cast<char *>(malloc(kDialogAnswerBytes + 1));
  if (textArgument && answer) {
    snprintf(textArgument, length + 1, "--text=%s", message);
    const char *argv[] = {"zenity", "--entry", textArgument, nullptr};
    // The line feed tells an empty entry that was confirmed, which calls back with "", from a
    // cancelled one, which does not call back. The answer is freed below, so the callback must
    // copy what it keeps.
    if (AskForText(argv, nullptr, mainThreadWait, true, answer)) callback(answer, DialogContext(ui, user));
  }
  free(textArgument);
  free(answer);
}

void LinuxDialogBrowseFolder(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user) {
  char *answer = static_cast<char *>(malloc(kDialogAnswerBytes + 1));
  const char *argv[] = {"zenity", "--file-selection", "--directory", nullptr};
  if (answer && AskForText(argv, nullptr, mainThreadWait, false, answer) && answer[0]) {
    if (WideChar *path = WideStringFromBytes(answer, -1)) {
      callback(path, DialogContext(ui, user));
      free(path);
    }
  }
  free(answer);
}

void LinuxDialogBrowseFile(MyPlugin *ui, const char *extension, const char *secondExtension,
                           const char *description, uint32_t flags, DialogBrowseFileCallback callback, void *user) {
  FileDialog &dialog = fileDialog;
  // A request made while another is open is dropped without a callback.
  if (dialog.running || !extension) return;
  dialog.open = (flags & kDialogBrowseOpen) != 0;
  // The strings are copied because the worker reads them after this function has returned.
  dialog.extension = strdup(extension);
  dialog.filter = Filter(description ? description : "", extension, secondExtension);
  dialog.folder = StartFolder(flags);
  dialog.ui = ui;
  dialog.user = user;
  dialog.callback = callback;
  dialog.path = nullptr;
  dialog.hasResult = 0;
  dialog.file = -1;
  dialog.cancelRequested.store(0);
  dialog.finished.store(0);
  // A null folder is no failure, since it only means that no start folder was asked for or found.
  if (!dialog.extension || !dialog.filter || !ThreadStart(&dialog.worker, BrowseFileThread, nullptr)) {
    FileDialogClear();
    return;
  }
  dialog.running = 1;
}

// Stays true after the user has closed the chooser, until LinuxFileDialogFinish collects the
// result.
bool LinuxFileDialogRunning() { return fileDialog.running; }

bool LinuxFileDialogFinish(bool cancel) {
  FileDialog &dialog = fileDialog;
  if (!dialog.running) return false;
  if (cancel) {
    // No look at `finished` is needed here: the join below waits for the worker, whether the
    // chooser is still open or has just ended.
    dialog.cancelRequested.store(1, std::memory_order_release);
  } else if (!dialog.finished.load(std::memory_order_acquire)) {
    return false;
  }
  ThreadJoin(&dialog.worker);
  // The request is taken out first: the callback may open the next file dialog.
  bool hasResult = dialog.hasResult;
  FileHandle file = dialog.file;
  WideChar *path = dialog.path;
  MyPlugin *ui = dialog.ui;
  void *user = dialog.user;
  DialogBrowseFileCallback callback = dialog.callback;
  // Keeps FileDialogClear from freeing the path, which the callback still needs and which is freed
  // at the end.
  dialog.path = nullptr;
  FileDialogClear();
  bool calledBack = hasResult && !cancel;
  if (hasResult && cancel) {
    if (FileIsValid(file)) FileClose(file);
  } else if (calledBack) {
    callback(ui, user, file, path);
  }
  free(path);
  return calledBack;
}

void LinuxOpenURL(const WideChar *address) {
  size_t length = WideStringLength(address);
  // An address of 300 cells is cut to 250, while a folder of 300 keeps its full length.
  if (address[0] != '/' && length > kDialogAddressBytes) length = kDialogAddressBytes;
  char *text = WideStringToNarrow(address, static_cast<int64_t>(length));
  if (!text) return;
  const char *argv[] = {"xdg-open", text, nullptr};
  ChildStart(argv);
  free(text);
}

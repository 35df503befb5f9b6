/*
 * Replaces the host platform with functions that log what they were asked and answer from one
 * process-wide state, guarded by a mutex. A dialog or menu call is logged first, then takes the
 * oldest answer from the queue of its kind, and hands its callback to Deliver, which runs it or
 * stores it. Answers therefore have to be queued before the code under test asks. The mutex is not
 * recursive, so Record, NextAnswer and Deliver must be called without it, and callbacks run with
 * it released, free to call the platform again.
 */
#include "tests/support/test_platform.h"

#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "host/platform.h"
#include "runtime/file.h"

// Defined by the editor frame when a test links it; the context's editor fields stay null otherwise.
void MenuContextInit(MyPlugin *ui, MenuContext *context) __attribute__((weak));

namespace {

struct TestPlatformState {
  std::mutex mutex;  // the bank worker asks questions from its own thread
  std::vector<TestPlatformCall> calls;
  std::deque<bool> questions;
  // In the three optional queues an empty entry is a queued cancellation: it uses up one turn, and
  // the next prompt gets the entry after it.
  std::deque<std::optional<std::string>> texts;
  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<std::string>> folders;
  std::deque<int> menus;
  // Borrowed from the test, which must keep the bytes alive for as long as ResPack can be called.
  const uint8_t *pack = nullptr;
  bool defer = false;
  std::deque<std::function<void()>> deferred;
  bool focusRingVisible = true;
};

// Built on first use, so it is ready even for calls made during static initialisation. It outlives
// each test, so what one test leaves queued reaches the next unless TestPlatformReset runs.
TestPlatformState &State() {
  static TestPlatformState state;
  return state;
}

// The Text overloads turn arguments into log entries. Null needs its own text because a
// std::string cannot be built from a null pointer, and it stays distinct from "".
std::string Text(const char *text) { return text ? text : "(null)"; }

// The converted copy belongs to this function and is freed after `result` has taken its bytes. A
// null conversion is logged as an empty string.
std::string Text(const WideChar *text) {
  if (!text) return "(null)";
  char *narrow = WideStringToNarrow(text, -1);
  std::string result = narrow ? narrow : "";
  free(narrow);
  return result;
}

// Logs only whether a pointer is set, since addresses differ from run to run and a test could not
// compare them.
std::string Text(const void *pointer) { return pointer ? "set" : "(null)"; }

std::string Text(long long number) { return std::to_string(number); }

// Takes the lock itself, so a caller that needs the lock too must take it after this returns.
void Record(const char *function, std::vector<std::string> arguments = {}) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().calls.push_back({function, std::move(arguments)});
}

// Removes one answer per call and gives `fallback` when none is left. T is deduced from both
// parameters, so callers pass a typed empty optional; a bare std::nullopt would not compile.
template <typename T>
T NextAnswer(std::deque<T> &queue, T fallback) {
  std::lock_guard<std::mutex> lock(State().mutex);
  if (queue.empty()) return fallback;
  T answer = queue.front();
  queue.pop_front();
  return answer;
}

MenuContext Context(MyPlugin *ui, UIElement *element, int32_t chosen, void *user) {
  MenuContext context = {};
  context.ui = ui;
  context.element = element;
  context.chosen = chosen;
  context.user = user;
  // A weak function that no linked file defines has a null address, so it has to be tested before
  // the call. It runs last and sees the four fields already filled.
  if (MenuContextInit) MenuContextInit(ui, &context);
  return context;
}

// `label` wins when both are set. With neither, the result is null and the item is logged as
// "(null)".
const WideChar *ItemLabel(const MenuItem &item) { return item.label ? item.label : item.ownedLabel; }

// One item as text: its label, or "-" for a separator, with its flags.
std::string ItemText(const MenuItem &item) {
  // A separator returns early, so its flags are not logged. An item "Saw" that is checked and
  // disabled becomes "Saw [checked] [disabled]".
  if (item.separator) return "-";
  std::string text = Text(ItemLabel(item));
  if (item.checked) text += " [checked]";
  if (item.disabled) text += " [disabled]";
  if (item.submenu) text += " [submenu]";
  if (item.columnBreak) text += " [column]";
  return text;
}

std::string ItemsText(const MenuItem *items, size_t count) {
  std::string text;
  // Items labelled Cut and Paste with a separator between them become "Cut; -; Paste"; no items
  // give an empty string.
  for (size_t i = 0; i < count; i++) text += (i ? "; " : "") + ItemText(items[i]);
  return text;
}

// The menu call takes over the owned labels. Clearing each pointer keeps the caller, who gets the
// array back, from holding a freed label.
void FreeOwnedLabels(MenuItem *items, size_t count) {
  for (size_t i = 0; i < count; i++) {
    free(items[i].ownedLabel);
    items[i].ownedLabel = nullptr;
  }
}

// The chosen item's index, or -1 when the menu is dismissed.
int ChooseItem(const MenuItem *items, size_t count) {
  // The answer is used up even if the checks below refuse it, so a bad index does not carry over
  // to the next menu.
  int index = NextAnswer(State().menus, -1);
  if (index < 0 || static_cast<size_t>(index) >= count) return -1;
  if (items[index].separator || items[index].disabled) return -1;
  return index;
}

// The three question functions share this one queue, so answers are used in the order of asking,
// whichever function asks.
bool AnswerQuestion(const char *function, const WideChar *question) {
  Record(function, {Text(question)});
  return NextAnswer(State().questions, false);
}

// Runs a callback now, or keeps it for TestPlatformRunDeferred.
void Deliver(std::function<void()> callback) {
  {
    // The inner scope ends the lock before the callback runs below; a callback that opens a menu
    // or shows an error would otherwise lock the same mutex again.
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().defer) {
      State().deferred.push_back(std::move(callback));
      return;
    }
  }
  callback();
}

}  // namespace

// Switching deferral off does not run what is already stored; that waits for
// TestPlatformRunDeferred or is dropped by TestPlatformReset.
void TestPlatformDeferCallbacks(bool defer) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().defer = defer;
}

void TestPlatformRunDeferred() {
  // Takes one callback per turn and runs it unlocked. If a callback opens another menu while
  // deferral is on, the new callback joins the end of the queue and still runs before this
  // returns.
  for (;;) {
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      if (State().deferred.empty()) return;
      callback = std::move(State().deferred.front());
      State().deferred.pop_front();
    }
    callback();
  }
}

void TestPlatformSetFocusRingVisible(bool visible) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().focusRingVisible = visible;
}

// Returns a copy made under the lock, so a worker thread can go on recording while the test reads.
std::vector<TestPlatformCall> TestPlatformCalls() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().calls;
}

std::vector<std::vector<std::string>> TestPlatformCallsOf(const char *function) {
  std::vector<std::vector<std::string>> result;
  for (const TestPlatformCall &call : TestPlatformCalls()) {
    if (call.function == function) result.push_back(call.arguments);
  }
  return result;
}

void TestPlatformReset() {
  std::lock_guard<std::mutex> lock(State().mutex);
  TestPlatformState &state = State();
  state.calls.clear();
  state.questions.clear();
  state.texts.clear();
  state.files.clear();
  state.folders.clear();
  state.menus.clear();
  state.pack = nullptr;
  state.defer = false;
  // Waiting callbacks are dropped without being run, so their `user` pointers are not touched
  // after a reset.
  state.deferred.clear();
  state.focusRingVisible = true;
}

void TestPlatformAnswerQuestion(bool yes) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().questions.push_back(yes);
}

void TestPlatformAnswerText(const char *text) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Null queues a cancellation, while "" queues a confirmed empty text.
  State().texts.push_back(text ? std::optional<std::string>(text) : std::nullopt);
}

void TestPlatformAnswerFile(const char *path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().files.push_back(path ? std::optional<std::string>(path) : std::nullopt);
}

void TestPlatformAnswerFolder(const char *path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().folders.push_back(path ? std::optional<std::string>(path) : std::nullopt);
}

void TestPlatformAnswerMenu(int index) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().menus.push_back(index);
}

void TestPlatformSetPack(const uint8_t *data) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().pack = data;
}

void DialogShowError(MyPlugin *, const char *message) { Record("DialogShowError", {Text(message)}); }

bool DialogShowQuestion(MyPlugin *, const WideChar *question) {
  return AnswerQuestion("DialogShowQuestion", question);
}

bool DialogShowQuestionFromWorkerThread(MyPlugin *, const WideChar *question) {
  return AnswerQuestion("DialogShowQuestionFromWorkerThread", question);
}

void DialogShowQuestionWithCallback(MyPlugin *ui, const WideChar *question, DialogQuestionCallback callback,
                                    void *user) {
  // The answer is taken when the question is asked; only its delivery can be deferred. `user` must
  // then stay valid until the callback has run.
  bool yes = AnswerQuestion("DialogShowQuestionWithCallback", question);
  Deliver([=] { callback(ui, yes, user); });
}

void DialogShowTextPrompt(MyPlugin *ui, const char *message, const char *initialText,
                          DialogTextPromptCallback callback, void *user, UIElement *) {
  Record("DialogShowTextPrompt", {Text(message), Text(initialText)});
  std::optional<std::string> text = NextAnswer(State().texts, std::optional<std::string>());
  // The lambda holds its own copy of the text, which the callback may use only while it runs. A
  // cancelled prompt makes no callback, unlike a question answered "No".
  if (text) Deliver([=] { callback(text->c_str(), Context(ui, nullptr, 0, user)); });
}

void DialogBrowseFile2(MyPlugin *ui, const char *extension, const char *secondExtension,
                       const char *description, uint32_t flags, DialogBrowseFileCallback callback, void *user) {
  Record("DialogBrowseFile2",
         {Text(extension), Text(secondExtension), Text(description), Text(static_cast<long long>(flags))});
  std::optional<std::string> path = NextAnswer(State().files, std::optional<std::string>());
  if (!path) return;
  // Converting the path and opening the file happen at delivery, so a deferred chooser sees the
  // disk as it is then.
  Deliver([=] {
    WideChar *widePath = WideStringFromBytes(path->c_str(), -1);
    // Saving keeps the chosen file's content: the callback replaces it.
    FileHandle file = (flags & kDialogBrowseOpen) ? FileOpenRead(widePath) : FileOpenAppend(widePath);
    // The file handle is handed over to the callback, as nothing here closes it; the path is freed
    // as soon as the callback returns.
    callback(ui, user, file, widePath);
    free(widePath);
  });
}

void DialogBrowseFolder(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user) {
  Record("DialogBrowseFolder");
  std::optional<std::string> path = NextAnswer(State().folders, std::optional<std::string>());
  if (!path) return;
  Deliver([=] {
    WideChar *widePath = WideStringFromBytes(path->c_str(), -1);
    callback(widePath, Context(ui, nullptr, 0, user));
    free(widePath);
  });
}

void PlatformMenuShow2(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback,
                       void *user, bool useTags, bool resetPointer) {
  Record("PlatformMenuShow2", {ItemsText(items, count), Text(anchor), Text(static_cast<long long>(useTags)),
                               Text(static_cast<long long>(resetPointer))});
  int index = ChooseItem(items, count);
  // The callback learns only the choice: the items are the caller's again once this returns.
  if (index >= 0) {
    // Read now, because the array may be gone when a deferred callback runs. For an item at index
    // 2 with tag 40, the callback gets 40 with `useTags` and 2 without.
    int32_t chosen = useTags ? items[index].tag : index;
    Deliver([=] { callback(Context(ui, anchor, chosen, user)); });
  }
  // Runs for a dismissed menu too, and after the choice has been read.
  FreeOwnedLabels(items, count);
}

void ShowPatchMenuWithData(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count,
                           PatchMenuCallback callback, void *data) {
  Record("ShowPatchMenuWithData", {ItemsText(items, count), Text(anchor)});
  int index = ChooseItem(items, count);
  // An item that opens a submenu is no final choice, so picking it calls nothing back.
  if (index >= 0 && !items[index].submenu) {
    // Copied because the owned label is freed below, which comes before a deferred callback runs.
    std::string title = Text(ItemLabel(items[index]));
    int32_t tag = items[index].tag;
    Deliver([=] {
      WideChar *wideTitle = WideStringFromBytes(title.c_str(), -1);
      callback(wideTitle, Context(ui, anchor, tag, data));
      free(wideTitle);
    });
  }
  FreeOwnedLabels(items, count);
}

void PlatformGraphicsInitialiseInstance(MyPlugin *) { Record("PlatformGraphicsInitialiseInstance"); }
void PlatformGraphicsDestroyInstance(MyPlugin *) { Record("PlatformGraphicsDestroyInstance"); }
void PlatformGraphicsSetInstanceVisible(MyPlugin *, bool visible) {
  Record("PlatformGraphicsSetInstanceVisible", {Text(static_cast<long long>(visible))});
}
void ScaleAndSkinChanged(MyPlugin *) { Record("ScaleAndSkinChanged"); }
void RefreshChanged(MyPlugin *) { Record("RefreshChanged"); }
bool PlatformIsFocusRingVisible(MyPlugin *) {
  // Recorded before the lock is taken, since Record locks the same mutex.
  Record("PlatformIsFocusRingVisible");
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().focusRingVisible;
}
void PlatformCursorSet(MyPlugin *, int kind) { Record("PlatformCursorSet", {Text(static_cast<long long>(kind))}); }
void PlatformMoveMouseRelative(MyPlugin *, int dx, int dy) {
  Record("PlatformMoveMouseRelative", {Text(static_cast<long long>(dx)), Text(static_cast<long long>(dy))});
}
int PlatformCalculateMaximumScale(MyPlugin *) {
  Record("PlatformCalculateMaximumScale");
  return 201;
}
void PlatformOpenURL(const WideChar *address) { Record("PlatformOpenURL", {Text(address)}); }
void PlatformSettingsMenuItems(MenuContext *) {}

// Weak, so that a program that links the real resource pack uses it instead.
__attribute__((weak)) void ResPackLoad() { Record("ResPackLoad"); }
__attribute__((weak)) void ResPackUnload() { Record("ResPackUnload"); }
// Not recorded. The offset is added without a bound, so the test's pack must reach as far as the
// code under test reads; without a pack every offset gives null.
__attribute__((weak)) const uint8_t *ResPack(uint64_t offset) {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().pack ? State().pack + offset : nullptr;
}

void StandaloneHostInitialise(MyPlugin *) { Record("StandaloneHostInitialise"); }
void StandaloneHostMessageLoop(MyPlugin *) { Record("StandaloneHostMessageLoop"); }
void SetPluginWindowParent(MyPlugin *, void *parentView) { Record("SetPluginWindowParent", {Text(parentView)}); }
void ClosePluginWindow(MyPlugin *) { Record("ClosePluginWindow"); }
void *PlatformGetEditorHandle(MyPlugin *) {
  Record("PlatformGetEditorHandle");
  return nullptr;
}
void WarpCursor(MyPlugin *, int x, int y) {
  Record("WarpCursor", {Text(static_cast<long long>(x)), Text(static_cast<long long>(y))});
}

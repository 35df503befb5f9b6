// The recording test platform: every function of host/platform.h, recording each call (function name and
// its arguments as text) and answering questions, prompts, choosers and menus from answers the test
// queued beforehand. Callbacks run before the asking call returns, or, after TestPlatformDeferCallbacks,
// later, when the test runs them (TestPlatformRunDeferred): the platform contract allows both. With no
// answer queued, a question is answered "No" and every prompt, chooser and menu is cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TestPlatformCall {
  std::string function;
  std::vector<std::string> arguments;
};

// Every call since the last reset, in order.
std::vector<TestPlatformCall> TestPlatformCalls();
// The arguments of every call of `function`, in order.
std::vector<std::vector<std::string>> TestPlatformCallsOf(const char *function);
// Forgets the calls, the queued answers and the pack.
void TestPlatformReset();

void TestPlatformAnswerQuestion(bool yes);
// The text confirmed at the next prompt; null cancels it.
void TestPlatformAnswerText(const char *text);
// The file chosen in the next file chooser (opened read-only, or created for saving); null cancels.
void TestPlatformAnswerFile(const char *path);
// The folder chosen in the next folder chooser; null cancels.
void TestPlatformAnswerFolder(const char *path);
// The index of the item chosen in the next menu; -1 dismisses it. Choosing a separator or a disabled
// item dismisses the menu too.
void TestPlatformAnswerMenu(int index);

// Callbacks of menus, prompts, choosers and questions with a callback wait until
// TestPlatformRunDeferred (which runs every waiting one, oldest first) instead of running at once.
void TestPlatformDeferCallbacks(bool defer);
void TestPlatformRunDeferred();
// What PlatformIsFocusRingVisible answers (true until changed).
void TestPlatformSetFocusRingVisible(bool visible);

// The bytes ResPack serves, unless the program links a real resource pack.
void TestPlatformSetPack(const uint8_t *data);

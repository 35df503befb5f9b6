// tamsine-dev paint's answers to what the editor asks: queued by its event file, consumed by the
// headless platform (tools/dev/headless_platform.cpp) while the command runs. While answers are on,
// every menu and dialog is also printed to standard output, one line each; otherwise the platform
// dismisses menus and dialogs silently as before.
#pragma once

#include <string>

#include "host/platform.h"

void DevAnswersStart();
bool DevAnswersOn();
void DevAnswerMenu(const std::string &label);  // "-" dismisses the next menu
void DevAnswerPrompt(const std::string &text);
void DevAnswerQuestion(bool yes);
void DevAnswerChoose(const std::string &path);

// Used by the headless platform while answers are on.
// The index of the chosen item, or -1; prints the menu.
int DevAnswersMenuShown(const MenuItem *items, size_t count);
void DevAnswersError(const char *message);
bool DevAnswersQuestion(const WideChar *question);
// The text to confirm, or false when the prompt is dismissed; prints the prompt.
bool DevAnswersPrompt(const char *message, std::string *text);
// The path chosen in the next file or folder chooser, or false.
bool DevAnswersChoose(std::string *path);

// tamsine-dev paint's queued answers (tools/dev/scripted_answers.h).
#include "tools/dev/scripted_answers.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

// There is a queue per kind of request, so answers keep their order within a kind, while the order
// between kinds does not matter.
struct Answers {
  bool on = false;
  std::deque<std::string> menus, prompts, paths;
  std::deque<bool> questions;
};

Answers &State() {
  static Answers answers;
  return answers;
}

std::string Narrow(const WideChar *text) {
  if (!text) return "";
  char *narrow = WideStringToNarrow(text, -1);
  std::string result = narrow ? narrow : "";
  free(narrow);
  return result;
}

// One line, its line breaks made spaces.
void PrintLine(const char *kind, const std::string &text) {
  std::string line = text;
  for (char &c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  printf("%s: %s\n", kind, line.c_str());
}

// Leaves *answer untouched when the queue is empty, so a caller's initial value serves as the
// default.
template <typename T>
bool Next(std::deque<T> &queue, T *answer) {
  if (queue.empty()) return false;
  *answer = queue.front();
  queue.pop_front();
  return true;
}

}  // namespace

void DevAnswersStart() { State().on = true; }
bool DevAnswersOn() { return State().on; }
void DevAnswerMenu(const std::string &label) { State().menus.push_back(label); }
void DevAnswerPrompt(const std::string &text) { State().prompts.push_back(text); }
void DevAnswerQuestion(bool yes) { State().questions.push_back(yes); }
void DevAnswerChoose(const std::string &path) { State().paths.push_back(path); }

int DevAnswersMenuShown(const MenuItem *items, size_t count) {
  std::string line;
  std::vector<std::string> labels(count);
  for (size_t i = 0; i < count; i++) {
    const MenuItem &item = items[i];
    labels[i] = Narrow(item.label ? item.label : item.ownedLabel);
    // The check mark takes precedence over the disabled mark: a checked, disabled "Grid" prints as
    // "*Grid". A separator prints as "---" without its label.
    std::string shown = item.separator ? "---" : (item.checked ? "*" : item.disabled ? "-" : "") + labels[i];
    line += (i ? " | " : "") + shown;
  }
  PrintLine("menu", line);
  std::string wanted;
  // The answer is used up before it is compared, so a label that matches nothing dismisses this
  // menu and does not linger for the next one.
  if (!Next(State().menus, &wanted) || wanted == "-") return -1;
  for (size_t i = 0; i < count; i++) {
    // The printed labels carry marks, so the match uses the bare ones. Among duplicate labels the
    // first enabled item wins.
    if (!items[i].separator && !items[i].disabled && labels[i] == wanted) return (int)i;
  }
  return -1;
}

void DevAnswersError(const char *message) { PrintLine("error", message ? message : ""); }

bool DevAnswersQuestion(const WideChar *question) {
  PrintLine("question", Narrow(question));
  bool yes = false;
  // The result can be ignored: with nothing queued, yes stays false.
  Next(State().questions, &yes);
  return yes;
}

bool DevAnswersPrompt(const char *message, std::string *text) {
  PrintLine("prompt", message ? message : "");
  return Next(State().prompts, text);
}

bool DevAnswersChoose(std::string *path) { return Next(State().paths, path); }

// Build-time compiler of the tutorials: reads each tutorial source (resources/tutorials/*.tutorial) and
// writes the pack file "OUT/tutorials/<name>" in the player's format (editor/tutorial.h). Highlight
// rectangles are taken from the UI definition, so they follow the layout when it moves.
//
// Usage: tamsine-tutorials --ui DEFINITION.ui --out OUT_DIR SOURCE.tutorial...
//
// Source lines (blank lines and lines starting with '#' are skipped):
//   name NAME                   the Help menu label and file name (once, before the first step)
//   step                        starts a step
//   page main|effects           the page the step shows (main)
//   tabs MASK                   the editor's tab selection (0)
//   popup NAME                  none, about, select_sample, sample_import, folders, blank, audio,
//                               patch_browser (none)
//   highlight SELECTOR [popup W H]
//                               the rectangle of the first element of the "default" section that
//                               matches: kind=KIND, param=LONG NAME or group=LABEL (an hc_group); with
//                               "popup W H" the W x H area at the element's popup_x and popup_y
//   reset                       the step loads the initial patch first
//   wait                        the step goes on by itself when the next step's popup opens
//   text WORDS...               the step's text; the indented lines after it are joined to it with a
//                               space
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/tutorial.h"
#include "tools/art/art_layout.h"

namespace {

struct Source {
  std::string path;
  int line = 0;
};

[[noreturn]] void Fail(const Source &where, const std::string &message) {
  fprintf(stderr, "tamsine-tutorials: %s:%d: %s\n", where.path.c_str(), where.line, message.c_str());
  exit(1);
}

struct PopupName {
  const char *name;
  int32_t id;
};
const PopupName kPopups[] = {
    {"none", EDITOR_POPUP_NONE},         {"about", EDITOR_POPUP_ABOUT},   {"select_sample", EDITOR_POPUP_SAMPLE_SELECT},
    {"sample_import", EDITOR_POPUP_SAMPLE_IMPORT}, {"folders", EDITOR_POPUP_FOLDERS}, {"blank", EDITOR_POPUP_BLANK},
    {"audio", EDITOR_POPUP_AUDIO_SETTINGS}, {"patch_browser", EDITOR_POPUP_PATCH_BROWSER},
};

std::string Trim(const std::string &text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

const ArtElement *FindElement(const ArtLayout &layout, const std::string &selector, const Source &where) {
  size_t equals = selector.find('=');
  if (equals == std::string::npos) Fail(where, "a highlight needs kind=, param= or group=");
  std::string key = selector.substr(0, equals), value = selector.substr(equals + 1);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  for (const ArtElement &element : layout.elements) {
    if (element.section != "default") continue;
    bool match = (key == "kind" && element.kind == value) || (key == "param" && element.Value("param") == value) ||
                 (key == "group" && element.kind == "hc_group" && element.Label() == value);
    if (match) return &element;
  }
  Fail(where, "no element of the UI definition matches " + selector);
}

void SetHighlight(TutorialStep *step, const ArtLayout &layout, const std::string &arguments, const Source &where) {
  // The selector may hold a quoted value with blanks; what follows it are the popup words.
  size_t end = arguments.find('"');
  end = end == std::string::npos ? arguments.find(' ') : arguments.find('"', end + 1);
  if (end != std::string::npos && arguments[end] == '"') end++;
  std::string selector = arguments.substr(0, end), rest = end == std::string::npos ? "" : Trim(arguments.substr(end));
  const ArtElement *element = FindElement(layout, selector, where);
  if (rest.empty()) {
    step->x = element->x, step->y = element->y, step->width = element->width, step->height = element->height;
    return;
  }
  int width = 0, height = 0;
  char word[16];
  if (sscanf(rest.c_str(), "%15s %d %d", word, &width, &height) != 3 || strcmp(word, "popup") != 0 || width <= 0 ||
      height <= 0 || element->Value("popup_x").empty()) {
    Fail(where, "cannot read '" + rest + "' (popup W H, of an element with popup_x and popup_y)");
  }
  step->x = atoi(element->Value("popup_x").c_str());
  step->y = atoi(element->Value("popup_y").c_str());
  step->width = width, step->height = height;
}

struct Tutorial {
  std::string name;
  std::vector<TutorialStep> steps;
  std::vector<std::string> texts;
};

void FinishText(Tutorial *tutorial, const Source &where) {
  if (tutorial->steps.empty()) return;
  const std::string &text = tutorial->texts.back();
  if (text.empty()) Fail(where, "a step has no text");
  if (text.size() >= kTutorialTextSize) Fail(where, "a step's text is longer than " + std::to_string(kTutorialTextSize - 1) + " bytes");
  for (unsigned char c : text) {
    if (c < 32 || c > 126) Fail(where, "a step's text may hold only printable ASCII (the font has no other glyphs)");
  }
  memcpy(tutorial->steps.back().text, text.data(), text.size());
}

Tutorial Compile(const char *path, const ArtLayout &layout) {
  std::ifstream in(path);
  Source where{path, 0};
  if (!in) Fail(where, "cannot read the file");
  Tutorial tutorial;
  std::string line;
  bool inText = false;
  while (std::getline(in, line)) {
    where.line++;
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    size_t blank = trimmed.find(' ');
    std::string word = trimmed.substr(0, blank), arguments = blank == std::string::npos ? "" : Trim(trimmed.substr(blank));
    if (inText && (line[0] == ' ' || line[0] == '\t')) {
      tutorial.texts.back() += " " + trimmed;
      continue;
    }
    inText = false;
    if (word == "name") {
      if (!tutorial.steps.empty() || arguments.empty() || arguments.find('/') != std::string::npos || arguments[0] == '.') {
        Fail(where, "a name comes once before the steps, without '/' and not starting with '.'");
      }
      tutorial.name = arguments;
      continue;
    }
    if (word == "step") {
      FinishText(&tutorial, where);
      tutorial.steps.push_back(TutorialStep{});
      tutorial.texts.emplace_back();
      continue;
    }
    if (tutorial.steps.empty()) Fail(where, "'" + word + "' before the first step");
    TutorialStep &step = tutorial.steps.back();
    if (word == "page") {
      if (arguments != "main" && arguments != "effects") Fail(where, "the page is main or effects");
      step.page = arguments == "effects";
    } else if (word == "tabs") {
      step.tabMask = (uint32_t)strtoul(arguments.c_str(), nullptr, 0);
    } else if (word == "popup") {
      bool found = false;
      for (const PopupName &popup : kPopups) {
        if (arguments == popup.name) step.popupId = popup.id, found = true;
      }
      if (!found) Fail(where, "unknown popup '" + arguments + "'");
    } else if (word == "highlight") {
      SetHighlight(&step, layout, arguments, where);
    } else if (word == "reset" && arguments.empty()) {
      step.flags |= TUTORIAL_RESET_PATCH;
    } else if (word == "wait" && arguments.empty()) {
      step.flags |= TUTORIAL_WAIT_FOR_POPUP;
    } else if (word == "text") {
      tutorial.texts.back() = arguments;
      inText = true;
    } else {
      Fail(where, "cannot read '" + trimmed + "'");
    }
  }
  FinishText(&tutorial, where);
  if (tutorial.name.empty()) Fail(where, "the tutorial has no name");
  if (tutorial.steps.empty()) Fail(where, "the tutorial has no steps");
  for (size_t i = 0; i < tutorial.steps.size(); i++) {
    if (tutorial.steps[i].width <= 0 || tutorial.steps[i].height <= 0) {
      Fail(where, "step " + std::to_string(i + 1) + " has no highlight");
    }
  }
  return tutorial;
}

void PutU64(std::string *out, uint64_t value) {
  for (int i = 0; i < 8; i++) out->push_back((char)(value >> (8 * i)));
}

void Write(const Tutorial &tutorial, const std::string &folder, const char *source) {
  std::string bytes;
  PutU64(&bytes, kTutorialMagic);
  PutU64(&bytes, 0);
  for (const TutorialStep &step : tutorial.steps) {
    // The record is little-endian on every machine the build runs on, as the player reads it.
    bytes.append(reinterpret_cast<const char *>(&step), sizeof step);
  }
  std::string path = folder + "/" + tutorial.name;
  FILE *out = fopen(path.c_str(), "wb");
  if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0) {
    Fail(Source{source, 0}, "cannot write " + path);
  }
}

}  // namespace

int main(int argc, char **argv) {
  const char *definition = nullptr, *out = nullptr;
  std::vector<const char *> sources;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--ui") == 0 && i + 1 < argc) definition = argv[++i];
    else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
    else sources.push_back(argv[i]);
  }
  if (!definition || !out) {
    fprintf(stderr, "usage: tamsine-tutorials --ui DEFINITION.ui --out OUT_DIR SOURCE.tutorial...\n");
    return 1;
  }
  ArtLayout layout;
  std::string text;
  if (!ArtLayoutReadFile(definition, &layout, &text) || !layout.diagnostics.empty()) {
    fprintf(stderr, "tamsine-tutorials: cannot read %s\n%s", definition, layout.diagnostics.c_str());
    return 1;
  }
  std::string folder = std::string(out) + "/tutorials";
  mkdir(out, 0775);
  mkdir(folder.c_str(), 0775);
  for (const char *source : sources) Write(Compile(source, layout), folder, source);
  return 0;
}

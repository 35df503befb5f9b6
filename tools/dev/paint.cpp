// tamsine-dev paint: the headless editor of one instance, driven through the frame's platform entries
// by an event file, painted whole and written as a PAM file.
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "engine/render_step.h"
#include "tests/support/headless_editor.h"
#include "tools/dev/dev.h"
#include "tools/dev/parameter_args.h"
#include "tools/dev/patches.h"
#include "tools/dev/scripted_answers.h"
#include "ui/editor_state.h"

namespace {

// Sets up one plugin instance with an editor but no window, plays a script of input events into it
// and saves the resulting picture. Options and the event file are read first, so most mistakes are
// reported before a temporary home exists. HOME is then redirected, the instance and editor are
// initialised, the patch and parameter values are applied, and each script line becomes one or
// more calls to the editor's entry points, followed by a repaint if needed. A final paint precedes
// the optional parameter listing and the writing of the image.
constexpr int32_t kRenderBlockFrames = 256;
// A block of 256 frames at this rate lasts about 5.3 milliseconds, so "render 188" advances the
// instance by roughly one second.
constexpr double kRenderRate = 48000.0;

// The settings file and folders of a run live in a home of its own, removed at exit, unless the
// caller keeps its HOME on purpose (TAMSINE_DEV_KEEP_HOME).
char paintHome[64];

// A nonzero result from remove stops the walk, leaving the remaining entries in place.
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }
// FTW_DEPTH visits a folder's contents before the folder, which remove needs because it deletes
// only empty folders. FTW_PHYS keeps the walk from following symbolic links out of the private
// home.
void RemovePaintHome() { nftw(paintHome, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

bool UsePrivateHome() {
  if (getenv("TAMSINE_DEV_KEEP_HOME")) return true;
  snprintf(paintHome, sizeof paintHome, "/tmp/tamsine-paint.XXXXXX");
  // mkdtemp replaces the X characters in paintHome itself, so the buffer then holds the real path
  // that RemovePaintHome uses.
  if (!mkdtemp(paintHome) || setenv("HOME", paintHome, 1) != 0) return false;
  // Registered only once the folder exists. With TAMSINE_DEV_KEEP_HOME set, to whatever value,
  // this point is not reached and nothing is removed.
  atexit(RemovePaintHome);
  return true;
}

// Canvas pixels (0xAARRGGBB) as a PAM file: P7, RGB_ALPHA, 8 bits.
bool WriteCanvas(const char *path, const HeadlessEditor &headless) {
  std::vector<uint8_t> bytes;
  bytes.reserve(headless.pixels.size() * 4);
  for (uint32_t pixel : headless.pixels) {
    // PAM wants red, green, blue, alpha, so the shifts pick the bytes in that order: 0xFF102030 is
    // written as 10 20 30 FF.
    for (int shift : {16, 8, 0, 24}) bytes.push_back((uint8_t)(pixel >> shift));
  }
  FILE *file = fopen(path, "wb");
  if (!file) return false;
  fprintf(file, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", headless.width,
          headless.height);
  bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts too,
  // because buffered data may fail to reach the disk only then.
  return fclose(file) == 0 && written;
}

const char *KindName(const UIElement *element) {
  for (uint64_t i = 0; i < editorElementKindCount; i++) {
    if (editorElementKinds[i].handler == element->handler) return editorElementKinds[i].kind;
  }
  return "null";
}

bool NameMatches(const UIElement *element, const std::string &name) {
  if (element->labelOverride && name == element->labelOverride) return true;
  // The range check guards the table lookup for elements whose parameter number is not an index
  // into parameterTable.
  return element->parameter >= 0 && element->parameter < PARAMETER_COUNT && name == parameterTable[element->parameter].name;
}

// Searches depth first in list order, testing an element before its children. A hidden element is
// skipped along with its whole subtree, so a name found only there gives null.
const UIElement *FindShown(EditorState *editor, SynthInstance *synth, UIElementList *list, const std::string &name) {
  if (!list) return nullptr;
  for (uint64_t i = 0; i < list->count; i++) {
    UIElement *element = list->items[i];
    if (!element || !UIElementIsVisible(synth, editor, element)) continue;
    if (NameMatches(element, name)) return element;
    if (const UIElement *child = FindShown(editor, synth, element->children, name)) return child;
  }
  return nullptr;
}

// Anything but "middle" or "right" means the left button, including an empty name, so "press 10
// 20" is a left press.
int32_t ButtonNamed(const std::string &name) {
  if (name == "middle") return EDITOR_BUTTON_MIDDLE;
  if (name == "right") return EDITOR_BUTTON_RIGHT;
  return EDITOR_BUTTON_LEFT;
}

// A key as the toolkit's keyboard commands (ui/element.h): 0 for none.
void SendKey(MyPlugin *ui, const std::string &name, bool shift, bool control) {
  if (name == "tab") {
    // Shift reverses the direction and control moves by group instead of by element. The other
    // keys ignore both modifiers.
    UIHandleKeyCommand(ui, control ? (shift ? UI_MSG_FOCUS_PREVIOUS_GROUP : UI_MSG_FOCUS_NEXT_GROUP)
                                   : (shift ? UI_MSG_FOCUS_PREVIOUS : UI_MSG_FOCUS_NEXT));
  } else if (name == "up" || name == "right") {
    UIHandleKeyCommand(ui, UI_MSG_STEP_UP);
  } else if (name == "down" || name == "left") {
    UIHandleKeyCommand(ui, UI_MSG_STEP_DOWN);
  } else if (name == "escape") {
    UIHandleKeyCommand(ui, UI_MSG_ESCAPE);
  } else if (name == "enter" || name == " ") {
    UIHandleKeyCommand(ui, UI_MSG_KEY_DOWN);
    UIHandleKeyCommand(ui, UI_MSG_KEY_UP);
  }
}

void Render(MyPlugin *ui, int32_t blocks) {
  // The clock holds a pointer to this value; static storage keeps that address valid after the
  // function returns.
  static double tempo = 120.0;
  SynthRenderClock clock{nullptr, kRenderRate, &tempo};
  // Two floats per frame. Each block reuses the buffer and the sound is dropped: rendering here
  // serves only to move the instance's state forward.
  std::vector<float> buffer(kRenderBlockFrames * 2);
  for (int32_t i = 0; i < blocks; i++) SynthRenderStep(&ui->synth, &clock, buffer.data(), kRenderBlockFrames);
}

// Plays one line of the event file; false (reported) for a line it does not know.
bool PlayEvent(HeadlessEditor &headless, const std::string &line, int lineNumber) {
  MyPlugin *ui = headless.ui;
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  if (verb.empty() || verb[0] == '#') return true;
  std::string rest;
  // The rest of the line is kept whole as well as split into words, so names and answers may
  // contain spaces.
  std::getline(words >> std::ws, rest);
  std::istringstream args(rest);
  int32_t x = 0, y = 0, n = 0;
  std::string word, second;
  if (verb == "move") {
    args >> x >> y;
    EditorMouseMoved(ui, x, y, x - ui->lastPointerX, y - ui->lastPointerY, false, false);
  } else if (verb == "press" || verb == "release") {
    args >> x >> y >> word;
    EditorMouseButton(ui, x, y, ButtonNamed(word), verb == "press", false, false);
  } else if (verb == "double") {
    args >> x >> y;
    EditorMouseButton(ui, x, y, EDITOR_BUTTON_LEFT_DOUBLE, true, false, false);
    // The double-click message stands for the press, so a plain left release follows to end it.
    EditorMouseButton(ui, x, y, EDITOR_BUTTON_LEFT, false, false, false);
  } else if (verb == "wheel") {
    args >> x >> y >> n;
    // The wheel call takes no position, so the pointer is moved to the given point first.
    EditorMouseMoved(ui, x, y, x - ui->lastPointerX, y - ui->lastPointerY, false, false);
    EditorMouseWheel(ui, n);
  } else if (verb == "key") {
    args >> word;
    bool shift = false, control = false;
    while (args >> second) {
      if (second == "shift") shift = true;
      if (second == "ctrl") control = true;
    }
    SendKey(ui, word, shift, control);
  } else if (verb == "drop") {
    args >> x >> y;
    std::string path;
    // The path comes last and takes the remainder of the line, spaces included.
    std::getline(args >> std::ws, path);
    path.push_back('\0');
    EditorDragOver(ui, -1, -1);
    EditorDragOver(ui, x, y);
    EditorFileDrop(ui, x, y, path.c_str());
  } else if (verb == "tick") {
    // A bare "tick" means one tick, while "tick 0" runs none.
    if (!(args >> n)) n = 1;
    for (int32_t i = 0; i < n; i++) EditorTimerTick(ui);
  } else if (verb == "note" || verb == "noteoff") {
    int32_t key = 0, velocity = 0;
    args >> key >> velocity;
    // Masking keeps the data bytes within 0 to 127, so key 128 wraps to 0. A missing velocity is
    // sent as 0, which MIDI convention treats as a note-off.
    if (verb == "note") MIDIProcessMessage(ui, 0x90, (uint8_t)(key & 127), (uint8_t)(velocity & 127));
    else MIDIProcessMessage(ui, 0x80, (uint8_t)(key & 127), 0);
  } else if (verb == "render") {
    args >> n;
    Render(ui, n);
  } else if (verb == "locate") {
    const UIElement *element = FindShown(headless.editor(), headless.synth(), &headless.editor()->rootList, rest);
    int32_t box[4];
    if (element) EditorGetElementRect(ui, (UIElement *)element, &box[0], &box[1], &box[2], &box[3]);
    if (element) printf("element: %s %d %d %d %d\n", KindName(element), box[0], box[1], box[2], box[3]);
    else printf("element: none\n");
  } else if (verb == "menu") {
    DevAnswerMenu(rest);
  } else if (verb == "prompt") {
    DevAnswerPrompt(rest);
  } else if (verb == "answer") {
    // Only the exact text "yes" gives true; even a trailing space makes it false.
    DevAnswerQuestion(rest == "yes");
  } else if (verb == "choose") {
    DevAnswerChoose(rest);
  } else {
    DevFail("line %d: unknown event '%s'", lineNumber, verb.c_str());
    return false;
  }
  EditorPaintIfDirty(ui);
  return true;
}

}  // namespace

int DevCommandPaint(int argc, char **argv) {
  const char *out = nullptr, *patch = nullptr, *events = nullptr;
  long scale = 100, skin = -1;
  bool params = false;
  std::vector<std::pair<int, float>> sets;
  for (int i = 0; i < argc; i++) {
    const char *option = argv[i];
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    char *end = nullptr;
    // The one option without a value, so it is handled before the check that a value follows.
    if (strcmp(option, "--params") == 0) {
      params = true;
      continue;
    }
    if (!value) return DevFail("'%s' needs a value", option);
    i++;
    if (strcmp(option, "--out") == 0) out = value;
    else if (strcmp(option, "--patch") == 0) patch = value;
    else if (strcmp(option, "--events") == 0) events = value;
    else if (strcmp(option, "--scale") == 0) {
      scale = strtol(value, &end, 10);
      // end points at the first character strtol did not use, so "150x" is refused instead of
      // being read as 150.
      if (*end || scale < 100 || scale > 300) return DevFail("scale '%s' is not a number from 100 to 300", value);
    } else if (strcmp(option, "--skin") == 0) {
      skin = strtol(value, &end, 10);
      if (*end || skin < 0 || skin > 65535) return DevFail("skin '%s' is not a number from 0 to 65535", value);
    } else if (strcmp(option, "--set") == 0) {
      int parameter;
      float number;
      if (!DevParseParameterSet(value, &parameter, &number)) return 1;
      sets.push_back({parameter, number});
    } else {
      return DevFail("unexpected argument '%s'", option);
    }
  }
  if (!out) return DevFail("usage: paint --out OUT.pam [--scale S] [--skin N] [--patch FILE] [--set IDENT=VALUE]... "
                           "[--events FILE] [--params]");
  std::vector<std::string> lines;
  if (events) {
    std::ifstream file(events);
    if (!file) return DevFail("cannot read '%s'", events);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
  }
  // Must precede PluginInitialise and everything after it, so that whatever looks up HOME during
  // setup finds the private folder.
  if (!UsePrivateHome()) return DevFail("cannot make a private home folder");

  DevAnswersStart();
  HeadlessEditor headless;
  headless.ui = (MyPlugin *)calloc(1, sizeof(MyPlugin));
  if (!headless.ui) return DevFail("out of memory");
  MyPlugin *ui = headless.ui;
  PluginInitialise(ui);
  if (skin >= 0) UISetSkin((int32_t)skin);
  uiState.scale = (int32_t)scale;
  EditorInitialise(&ui->editor, ui);
  if (!ui->editor.initialised) return DevFail("the editor could not be set up");
  headless.Resize();
  if (patch && !DevLoadPatch(ui, patch)) return 1;
  // Applied after the patch, so --set overrides the patch's values wherever it stands on the
  // command line. Repeated settings of one parameter apply in order and the last wins.
  for (auto &[parameter, value] : sets) EditorParameterSet(ui, parameter, value);

  for (size_t i = 0; i < lines.size(); i++) {
    if (!PlayEvent(headless, lines[i], (int)i + 1)) return 1;
  }
  headless.Paint(false);
  if (params) {
    // Nine significant digits are enough to read back exactly the same float.
    for (int i = 0; i < PARAMETER_COUNT; i++) printf("%s %.9g\n", parameterTable[i].identifier, ui->synth.liveParameters[i]);
    printf("patch: %s\n", ui->patch.name);
  }
  // Pushes the listing out before the image is written, so it comes ahead of a possible failure
  // message on standard error.
  fflush(stdout);
  return WriteCanvas(out, headless) ? 0 : DevFail("cannot write '%s'", out);
}

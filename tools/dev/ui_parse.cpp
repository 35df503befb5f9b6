// tamsine-dev ui-parse: builds the element tree of one section of a UI definition file and prints it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/parameters.h"
#include "editor/editor.h"
#include "host/platform.h"
#include "resources/pack_locations.h"
#include "runtime/text_escape.h"
#include "tools/dev/dev.h"
#include "ui/editor_state.h"
#include "ui/ui_definition.h"

namespace {

// What the tree does not keep of a line: its kind and its pairs as written.
struct ParsedLine {
  UIElement *element;
  char *kind;
  char *pairs;
};

ParsedLine *lines;
uint64_t lineCount, lineCapacity;

char *PairsText(const UITokenList *pairs) {
  size_t size = 1;
  for (uint64_t i = 0; i < pairs->count; i++) size += pairs->tokens[i].length + 4;
  char *text = (char *)calloc(1, size);
  if (!text) return nullptr;
  size_t at = 0;
  for (uint64_t i = 0; i + 1 < pairs->count; i += 2) {
    const UIToken &key = pairs->tokens[i], &value = pairs->tokens[i + 1];
    at += (size_t)snprintf(text + at, size - at, " %.*s", (int)key.length, key.text);
    if (value.type == UI_TOKEN_END) continue;
    bool quote = !value.length || memchr(value.text, ' ', value.length);
    at += (size_t)snprintf(text + at, size - at, quote ? "='%.*s'" : "=%.*s", (int)value.length, value.text);
  }
  return text;
}

void Record(EditorState *editor, const char *section, const char *kind, uint64_t kindLength, UITokenList *pairs) {
  UIElementList *target = editor->target;
  uint64_t before = target ? target->count : 0;
  UILayoutAddElement(editor, section, kind, kindLength, pairs);
  if (!target || target->count == before) return;
  if (lineCount == lineCapacity) {
    lineCapacity = lineCapacity ? lineCapacity * 2 : 64;
    lines = (ParsedLine *)realloc(lines, lineCapacity * sizeof(ParsedLine));
    if (!lines) abort();
  }
  lines[lineCount++] = {target->items[target->count - 1], strndup(kind, kindLength), PairsText(pairs)};
}

// The tree is printed in the order its lines were read, so the next line is looked at first: a search
// for every element would make printing a large tree quadratic.
const ParsedLine *Find(const UIElement *element) {
  static uint64_t next;
  if (next < lineCount && lines[next].element == element) return &lines[next++];
  for (uint64_t i = 0; i < lineCount; i++) {
    if (lines[i].element == element) {
      next = i + 1;
      return &lines[i];
    }
  }
  return nullptr;
}

void Print(const UIElementList *list, int depth) {
  if (!list) return;
  for (uint64_t i = 0; i < list->count; i++) {
    const UIElement *element = list->items[i];
    const ParsedLine *line = Find(element);
    const char *name = element->labelOverride ? element->labelOverride
                       : element->parameter >= 0 ? parameterTable[element->parameter].name
                                                 : "-";
    TextPrintEscaped(stdout, "%d %s '%s' %d %d %d %d%s\n", depth, line ? line->kind : "?", name, element->x, element->y,
           element->width, element->height, line && line->pairs ? line->pairs : "");
    Print(element->children, depth + 1);
  }
}

// Builds the tree of one section of the text and prints it, or the parser's diagnostics.
int UIParsePrint(const char *text, size_t length, const char *section) {
  EditorState *editor = (EditorState *)calloc(1, sizeof(EditorState));
  EditorBindUI();
  if (!editor || !UIElementTreeInitialise(editor, nullptr)) return DevFail("out of memory");
  editor->definition = text;
  editor->definitionLength = length;

  // The parser reports on standard error; whatever it writes there makes the command fail.
  fflush(stderr);
  FILE *diagnostics = tmpfile();
  int savedError = dup(2);
  if (!diagnostics || savedError < 0) return DevFail("cannot capture the diagnostics");
  dup2(fileno(diagnostics), 2);
  editor->buildSection = section;
  editor->target = editor->buildList = editor->mainList;
  DefinitionFileParse(editor, text, text + length, Record);
  fflush(stderr);
  dup2(savedError, 2);
  close(savedError);

  long written = ftell(diagnostics);
  int status = 0;
  if (written > 0) {
    rewind(diagnostics);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, diagnostics)) > 0) fwrite(buffer, 1, got, stderr);
    status = 1;
  } else {
    Print(editor->mainList, 0);
  }
  fclose(diagnostics);
  UIElementTreeDestroy(editor);
  for (uint64_t i = 0; i < lineCount; i++) free(lines[i].kind), free(lines[i].pairs);
  free(lines);
  free(editor);
  return status;
}

constexpr uint64_t kUIDefinitionFileMaximum = 64u << 20;

}  // namespace

int DevCommandUIParse(int argc, char **argv) {
  const char *path = nullptr, *section = "default";
  for (int i = 0; i < argc; i++) {
    if (strcmp(argv[i], "--section") == 0 && i + 1 < argc) section = argv[++i];
    else if (!path) path = argv[i];
    else return DevFail("unexpected argument '%s'", argv[i]);
  }
  if (!path) return DevFail("usage: ui-parse FILE|--builtin [--section NAME]");
  if (strcmp(path, "--builtin") == 0) {
    return UIParsePrint(reinterpret_cast<const char *>(ResPack(resPackDefinitionOffset)), resPackDefinitionSize, section);
  }
  // The program's own definition is in the pack; a file is for trying definitions out, large ones
  // included, but not without end.
  uint64_t length;
  char *text = (char *)DevReadFile(path, kUIDefinitionFileMaximum, &length);
  if (!text) return 1;
  int status = UIParsePrint(text, length, section);
  free(text);
  return status;
}

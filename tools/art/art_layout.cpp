/*
 * Turns the text of a UI definition into a flat list of ArtElement records by running the editor's
 * parser with Collect as its callback. Collect reaches the layout being filled through file-level
 * variables that ArtLayoutRead sets up around the parse, so only one read may run at a time.
 * During the parse, standard error is diverted to a temporary file, whose text becomes the
 * layout's diagnostics.
 */
#include "tools/art/art_layout.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ui/ui_definition.h"

const ArtBox kArtFixedBoxesMain[4] = {{421, 129, 109, 65}, {421, 326, 109, 65}, {817, 372, 90, 42}, {919, 372, 90, 42}};
// Written as corner minus size: the badge ends at x 1104 and y 696.
const ArtBox kArtTuningBadge = {1104 - 30, 696 - 26, 30, 26};

namespace {

ArtLayout *reading;
int32_t depth;

void Collect(EditorState *, const char *section, const char *kind, uint64_t kindLength, UITokenList *pairs) {
  std::string name(kind, kindLength);
  if (name == "__open") {
    depth++;
    return;
  }
  if (name == "__close") {
    depth--;
    return;
  }
  ArtElement element;
  element.section = section;
  element.kind = name;
  element.depth = depth;
  // Tokens alternate between key and value; an end token in the value's place marks a key written
  // alone, which becomes a flag.
  for (uint64_t i = 0; i + 1 < pairs->count; i += 2) {
    std::string key(pairs->tokens[i].text, pairs->tokens[i].length);
    const UIToken &value = pairs->tokens[i + 1];
    if (value.type == UI_TOKEN_END) {
      element.flags.push_back(key);
      continue;
    }
    std::string text(value.text, value.length);
    element.values[key] = text;
    // The mask on the page below keeps the low byte, so -1 becomes 255, every page.
    int32_t number = UITokenToInteger(&value);
    if (key == "x") element.x = number;
    else if (key == "y") element.y = number;
    else if (key == "w") element.width = number;
    else if (key == "h") element.height = number;
    else if (key == "page") element.page = number & 0xFF;
  }
  reading->elements.push_back(element);
}

}  // namespace

bool ArtElement::Has(const char *flag) const {
  for (const std::string &f : flags) {
    if (f == flag) return true;
  }
  return false;
}

std::string ArtElement::Value(const char *key) const {
  auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

ArtLayout ArtLayoutRead(const char *text, size_t length) {
  ArtLayout layout;
  reading = &layout;
  depth = 0;
  // Flushed before each switch of descriptor 2, so that buffered messages go to the side they
  // belong to.
  fflush(stderr);
  FILE *diagnostics = tmpfile();
  int saved = dup(2);
  // If the temporary file or the duplicate cannot be had, the parse still runs and its messages
  // are printed as usual.
  if (diagnostics && saved >= 0) dup2(fileno(diagnostics), 2);
  DefinitionFileParse(nullptr, text, text + length, Collect);
  fflush(stderr);
  if (diagnostics && saved >= 0) {
    dup2(saved, 2);
    close(saved);
    rewind(diagnostics);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, diagnostics)) > 0) layout.diagnostics.append(buffer, got);
  }
  if (diagnostics) fclose(diagnostics);
  reading = nullptr;
  return layout;
}

bool ArtLayoutReadFile(const char *path, ArtLayout *layout, std::string *text) {
  FILE *file = fopen(path, "rb");
  if (!file) return false;
  char chunk[65536];
  size_t got;
  text->clear();
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
  bool ok = !ferror(file);
  fclose(file);
  // Success means that the file was read; parse errors show only in the diagnostics.
  if (ok) *layout = ArtLayoutRead(text->data(), text->size());
  return ok;
}

// The pointers refer into `layout`, which must outlive them unchanged. Asking for page 255 gives
// only the elements shown on every page.
std::vector<const ArtElement *> ArtLayoutPage(const ArtLayout &layout, const char *section, int32_t page) {
  std::vector<const ArtElement *> elements;
  for (const ArtElement &element : layout.elements) {
    if (element.section == section && (element.page == 255 || element.page == page)) elements.push_back(&element);
  }
  return elements;
}

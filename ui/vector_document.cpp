/*
 * Turns a design document's text into sections of key/value pairs, looks values up in them and
 * drives the render of one named node. Strings handed out are slices of the document's text copy
 * or of the command, so they last only as long as their source. A command is cut into tokens that
 * pick a document and a node and become render variables. The render then parses the text, finds
 * the node, sizes a canvas and hands it to VectorNodeRender. The first refusal is kept in the
 * document and turns the whole render into an empty image.
 */
#include "ui/vector_document.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/ini.h"
#include "ui/vector_render.h"

const char *const kVectorDocumentPaths[3] = {
    "res/100_tsn/TamsineSynthDialNormal.ini",
    "res/100_tsn/TamsineSynthDialSmall.ini",
    "res/100_tsn/TamsineSynthSlider.ini",
};

namespace {

VectorString VectorStringOf(const char *begin, const char *end) {
  return {begin, static_cast<uint32_t>(end - begin)};
}

}  // namespace

// The text is tokenized as a settings file (runtime/ini.h) in a copy of its own, which the sections
// and pairs point into. Pairs before the first header are outside the format and dropped, and so
// are comment lines.
bool VectorDocumentParse(VectorDocument *document, const char *text, size_t length) {
  *document = VectorDocument{};
  document->workLimit = kVectorMaxWork;
  // Slices hold 32-bit lengths, so a longer text is turned away before anything is allocated.
  if (length > UINT32_MAX / 2) return false;
  document->text = StringDuplicate(text, length);  // INIParse needs a spare byte behind the text
  if (!document->text) return false;
  uint64_t sectionCapacity = 0, pairCapacity = 0;
  IniItem item{};
  item.cursor = document->text;
  item.remaining = length;
  for (;;) {
    const char *next = item.cursor;
    const char *end = item.cursor + item.remaining;
    while (next < end && (*next == '\n' || *next == '\r' || *next == ' ')) next++;
    // The first character past the blanks decides between header and pair. It has to be looked at
    // before INIParse, which moves the cursor on.
    bool header = next < end && *next == '[';
    if (!INIParse(&item)) break;
    bool stored;
    if (header) {
      stored = RasterGrowArray(reinterpret_cast<void **>(&document->sections), &sectionCapacity,
                               document->sectionCount + 1, sizeof(VectorSection));
      if (stored) {
        // A section starts where the pair array ends at this moment, which keeps its pairs
        // contiguous: after a first section with two pairs, the second gets firstPair 2. Its count
        // starts at 0 and grows with each pair stored.
        document->sections[document->sectionCount++] = {
            {item.section, static_cast<uint32_t>(item.sectionLength)}, document->pairCount, 0};
      }
    } else if (document->sectionCount == 0 || (item.keyLength && item.key[0] == ';')) {
      continue;
    } else {
      stored = RasterGrowArray(reinterpret_cast<void **>(&document->pairs), &pairCapacity, document->pairCount + 1,
                               sizeof(VectorPair));
      if (stored) {
        document->pairs[document->pairCount++] = {{item.key, static_cast<uint32_t>(item.keyLength)},
                                                  {item.value, static_cast<uint32_t>(item.valueLength)}};
        document->sections[document->sectionCount - 1].pairCount++;
      }
    }
    // What was stored so far is released here, so a false return leaves the caller nothing to
    // free.
    if (!stored) {
      VectorDocumentFree(document);
      return false;
    }
  }
  return true;
}

void VectorDocumentFree(VectorDocument *document) {
  free(document->text);
  free(document->sections);
  free(document->pairs);
  *document = VectorDocument{};
}

bool VectorStringEquals(VectorString a, const char *b) {
  // Slices are not terminated, so the lengths must agree before memcmp may read that many bytes.
  size_t length = strlen(b);
  return a.length == length && memcmp(a.text, b, length) == 0;
}

namespace {

bool VectorStringSame(VectorString a, VectorString b) {
  return a.length == b.length && (a.length == 0 || memcmp(a.text, b.text, a.length) == 0);
}

}  // namespace

bool VectorVariableLookup(const VectorDocument &document, VectorString name, VectorString *value) {
  for (uint32_t i = 0; i < document.variableCount; i++) {
    if (VectorStringSame(document.variables[i].name, name)) {
      *value = document.variables[i].value;
      return true;
    }
  }
  return false;
}

// Pairs are searched in file order, and the first one with the key decides. On failure `*value`
// keeps what it held, which lets callers set a default beforehand.
bool VectorPropertyLookup(const VectorDocument &document, uint32_t section, const char *key, VectorString *value) {
  if (section >= document.sectionCount) return false;
  const VectorSection &s = document.sections[section];
  for (uint32_t i = 0; i < s.pairCount; i++) {
    const VectorPair &pair = document.pairs[s.firstPair + i];
    if (!VectorStringEquals(pair.key, key)) continue;
    // References are followed one level only: "$W" yields the variable's text as it stands, even
    // if that starts with "$" again. An unknown name fails the lookup without trying later pairs
    // of the same key.
    if (pair.value.length && pair.value.text[0] == '$') {
      return VectorVariableLookup(document, {pair.value.text + 1, pair.value.length - 1}, value);
    }
    *value = pair.value;
    return true;
  }
  return false;
}

void VectorRefuse(VectorDocument *document, const char *reason) {
  if (document->refused) return;
  document->refused = true;
  document->refusal = reason;
}

bool VectorWorkCharge(VectorDocument *document, uint64_t units) {
  // Comparing with what is left, instead of adding first, cannot overflow, because work never
  // exceeds workLimit. With 100 allowed and 90 spent, 10 more units pass and 11 refuse. An already
  // refused render also fails here and keeps its first reason.
  if (document->refused || units > document->workLimit - document->work) {
    VectorRefuse(document, "the render would take more work than one render may");
    return false;
  }
  document->work += units;
  return true;
}

// With duplicate ids the first section wins. The UINT32_MAX of a failed search may go straight to
// VectorNodeRender, which ignores indexes past the last section.
uint32_t VectorSectionFind(const VectorDocument &document, VectorString id) {
  for (uint32_t i = 0; i < document.sectionCount; i++) {
    if (VectorStringSame(document.sections[i].id, id)) return i;
  }
  return UINT32_MAX;
}

char *StringDuplicate(const char *text, size_t length) {
  char *copy = static_cast<char *>(malloc(length + 1));
  if (!copy) return nullptr;
  if (length) memcpy(copy, text, length);  // an empty text may come without a pointer
  copy[length] = '\0';
  return copy;
}

// Collects all digits in one mantissa and counts the fraction digits as a negative exponent:
// "-1.25e2" gives mantissa 125 and exponent -2 + 2 = 0, so -125. The cursor is written only on
// success.
bool VectorReadNumber(const char **cursor, const char *end, float *number) {
  const char *p = *cursor;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  double mantissa = 0.0;
  int digits = 0, exponent = 0;
  for (; p < end && *p >= '0' && *p <= '9'; p++, digits++) mantissa = mantissa * 10.0 + (*p - '0');
  if (p < end && *p == '.') {
    for (p++; p < end && *p >= '0' && *p <= '9'; p++, digits++) {
      mantissa = mantissa * 10.0 + (*p - '0');
      exponent--;
    }
  }
  if (digits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    // The exponent is read with a second pointer, so an "e" without digits behind it stays unread:
    // "3em" gives 3 and stops at the "e".
    const char *q = p + 1;
    bool negativeExponent = false;
    if (q < end && (*q == '-' || *q == '+')) negativeExponent = *q++ == '-';
    if (q < end && *q >= '0' && *q <= '9') {
      int value = 0;
      for (; q < end && *q >= '0' && *q <= '9'; q++) {
        // Further exponent digits are skipped once the value reaches 10000, which keeps it below
        // 100000 and the int from overflowing.
        if (value < 10000) value = value * 10 + (*q - '0');
      }
      exponent += negativeExponent ? -value : value;
      p = q;
    }
  }
  double value = mantissa * std::pow(10.0, exponent);
  *number = static_cast<float>(negative ? -value : value);
  *cursor = p;
  return true;
}

bool VectorReadNumberList(const char **cursor, const char *end, float *numbers, int count) {
  const char *p = *cursor;
  for (int i = 0; i < count; i++) {
    // Steps over the one separator, whatever character it is, and fails if the text ended there.
    // From "1,2" the comma is skipped and 2 is read next.
    if (i > 0 && p++ >= end) return false;
    if (!VectorReadNumber(&p, end, &numbers[i])) return false;
  }
  *cursor = p;
  return true;
}

// Consumes the list from the front: "a,b" yields "a" and leaves "b", then yields "b" and leaves
// nothing. A caller that needs a second walk must keep a copy of the slice.
bool VectorListNext(VectorString *list, VectorString *id) {
  if (list->length == 0) return false;
  const char *comma = static_cast<const char *>(memchr(list->text, ',', list->length));
  uint32_t length = comma ? static_cast<uint32_t>(comma - list->text) : list->length;
  *id = {list->text, length};
  uint32_t used = comma ? length + 1 : length;
  list->text += used;
  list->length -= used;
  return true;
}

float VectorNumber(const VectorDocument &document, uint32_t section, const char *key, float fallback) {
  VectorString value;
  if (!VectorPropertyLookup(document, section, key, &value)) return fallback;
  // VectorReadNumber accepts no leading blanks, so they are passed over here.
  const char *p = value.text, *end = value.text + value.length;
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  float number = 0.0f;
  return VectorReadNumber(&p, end, &number) ? number : 0.0f;
}

int32_t VectorInteger(const VectorDocument &document, uint32_t section, const char *key) {
  return RasterTruncToInt(VectorNumber(document, section, key, 0.0f));
}

bool VectorValueIs(const VectorDocument &document, uint32_t section, const char *key, const char *text) {
  VectorString value;
  return VectorPropertyLookup(document, section, key, &value) && VectorStringEquals(value, text);
}

namespace {

float VectorVariableNumber(const VectorDocument &document, const char *name, float fallback) {
  VectorString value;
  if (!VectorVariableLookup(document, {name, static_cast<uint32_t>(strlen(name))}, &value)) return fallback;
  const char *p = value.text;
  float number = 0.0f;
  return VectorReadNumber(&p, value.text + value.length, &number) ? number : 0.0f;
}

// The root render: a canvas sized from the node and the render variables, the node's document
// position taken relative to its own and scaled.
bool VectorDocumentRenderNode(VectorDocument *document, uint32_t section, VectorCanvas *out) {
  float scale = VectorVariableNumber(*document, "RENDER_SCALE", 1.0f);
  float extraWidth = static_cast<float>(RasterTruncToInt(VectorVariableNumber(*document, "RENDER_WIDTH_EXTRA", 0)));
  float extraHeight = static_cast<float>(RasterTruncToInt(VectorVariableNumber(*document, "RENDER_HEIGHT_EXTRA", 0)));
  // The node's size is truncated before scaling: a width of 40.7 at scale 1.5 with 4 extra gives 4
  // + 40 x 1.5 = 64.
  float width = extraWidth + static_cast<float>(VectorInteger(*document, section, "width")) * scale;
  float height = extraHeight + static_cast<float>(VectorInteger(*document, section, "height")) * scale;
  const int32_t side = kVectorMaxCanvasSide;
  // Written as a negated "less than" so that NaN is refused as well. A width of 1024.5 passes and
  // is cut to 1024 below.
  if (!(width < side + 1.0f) || !(height < side + 1.0f)) {
    VectorRefuse(document, "the node is wider or taller than 1024 pixels");
    return false;
  }
  if (!VectorCanvasCreate(out, RasterTruncToIntRange(width, 0, side), RasterTruncToIntRange(height, 0, side))) {
    VectorRefuse(document, "there is not enough memory for its canvas");
    return false;
  }
  // Subtracting the node's own position makes it land at the offset alone, wherever it sits in the
  // document. At 300 with offset 2 its origin is 300 + (2 - 300) = 2, which the scale then
  // multiplies.
  float ox = VectorVariableNumber(*document, "RENDER_X_OFFSET", 0.0f) -
             VectorNumber(*document, section, "absoluteTransform02", 0.0f);
  float oy = VectorVariableNumber(*document, "RENDER_Y_OFFSET", 0.0f) -
             VectorNumber(*document, section, "absoluteTransform12", 0.0f);
  float parent[6] = {scale, 0, 0, 0, scale, 0};
  // A canvas with a zero side has no pixels; nothing is drawn then, and the empty image counts as
  // a success.
  if (out->pixels) VectorNodeRender(document, section, out, ox, oy, scale, parent);
  // A refusal can come after parts were drawn, so the canvas is thrown away instead of being
  // returned half finished.
  if (document->refused) {
    VectorCanvasFree(out);
    return false;
  }
  return true;
}

}  // namespace

bool VectorDocumentRender(const char *text, size_t length, const char *nodeName, VectorCanvas *out,
                          const VectorRenderVariable *variables, uint32_t variableCount, const char **reason) {
  *out = VectorCanvas{};
  if (reason) *reason = nullptr;
  VectorDocument document;
  if (!VectorDocumentParse(&document, text, length)) {
    if (reason) *reason = "the document is too large for the memory there is";
    return false;
  }
  document.variables = variables;
  document.variableCount = variableCount;
  bool rendered = false;
  for (uint32_t i = 0; i < document.sectionCount && !rendered; i++) {
    VectorString name;
    // The first section with the name ends the search, even when its render is refused.
    if (VectorPropertyLookup(document, i, "name", &name) && VectorStringEquals(name, nodeName)) {
      rendered = VectorDocumentRenderNode(&document, i, out);
      break;
    }
  }
  // The refusals are string literals, so the pointer stays valid after the document is freed.
  if (reason) *reason = document.refusal;
  VectorDocumentFree(&document);
  return rendered;
}

void VectorCommandRender(const char *command, size_t length, const VectorDocumentSource *documents,
                         uint32_t documentCount, Bitmap *out) {
  *out = Bitmap{};
  // Tokens: pieces between single spaces; empty ones (from doubled spaces) are skipped.
  uint64_t tokenCapacity = 0;
  uint32_t tokenCount = 0;
  VectorString *tokens = nullptr;
  const char *p = command, *end = command + length;
  while (p < end) {
    const char *start = p;
    while (p < end && *p != ' ') p++;
    if (p > start) {
      if (!RasterGrowArray(reinterpret_cast<void **>(&tokens), &tokenCapacity, tokenCount + 1, sizeof(VectorString))) {
        break;
      }
      tokens[tokenCount++] = VectorStringOf(start, p);
    }
    if (p < end) p++;
  }
  const VectorDocumentSource *source = nullptr;
  for (uint32_t i = 0; tokenCount >= 2 && i < documentCount && !source; i++) {
    bool known = false;
    for (const char *path : kVectorDocumentPaths) known = known || strcmp(path, documents[i].path) == 0;
    if (known && VectorStringEquals(tokens[0], documents[i].path)) source = &documents[i];
  }
  // VectorDocumentRender compares against a terminated name, while a token is only a slice of the
  // command.
  char *node = tokenCount >= 2 ? StringDuplicate(tokens[1].text, tokens[1].length) : nullptr;
  // The first two tokens are document and node; the rest pair up, and an odd one at the end is
  // dropped. Five tokens give (5 - 2) / 2 = 1 variable.
  uint32_t variableCount = tokenCount >= 2 ? (tokenCount - 2) / 2 : 0;
  // Room for at least one record is requested, so that a null result can only mean failure.
  VectorRenderVariable *variables =
      static_cast<VectorRenderVariable *>(malloc((variableCount ? variableCount : 1) * sizeof(VectorRenderVariable)));
  if (node && variables) {
    for (uint32_t i = 0; i < variableCount; i++) variables[i] = {tokens[2 + 2 * i], tokens[3 + 2 * i]};
    // An unknown document renders from an empty one: no section, no image.
    VectorCanvas canvas{};
    // On success the pixels pass to the bitmap, which is why the canvas is not freed here.
    if (source && VectorDocumentRender(source->text, source->length, node, &canvas, variables, variableCount)) {
      *out = Bitmap{canvas.pixels, canvas.width, canvas.height};
    }
  }
  free(variables);
  free(node);
  free(tokens);
}

// Vector design documents: INI texts whose sections are the nodes, paints and effects of a design
// tree with absolute transforms. One node and its subtree are rendered into a transparent canvas with
// the rasterizer's alpha build; skin images name them in one-line commands.
//
// A render is self-contained: the parsed sections and the variables live in a VectorDocument for the
// length of one call, so renders never share state. A subtree that refers back to one of its own
// ancestors, nests deeper than kVectorMaxDepth, holds more than kVectorMaxNodes nodes, asks for a
// canvas wider or taller than kVectorMaxCanvasSide or would take more than kVectorMaxWork units of work
// is refused: the result is the empty image.
//
// Work is charged before it is done, in units of about one blur tap at one pixel: eight for each
// canvas pixel of a node visited (its layer and mask made and cleared, then composited), four for each
// of every fill and stroke (layer and mask), four for each pixel of a shadow's image and two for each
// pixel of a layer blur, and one for each tap of a blur at each pixel (one pass across, one down).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/bitmap.h"
#include "ui/raster.h"
#include "ui/vector_image.h"

constexpr uint32_t kVectorMaxDepth = 32;
constexpr uint32_t kVectorMaxNodes = 1024;
constexpr uint32_t kVectorMaxCanvasSide = 1024;
// Some 40 filled nodes on the largest canvas, or 512 blur taps at each of its pixels.
constexpr uint64_t kVectorMaxWork = uint64_t(1) << 29;
// Polygons with more corners than this are drawn with this many.
constexpr int32_t kVectorMaxPolygonCorners = 4096;

// A piece of the document or command text (not terminated).
struct VectorString {
  const char *text;
  uint32_t length;
};

struct VectorPair {
  VectorString key, value;
};

// Pairs in file order: pairs[firstPair .. firstPair + pairCount).
struct VectorSection {
  VectorString id;
  uint32_t firstPair, pairCount;
};

// One name/value pair of a render command; a document value "$NAME" stands for the value of NAME.
struct VectorRenderVariable {
  VectorString name, value;
};

struct VectorDocument {
  char *text;  // the document's own copy, which sections and pairs point into
  VectorSection *sections;
  uint32_t sectionCount;
  VectorPair *pairs;
  uint32_t pairCount;
  const VectorRenderVariable *variables;
  uint32_t variableCount;
  // Guards of the current render: the chain of nodes being drawn, the nodes drawn so far and
  // whether the render was refused.
  uint32_t ancestors[kVectorMaxDepth];
  uint32_t depth;
  uint32_t nodesRendered;
  uint64_t work;       // units charged so far
  uint64_t workLimit;  // kVectorMaxWork, unless a test asks for less
  bool refused;
  const char *refusal;  // why, a sentence (the first reason found)
};

// The three documents that commands may name, and where their text comes from.
extern const char *const kVectorDocumentPaths[3];
struct VectorDocumentSource {
  const char *path;
  const char *text;
  size_t length;
};

// Renders the first section whose "name" equals `nodeName` into `out` (allocated here; free it with
// VectorCanvasFree). False with an empty canvas when no section carries the name or the render was
// refused.
// When `reason` is given, a refused render points it at a sentence saying why (a cycle, nesting too
// deep, too many nodes, too large a canvas, too much work); it is null when no section carries the name.
bool VectorDocumentRender(const char *text, size_t length, const char *nodeName, VectorCanvas *out,
                          const VectorRenderVariable *variables, uint32_t variableCount,
                          const char **reason = nullptr);
// A skin image command: "DOCUMENT NODE [NAME VALUE]...", tokens separated by spaces. DOCUMENT must
// equal one of kVectorDocumentPaths and the path of one of `documents` byte for byte; an unknown
// document renders nothing. The bitmap receives the rendered pixels (free them with free), or is
// 0 x 0 without pixels when nothing was rendered.
void VectorCommandRender(const char *command, size_t length, const VectorDocumentSource *documents,
                         uint32_t documentCount, Bitmap *out);

// Parsing and lookups, shared by the renderer's modules.
bool VectorDocumentParse(VectorDocument *document, const char *text, size_t length);
void VectorDocumentFree(VectorDocument *document);
bool VectorStringEquals(VectorString a, const char *b);
// The variable of that name, if any.
bool VectorVariableLookup(const VectorDocument &document, VectorString name, VectorString *value);
// The value of the first pair with that key in the section, a "$" reference resolved; false when
// the key is absent or refers to an unknown variable.
bool VectorPropertyLookup(const VectorDocument &document, uint32_t section, const char *key, VectorString *value);
// Charges `units` of work to the current render; false (and the render refused) when that would take
// it past its limit.
bool VectorWorkCharge(VectorDocument *document, uint64_t units);
// Refuses the current render for `reason`, unless it was refused already.
void VectorRefuse(VectorDocument *document, const char *reason);
// The section with that id, or UINT32_MAX.
uint32_t VectorSectionFind(const VectorDocument &document, VectorString id);
// A heap copy of a string, terminated.
char *StringDuplicate(const char *text, size_t length);

// Values: the leading decimal number (0 when there is none; `fallback` when the key is absent), the
// same truncated toward zero, and whether the value equals `text`.
float VectorNumber(const VectorDocument &document, uint32_t section, const char *key, float fallback);
int32_t VectorInteger(const VectorDocument &document, uint32_t section, const char *key);
bool VectorValueIs(const VectorDocument &document, uint32_t section, const char *key, const char *text);
// Reads a number at `*cursor` (sign, digits, fraction, exponent; at least one digit) and moves past
// it; false without moving when there is none.
bool VectorReadNumber(const char **cursor, const char *end, float *number);
// Reads `count` numbers separated by exactly one character each and stops behind the last one. False
// (without moving) when the text holds fewer: a short list is refused, never read past its end.
bool VectorReadNumberList(const char **cursor, const char *end, float *numbers, int count);
// Walks a comma-separated list of ids: the next id into `*id`; false at the end.
bool VectorListNext(VectorString *list, VectorString *id);

// tamsine-dev vector: renders one node of a vector design document into a PAM file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/dev/dev.h"
#include "ui/skin.h"
#include "ui/vector_document.h"

namespace {

// The frame: width x height pixels in P7 RGB_ALPHA order, the rendered image at its top left.
bool DevVectorWrite(const char *path, const VectorCanvas &canvas, uint32_t width, uint32_t height) {
  FILE *file = fopen(path, "wb");
  if (!file) return false;
  fprintf(file, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) {
      // Pixels beyond the rendered image are transparent black, and an image larger than the frame
      // is cut off: a 100x50 image in a 120x40 frame leaves columns 100 to 119 clear and loses
      // rows 40 to 49.
      uint32_t p = x < canvas.width && y < canvas.height ? canvas.pixels[static_cast<size_t>(y) * canvas.width + x] : 0;
      unsigned char *out = &row[static_cast<size_t>(x) * 4];
      out[0] = p >> 16, out[1] = p >> 8, out[2] = p, out[3] = p >> 24;
    }
    fwrite(row.data(), 1, row.size(), file);
  }
  bool ok = !ferror(file);
  // Closes the file whether or not a write failed; an error in buffered data may not show until
  // fclose.
  return fclose(file) == 0 && ok;
}

bool DevVectorSize(const char *text, uint32_t *size) {
  char *end;
  unsigned long value = strtoul(text, &end, 10);
  // strtoul accepts a minus sign and wraps the number round, so the first character must be a
  // digit. Zero passes, and *size is left alone on refusal.
  if (*text < '0' || *text > '9' || *end || value > kVectorMaxCanvasSide) return false;
  *size = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int DevCommandVector(int argc, char **argv) {
  const char *usage = "usage: vector DOC NODE --width W --height H [--set VAR=VALUE]... --out OUT.pam";
  if (argc < 2) return DevFail("%s", usage);
  const char *documentPath = argv[0], *node = argv[1], *out = nullptr;
  uint32_t width = 0, height = 0;
  // Zero is a valid size, so separate flags tell whether the two options were given.
  bool haveWidth = false, haveHeight = false;
  std::vector<VectorRenderVariable> variables;
  for (int i = 2; i < argc; i++) {
    // Options are read in pairs with their values, so a last one without a value is an error.
    if (i + 1 >= argc) return DevFail("%s", usage);
    const char *option = argv[i], *value = argv[++i];
    if (strcmp(option, "--width") == 0) {
      if (!DevVectorSize(value, &width)) return DevFail("--width takes 0 to %u, not '%s'", kVectorMaxCanvasSide, value);
      haveWidth = true;
    } else if (strcmp(option, "--height") == 0) {
      if (!DevVectorSize(value, &height)) return DevFail("--height takes 0 to %u, not '%s'", kVectorMaxCanvasSide, value);
      haveHeight = true;
    } else if (strcmp(option, "--out") == 0) {
      out = value;
    } else if (strcmp(option, "--set") == 0) {
      const char *equals = strchr(value, '=');
      // The first '=' splits the pair, so "a=b=c" gives a the value "b=c". An empty name is
      // refused, while "a=" sets an empty value.
      if (!equals || equals == value) return DevFail("--set takes VAR=VALUE, not '%s'", value);
      // Holds pointers and lengths into argv rather than copies, which works because argv outlives
      // the render. For "tint=red" the lengths are 4 and 3.
      variables.push_back({{value, static_cast<uint32_t>(equals - value)},
                           {equals + 1, static_cast<uint32_t>(strlen(equals + 1))}});
    } else {
      return DevFail("unknown option '%s'; %s", option, usage);
    }
  }
  if (!out || !haveWidth || !haveHeight) return DevFail("%s", usage);
  // Documents come with skins, whose files the program reads up to this size.
  uint64_t length;
  char *text = (char *)DevReadFile(documentPath, kCustomSkinFileCap, &length);
  if (!text) return 1;
  VectorCanvas canvas;
  const char *refusal;
  bool rendered = VectorDocumentRender(text, length, node, &canvas, variables.data(), variables.size(), &refusal);
  free(text);
  // refusal has no initial value, so these two tests rely on the renderer setting it when it
  // returns false, to null if it has no reason to give.
  if (!rendered && refusal) return DevFail("the node '%s' of '%s' was not rendered: %s", node, documentPath, refusal);
  if (!rendered) return DevFail("no node named '%s' was rendered from '%s'", node, documentPath);
  bool written = DevVectorWrite(out, canvas, width, height);
  VectorCanvasFree(&canvas);
  return written ? 0 : DevFail("cannot write '%s'", out);
}

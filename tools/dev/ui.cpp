// tamsine-dev commands of the graphics and UI toolkit.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/platform.h"
#include "resources/pack_locations.h"
#include "tools/dev/dev.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "ui/png.h"
#include "ui/skin.h"
#include "ui/text.h"

namespace {

void *DevAllocate(uint64_t size) { return malloc(size); }

// A whole number from `low` to `high`, written in digits only.
bool DevParseWhole(const char *text, long low, long high, long *value) {
  char *end = nullptr;
  long parsed = strtol(text, &end, 10);
  // strtol skips leading blanks and takes a sign, so the first character is checked to refuse "
  // 5", "+5" and an empty string. A number too large for a long comes back as LONG_MAX, far above
  // the limits used here.
  if (text[0] < '0' || text[0] > '9' || *end || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// Writes 0xAARRGGBB pixels as a PAM file (P7, RGB_ALPHA, 8 bits, not premultiplied).
bool DevWritePAM(const char *path, const uint32_t *pixels, uint32_t width, uint32_t height) {
  FILE *file = fopen(path, "wb");
  if (!file) return false;
  fprintf(file, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
  for (uint64_t i = 0; i < (uint64_t)width * height; i++) {
    uint32_t p = pixels[i];
    // Shifts pick the channels by value, so the host's byte order does not matter: 0x80FF4000 is
    // written as FF 40 00 80.
    uint8_t rgba[4] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, (uint8_t)(p >> 24)};
    fwrite(rgba, 1, 4, file);
  }
  bool ok = !ferror(file);
  // fclose comes first so that the file is closed even after a write error; its own result catches
  // buffered data that fails to reach the file.
  return fclose(file) == 0 && ok;
}

}  // namespace

int DevCommandPNG(int argc, char **argv) {
  if (argc != 2) return DevFail("usage: png IN.png OUT.pam");
  uint64_t size;
  // Images come with skins, whose files the program reads up to this size.
  uint8_t *data = DevReadFile(argv[0], kCustomSkinFileCap, &size);
  if (!data) return 1;
  PNGStream stream = {};
  stream.data = data;
  stream.size = size;
  uint32_t *pixels, width, height;
  bool decoded = PNGDecode(&stream, &pixels, &width, &height, DevAllocate, free);
  free(data);
  if (!decoded) return DevFail("'%s' is not a PNG image this decoder accepts", argv[0]);
  bool written = DevWritePAM(argv[1], pixels, width, height);
  free(pixels);
  return written ? 0 : DevFail("cannot write '%s'", argv[1]);
}

// Walks the text twice with the same pen steps, first to measure its extent and then to draw it,
// so that the glyphs land inside the canvas made from the first pass.
int DevCommandText(int argc, char **argv) {
  const char *text = nullptr, *out = nullptr;
  long style = -1, scale = 100;
  for (int i = 0; i < argc; i++) {
    if (strcmp(argv[i], "--style") == 0 && i + 1 < argc) {
      if (!DevParseWhole(argv[++i], 0, 2, &style)) return DevFail("--style is 0, 1 or 2, not '%s'", argv[i]);
    } else if (strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      if (!DevParseWhole(argv[++i], 1, 1000, &scale)) return DevFail("--scale is 1 to 1000 percent, not '%s'", argv[i]);
    } else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (!text) {
      text = argv[i];
    } else {
      return DevFail("unexpected argument '%s'", argv[i]);
    }
  }
  if (!text || !out || style < 0) return DevFail("usage: text TEXT --style N [--scale S] --out OUT.pam");
  const uint8_t *pack = ResPack(resPackFontOffset);
  if (!UIFontSetPack(pack, resPackFontSize)) return DevFail("the resource pack's font pack is damaged");
  uiState.scale = (int32_t)scale;
  UIFont font = UIFontSelect((int32_t)style);

  // The canvas holds every glyph box and the line's full advance and text height.
  int64_t left = 0, top = 0, right = 0, bottom = font.textHeight, pen = 0;
  uint32_t cells[1] = {0};
  // A bitmap of no width or height has no pixel to draw on; the first pass needs just the advance
  // that UIDrawGlyph returns.
  Bitmap probe = {cells, 0, 0};
  for (const char *c = text; *c; c++) {
    // Records are 24 bytes and start at code 32: 'A' (65) is record 33, at byte 792. Codes outside
    // 32 to 127 share record 31, that of '?'.
    const uint8_t *record = font.glyphTable + ((uint8_t)*c >= 32 && (uint8_t)*c <= 127 ? (uint8_t)*c - 32 : 31) * 24;
    int32_t field[6];
    memcpy(field, record, sizeof field);
    // field[0] and field[1] offset the glyph box from the pen, field[3] and field[4] are its width
    // and height. A box can begin left of the pen: an offset of -2 at pen 0 makes left -2.
    if (pen + field[0] < left) left = pen + field[0];
    if (field[1] < top) top = field[1];
    if (pen + field[0] + field[3] > right) right = pen + field[0] + field[3];
    if (field[1] + field[4] > bottom) bottom = field[1] + field[4];
    pen += UIDrawGlyph(&probe, pack, font.glyphTable, (int32_t)pen, 0, (uint8_t)*c, 0xFFFFFF, nullptr);
  }
  if (pen > right) right = pen;
  // An empty text would otherwise give a canvas of no width.
  if (right <= left) right = left + 1;
  Bitmap canvas = {(uint32_t *)calloc((size_t)((right - left) * (bottom - top)), 4), (uint32_t)(right - left),
                   (uint32_t)(bottom - top)};
  if (!canvas.pixels) return DevFail("out of memory");
  // Puts the leftmost box edge on column 0: with left at -2 the pen starts at 2. Passing -top does
  // the same for the rows.
  pen = -left;
  for (const char *c = text; *c; c++) {
    pen += UIDrawGlyph(&canvas, pack, font.glyphTable, (int32_t)pen, (int32_t)-top, (uint8_t)*c, 0xFFFFFF, nullptr);
  }
  // White text whose alpha is what the canvas blend made of each pixel over black.
  for (uint64_t i = 0; i < (uint64_t)canvas.width * canvas.height; i++) {
    uint32_t drawn = canvas.pixels[i];
    // The low byte serves as the coverage: 0x00808080 becomes 0x80FFFFFF. Pixels still 0 from
    // calloc stay fully transparent.
    canvas.pixels[i] = drawn ? (drawn & 0xFF) << 24 | 0xFFFFFF : 0;
  }
  bool written = DevWritePAM(out, canvas.pixels, canvas.width, canvas.height);
  free(canvas.pixels);
  return written ? 0 : DevFail("cannot write '%s'", out);
}

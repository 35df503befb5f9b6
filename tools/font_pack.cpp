// tamsine-font-pack FONT OUT: renders the editor's bitmap font pack from a TrueType font through
// FreeType, at build time only (the program itself reads the pack and needs no font library).
//
// Layout (all numbers little-endian i32, offsets from the start of the pack): one 16-byte row per
// size {pixel size, line height, glyph table offset, text height}, in increasing pixel size, ended by a
// row of zeros; then per size a glyph table of 96 records of 24 bytes for codes 32 to 127 {x offset,
// y offset, advance, width, height, coverage offset}; then the coverage bytes, row after row.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct SizeRow {
  int32_t pixelSize, lineHeight, textHeight;
};

// Line height: the distance between wrapped lines; text height: the box single-line text is centred in.
const SizeRow sizes[] = {{8, 13, 14},  {9, 15, 17},  {10, 17, 18}, {11, 19, 20}, {12, 20, 21}, {13, 22, 23},
                         {15, 25, 26}, {17, 29, 30}, {18, 30, 31}, {20, 34, 35}, {21, 35, 36}, {22, 37, 38},
                         {24, 40, 41}, {26, 44, 45}, {28, 47, 48}, {30, 51, 52}, {32, 54, 55}};
const int sizeCount = sizeof sizes / sizeof sizes[0];
const int glyphCount = 96;

struct Output {
  unsigned char *bytes;
  size_t size, capacity;
};

void Reserve(Output *out, size_t more) {
  if (out->size + more <= out->capacity) return;
  while (out->size + more > out->capacity) out->capacity = out->capacity ? out->capacity * 2 : 65536;
  out->bytes = (unsigned char *)realloc(out->bytes, out->capacity);
  if (!out->bytes) {
    fprintf(stderr, "tamsine-font-pack: out of memory\n");
    exit(1);
  }
}

void PutI32(Output *out, size_t at, int32_t value) {
  for (int i = 0; i < 4; i++) out->bytes[at + i] = (unsigned char)((uint32_t)value >> (8 * i));
}

int Fail(const char *what) {
  fprintf(stderr, "tamsine-font-pack: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) return Fail("usage: tamsine-font-pack FONT.ttf OUT.pack");
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) return Fail("cannot open the font");

  Output out = {};
  size_t tablesStart = (size_t)(sizeCount + 1) * 16;
  size_t coverageStart = tablesStart + (size_t)sizeCount * glyphCount * 24;
  Reserve(&out, coverageStart);
  memset(out.bytes, 0, coverageStart);
  out.size = coverageStart;

  for (int s = 0; s < sizeCount; s++) {
    const SizeRow &row = sizes[s];
    if (FT_Set_Pixel_Sizes(face, 0, row.pixelSize)) return Fail("cannot set a pixel size");
    // The baseline centres the capitals' height in the text height.
    if (FT_Load_Char(face, 'H', FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) return Fail("the font has no 'H'");
    int32_t baseline = (row.textHeight + face->glyph->bitmap_top + 1) / 2;

    size_t table = tablesStart + (size_t)s * glyphCount * 24;
    PutI32(&out, (size_t)s * 16, row.pixelSize);
    PutI32(&out, (size_t)s * 16 + 4, row.lineHeight);
    PutI32(&out, (size_t)s * 16 + 8, (int32_t)table);
    PutI32(&out, (size_t)s * 16 + 12, row.textHeight);
    for (int code = 32; code < 128; code++) {
      if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) return Fail("cannot render a glyph");
      FT_GlyphSlot glyph = face->glyph;
      const FT_Bitmap &bitmap = glyph->bitmap;
      if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows && bitmap.width) return Fail("not a grey bitmap");
      size_t record = table + (size_t)(code - 32) * 24;
      size_t coverage = out.size;
      Reserve(&out, (size_t)bitmap.rows * bitmap.width);
      for (unsigned y = 0; y < bitmap.rows; y++) {
        memcpy(out.bytes + out.size, bitmap.buffer + (ptrdiff_t)y * bitmap.pitch, bitmap.width);
        out.size += bitmap.width;
      }
      PutI32(&out, record, glyph->bitmap_left);
      PutI32(&out, record + 4, baseline - glyph->bitmap_top);
      PutI32(&out, record + 8, (int32_t)((glyph->advance.x + 32) >> 6));
      PutI32(&out, record + 12, (int32_t)bitmap.width);
      PutI32(&out, record + 16, (int32_t)bitmap.rows);
      PutI32(&out, record + 20, (int32_t)coverage);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // Written beside the target and renamed, so that a failed run never leaves half a pack.
  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.tmp", argv[2]);
  FILE *file = fopen(temporary, "wb");
  if (!file) return Fail("cannot write the pack");
  bool ok = fwrite(out.bytes, 1, out.size, file) == out.size;
  ok = fclose(file) == 0 && ok;
  if (!ok || rename(temporary, argv[2]) != 0) {
    remove(temporary);
    return Fail("cannot write the pack");
  }
  free(out.bytes);
  return 0;
}

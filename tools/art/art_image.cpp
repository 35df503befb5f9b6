/*
 * Composites pixels, text and lines onto ArtImage pictures and encodes the result as PNG or PAM.
 * The drawing functions other than the crop end in ArtImageOver, which clips to the image and
 * blends each pixel with Over. Text and lines take a detour: ScratchMake gives a black canvas, the
 * UI code draws on it in white, and ScratchPaint turns the brightness into a mask for
 * ArtImagePaintMask. Text drawing and measuring share the global uiState.scale, and both leave it
 * at 100. ArtFontLoad hands the font pack to the UI code and belongs before any text.
 */
#include "tools/art/art_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/wide_string.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "ui/text.h"

namespace {

// Colours are not premultiplied, so each channel is weighted by its alpha and divided by the
// resulting one. White at alpha 128 over opaque black: sa = 128, keep = 255 * 127 / 255 = 127,
// alpha = 255, channel = (255 * 128 + 127) / 255 = 128. The opacity must stay within 0 to 255, or
// sa would leave the byte.
uint32_t Over(uint32_t destination, uint32_t source, uint32_t opacity) {
  uint32_t sa = (source >> 24) * opacity / 255;
  // Past this return sa is at least 1, so the division by alpha below can never be by zero.
  if (sa == 0) return destination;
  uint32_t da = destination >> 24;
  if (sa == 255 || da == 0) return sa << 24 | (source & 0xFFFFFF);
  uint32_t keep = da * (255 - sa) / 255;
  uint32_t alpha = sa + keep;
  uint32_t out = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t s = source >> shift & 0xFF, d = destination >> shift & 0xFF;
    out |= ((s * sa + d * keep + alpha / 2) / alpha) << shift;
  }
  return out;
}

// Kept at file scope so that the bytes given to UIFontSetPack outlive ArtFontLoad.
std::vector<uint8_t> fontPack;

// A black opaque scratch canvas of the box plus a margin, for drawing in white.
struct Scratch {
  std::vector<uint32_t> pixels;
  // Points into `pixels`. Moving a Scratch keeps that buffer, but a copy's bitmap would still
  // point at the original's pixels.
  Bitmap bitmap;
  int32_t left, top;  // pixel position of the scratch canvas on the image
};

constexpr int32_t kMargin = 20;  // units around a text box or line that glyphs and joins may reach

// Sizes and positions come in units and leave in pixels. At scale 200 a width of 60 gives (60 +
// 40) * 2 = 200 pixels, and x = 10 gives left = 20 - 40 = -20, so that something drawn 20 units
// into the canvas lands on image pixel 20. A negative left is fine, as ArtImageOver clips it.
Scratch ScratchMake(int32_t scale, int32_t x, int32_t y, int32_t width, int32_t height) {
  Scratch scratch;
  int32_t w = (width + 2 * kMargin) * scale / 100, h = (height + 2 * kMargin) * scale / 100;
  scratch.pixels.assign((size_t)w * h, 0xFF000000u);
  scratch.bitmap = {scratch.pixels.data(), (uint32_t)w, (uint32_t)h};
  scratch.left = x * scale / 100 - kMargin * scale / 100;
  scratch.top = y * scale / 100 - kMargin * scale / 100;
  return scratch;
}

// White on black makes the three channels equal to the coverage, so the lowest byte alone serves
// as the mask.
void ScratchPaint(ArtImage *image, const Scratch &scratch, uint32_t colour) {
  std::vector<uint8_t> mask(scratch.pixels.size());
  for (size_t i = 0; i < mask.size(); i++) mask[i] = scratch.pixels[i] & 0xFF;
  ArtImagePaintMask(image, mask, scratch.bitmap.width, scratch.bitmap.height, scratch.left, scratch.top, colour);
}

void PutBigEndian(std::vector<uint8_t> *out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back((uint8_t)(value >> shift));
}

void PutChunk(std::vector<uint8_t> *out, const char *kind, const std::vector<uint8_t> &data) {
  PutBigEndian(out, (uint32_t)data.size());
  // The PNG checksum covers the kind and the data but not the length, so the start is taken after
  // the length is written.
  size_t start = out->size();
  out->insert(out->end(), kind, kind + 4);
  out->insert(out->end(), data.begin(), data.end());
  PutBigEndian(out, (uint32_t)crc32(0, out->data() + start, (uInt)(out->size() - start)));
}

bool WriteFile(const std::string &path, const uint8_t *data, size_t size) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(data, 1, size, file) == size;
  // fclose comes first so that the file is closed even after a short write; a failure while
  // flushing also counts as a failed write.
  return fclose(file) == 0 && ok;
}

}  // namespace

ArtImage ArtImageMake(uint32_t width, uint32_t height, uint32_t fill) {
  ArtImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign((size_t)width * height, fill);
  return image;
}

void ArtImageOver(ArtImage *image, const uint32_t *source, uint32_t width, uint32_t height, int32_t x, int32_t y,
                  uint32_t opacity) {
  for (uint32_t row = 0; row < height; row++) {
    // 64 bits keep a negative y and a large row from wrapping before the range check.
    int64_t ty = (int64_t)y + row;
    if (ty < 0 || ty >= image->height) continue;
    for (uint32_t column = 0; column < width; column++) {
      int64_t tx = (int64_t)x + column;
      if (tx < 0 || tx >= image->width) continue;
      uint32_t &pixel = image->pixels[(size_t)ty * image->width + tx];
      pixel = Over(pixel, source[(size_t)row * width + column], opacity);
    }
  }
}

void ArtImagePaintMask(ArtImage *image, const std::vector<uint8_t> &mask, uint32_t width, uint32_t height,
                       int32_t x, int32_t y, uint32_t colour) {
  std::vector<uint32_t> source(mask.size());
  uint32_t alpha = colour >> 24;
  // Coverage scales the colour's own alpha: 128 covered at alpha 128 gives 128 * 128 / 255 = 64.
  // The mask must hold width * height bytes, since ArtImageOver reads that many pixels.
  for (size_t i = 0; i < mask.size(); i++) source[i] = (mask[i] * alpha / 255) << 24 | (colour & 0xFFFFFF);
  ArtImageOver(image, source.data(), width, height, x, y);
}

void ArtImageFillRect(ArtImage *image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  // Must precede the allocation: a negative size cast to size_t would become huge.
  if (width <= 0 || height <= 0) return;
  std::vector<uint32_t> source((size_t)width * height, colour);
  ArtImageOver(image, source.data(), (uint32_t)width, (uint32_t)height, x, y);
}

void ArtImageFrameRect(ArtImage *image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  ArtImageFillRect(image, x, y, width, 1, colour);
  ArtImageFillRect(image, x, y + height - 1, width, 1, colour);
  // The sides skip the corner rows already drawn, so that a translucent colour is not laid twice
  // on the corners. At height 2 nothing is left for them and ArtImageFillRect returns at once.
  ArtImageFillRect(image, x, y + 1, 1, height - 2, colour);
  ArtImageFillRect(image, x + width - 1, y + 1, 1, height - 2, colour);
}

// The result has the requested size even where the rectangle leaves the image; those pixels stay
// transparent. Negative sizes give an empty picture.
ArtImage ArtImageCrop(const ArtImage &image, int32_t x, int32_t y, int32_t width, int32_t height) {
  ArtImage part = ArtImageMake((uint32_t)std::max(width, 0), (uint32_t)std::max(height, 0));
  for (int32_t row = 0; row < height; row++) {
    for (int32_t column = 0; column < width; column++) {
      int64_t sx = (int64_t)x + column, sy = (int64_t)y + row;
      if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
      part.pixels[(size_t)row * width + column] = image.pixels[(size_t)sy * image.width + sx];
    }
  }
  return part;
}

bool ArtImageWritePNG(const ArtImage &image, const std::string &path) {
  // Each row with the "up" filter, which suits the smooth artwork.
  std::vector<uint8_t> raw;
  raw.reserve((size_t)image.height * (image.width * 4 + 1));
  // PNG defines the row above the first as all zero, hence the initial value of `previous`.
  std::vector<uint8_t> previous(image.width * 4, 0), row(image.width * 4);
  for (uint32_t y = 0; y < image.height; y++) {
    for (uint32_t x = 0; x < image.width; x++) {
      uint32_t p = image.pixels[(size_t)y * image.width + x];
      uint8_t *out = &row[x * 4];
      out[0] = p >> 16, out[1] = p >> 8, out[2] = p, out[3] = p >> 24;
    }
    // Filter type 2 is "up". The differences wrap modulo 256, so 10 below 250 is stored as 16, and
    // a reader adds them back the same way.
    raw.push_back(2);
    for (size_t i = 0; i < row.size(); i++) raw.push_back((uint8_t)(row[i] - previous[i]));
    // `row` now holds older data, which the next pass overwrites completely.
    previous.swap(row);
  }
  // In: the room available; out: the bytes used. The buffer is cut to that size afterwards.
  uLongf packedSize = compressBound((uLong)raw.size());
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), 9) != Z_OK) return false;
  packed.resize(packedSize);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(&header, image.width);
  PutBigEndian(&header, image.height);
  // 8 bits a channel, colour type 6 (RGBA), then the standard compression and filter methods and
  // no interlacing.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PutChunk(&file, "IHDR", header);
  PutChunk(&file, "IDAT", packed);
  PutChunk(&file, "IEND", {});
  return WriteFile(path, file.data(), file.size());
}

bool ArtImageWritePAM(const ArtImage &image, const std::string &path) {
  char header[128];
  // The return value is used as the header's length, so the text must never be truncated; with two
  // ten-digit sizes it still fits.
  int length = snprintf(header, sizeof header,
                        "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", image.width,
                        image.height);
  std::vector<uint8_t> file(header, header + length);
  for (uint32_t p : image.pixels) file.insert(file.end(), {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, (uint8_t)(p >> 24)});
  return WriteFile(path, file.data(), file.size());
}

bool ArtFontLoad(const char *path) {
  FILE *file = fopen(path, "rb");
  if (!file) return false;
  uint8_t chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) fontPack.insert(fontPack.end(), chunk, chunk + got);
  fclose(file);
  return UIFontSetPack(fontPack.data(), fontPack.size());
}

void ArtDrawText(ArtImage *image, int32_t scale, const char *text, int32_t x, int32_t y, int32_t width,
                 int32_t height, int32_t alignment, int32_t style, uint32_t colour) {
  // The UI code reads its scale from this global. It is set to 100 at the end, not to its earlier
  // value.
  uiState.scale = scale;
  Scratch scratch = ScratchMake(scale, x, y, width, height);
  UIDrawString(&scratch.bitmap, text, kMargin, kMargin, width, height, 0x00FFFFFF, alignment, style, nullptr);
  ScratchPaint(image, scratch, colour);
  uiState.scale = 100;
}

int32_t ArtMeasureText(const char *text, int32_t style) {
  std::vector<WideChar> wide;
  // The cast to uint8_t keeps bytes above 127 from being sign-extended; each byte becomes one
  // character.
  for (const char *c = text; *c; c++) wide.push_back((WideChar)(uint8_t)*c);
  wide.push_back(0);
  uiState.scale = 100;
  return UIMeasureString(wide.data(), style);
}

void ArtDrawLine(ArtImage *image, int32_t scale, const std::vector<float> &points, float lineWidth, uint32_t colour) {
  // Fewer than two points make no line. A stray last number without a partner is ignored by the
  // loops.
  if (points.size() < 4) return;
  float left = points[0], top = points[1], right = points[0], bottom = points[1];
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    left = std::min(left, points[i]), right = std::max(right, points[i]);
    top = std::min(top, points[i + 1]), bottom = std::max(bottom, points[i + 1]);
  }
  int32_t x = (int32_t)left, y = (int32_t)top;
  // The 2 extra units make up for cutting fractions off: x from 10.5 to 30.2 gives x = 10 and a
  // width of 20 + 2.
  Scratch scratch = ScratchMake(scale, x, y, (int32_t)(right - x) + 2, (int32_t)(bottom - y) + 2);
  std::vector<float> pixels(points.size());
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    // At scale 200, 10.5 becomes (10.5 - 10 + 20) * 2 = 41 on the scratch canvas, whose left is
    // -20, so it lands on image position 21 = 10.5 * 2.
    pixels[i] = (points[i] - (float)x + kMargin) * (float)scale / 100.0f;
    pixels[i + 1] = (points[i + 1] - (float)y + kMargin) * (float)scale / 100.0f;
  }
  UIDrawPolyline(&scratch.bitmap, pixels.data(), (uint32_t)(pixels.size() / 2), 0xFFFFFFFF,
                 lineWidth * (float)scale / 100.0f);
  ScratchPaint(image, scratch, colour);
}

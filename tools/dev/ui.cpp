// tamsine-dev commands of the graphics and UI toolkit.
#include <cstdio>
#include <cstdlib>

#include "tools/dev/dev.h"
#include "ui/png.h"

namespace {

void *DevAllocate(uint64_t size) { return malloc(size); }

// Reads a whole file into a new block; null when it cannot be read.
uint8_t *DevReadFile(const char *path, uint64_t *outSize) {
  FILE *file = fopen(path, "rb");
  if (!file) return nullptr;
  uint8_t *data = nullptr;
  long length = -1;
  if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
  if (length >= 0 && fseek(file, 0, SEEK_SET) == 0) {
    data = (uint8_t *)malloc(length ? length : 1);
    if (data && fread(data, 1, length, file) != (size_t)length) {
      free(data);
      data = nullptr;
    }
  }
  fclose(file);
  *outSize = (uint64_t)length;
  return data;
}

// Writes 0xAARRGGBB pixels as a PAM file (P7, RGB_ALPHA, 8 bits, not premultiplied).
bool DevWritePAM(const char *path, const uint32_t *pixels, uint32_t width, uint32_t height) {
  FILE *file = fopen(path, "wb");
  if (!file) return false;
  fprintf(file, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
  for (uint64_t i = 0; i < (uint64_t)width * height; i++) {
    uint32_t p = pixels[i];
    uint8_t rgba[4] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, (uint8_t)(p >> 24)};
    fwrite(rgba, 1, 4, file);
  }
  bool ok = !ferror(file);
  return fclose(file) == 0 && ok;
}

}  // namespace

int DevCommandPNG(int argc, char **argv) {
  if (argc != 2) return DevFail("usage: png IN.png OUT.pam");
  uint64_t size;
  uint8_t *data = DevReadFile(argv[0], &size);
  if (!data) return DevFail("cannot read '%s'", argv[0]);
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

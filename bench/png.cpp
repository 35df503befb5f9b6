// This decoder against libpng on the same files, for every kind of image the decoder accepts: the
// full-size skin picture (2208 x 1392 RGBA, the design area at 200 %), photographic-like noise that
// compresses poorly, flat UI art, RGB, greyscale and palette images of 8 and 4 bits. Each file is
// written once by libpng with its usual settings (level 6, filters chosen per row). 16-bit and
// interlaced files are refused by the decoder and so not measured.
//
// Ratios to libpng (this decoder's time / libpng's), bench/ratios.py over 5 runs pinned to one core of
// the loaded development machine, min / median / max: skin 0.42 / 0.50 / 0.57, photo RGBA
// 0.62 / 0.67 / 0.71, photo RGB 0.60 / 0.61 / 0.67, flat RGBA 0.20 / 0.22 / 0.33, grey 0.65 / 0.66 / 0.66,
// palette 8-bit 0.59 / 0.68 / 0.69, palette 4-bit 0.56 / 0.60 / 0.69.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <vector>

#include "ui/png.h"

namespace {

struct Image {
  const char *name;
  uint32_t width, height;
  int colourType, depth;
  // The value of channel c of pixel (x, y); `noise` is a running random word.
  uint8_t (*sample)(uint32_t x, uint32_t y, uint32_t c, uint32_t noise);
};

uint8_t Skin(uint32_t x, uint32_t y, uint32_t c, uint32_t noise) {
  bool panel = (x / 96 + y / 64) % 3 == 0;
  switch (c) {
    case 0: return (uint8_t)(panel ? 40 : x * 255 / 2208);
    case 1: return (uint8_t)(panel ? 42 : y * 255 / 1392);
    case 2: return (uint8_t)(panel ? 48 + (noise >> 30) : 128);
    default: return (uint8_t)((x / 200) % 2 ? 255 : 255 - (noise >> 29));
  }
}

// A smooth picture under grain of a few levels, the way a photograph compresses.
uint8_t Photo(uint32_t x, uint32_t y, uint32_t c, uint32_t noise) {
  uint32_t base = (x * (3 + c) + y * (5 - c) + (x * y >> 9)) & 0xFF;
  return (uint8_t)(base + (noise >> 27) - 16);
}

// Buttons and panels: long runs of a few colours with edges.
uint8_t Flat(uint32_t x, uint32_t y, uint32_t c, uint32_t) {
  bool border = x % 120 < 2 || y % 48 < 2;
  bool knob = ((x % 120) - 60) * ((x % 120) - 60) + ((y % 48) - 24) * ((y % 48) - 24) < 300;
  if (c == 3) return knob ? 255 : border ? 200 : 255;
  return (uint8_t)(border ? 20 : knob ? 180 + c * 20 : 60 + c * 8);
}

uint8_t Index(uint32_t x, uint32_t y, uint32_t c, uint32_t noise) {
  return (uint8_t)(((x / 7 + y / 5) + (noise >> 30)) * 37 + c);
}

const Image images[] = {
    {"skin_rgba", 2208, 1392, PNG_COLOR_TYPE_RGBA, 8, Skin},
    {"photo_rgba", 1024, 1024, PNG_COLOR_TYPE_RGBA, 8, Photo},
    {"photo_rgb", 1024, 1024, PNG_COLOR_TYPE_RGB, 8, Photo},
    {"flat_rgba", 2048, 1024, PNG_COLOR_TYPE_RGBA, 8, Flat},
    {"grey", 2048, 1024, PNG_COLOR_TYPE_GRAY, 8, Photo},
    {"palette8", 2048, 1024, PNG_COLOR_TYPE_PALETTE, 8, Index},
    {"palette4", 2048, 1024, PNG_COLOR_TYPE_PALETTE, 4, Index},
};

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto *out = (std::vector<uint8_t> *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> Write(const Image &image) {
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &file, Append, nullptr);
  png_set_IHDR(png, info, image.width, image.height, image.depth, image.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  int channels = image.colourType == PNG_COLOR_TYPE_RGBA ? 4 : image.colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  if (image.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    png_byte alpha[256];
    for (int i = 0; i < 256; i++) {
      palette[i] = {(png_byte)(i * 7), (png_byte)(255 - i), (png_byte)(i * 13)};
      alpha[i] = (png_byte)(i < 16 ? i * 16 : 255);
    }
    png_set_PLTE(png, info, palette, 1 << image.depth);
    png_set_tRNS(png, info, alpha, 1 << image.depth, nullptr);
  }
  png_write_info(png, info);
  if (image.depth < 8) png_set_packing(png);
  std::vector<uint8_t> row(image.width * channels);
  uint32_t noise = 1, mask = (1u << image.depth) - 1;
  for (uint32_t y = 0; y < image.height; y++) {
    for (uint32_t x = 0; x < image.width; x++) {
      for (int c = 0; c < channels; c++) {
        noise = noise * 1664525u + 1013904223u;
        row[x * channels + c] = (uint8_t)(image.sample(x, y, c, noise) & mask);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

const std::vector<uint8_t> &File(int64_t which) {
  static std::vector<uint8_t> files[sizeof(images) / sizeof(images[0])];
  if (files[which].empty()) files[which] = Write(images[which]);
  return files[which];
}

void *Allocate(uint64_t size) { return malloc(size); }

void DecodeWithTamsine(benchmark::State &state) {
  const Image &image = images[state.range(0)];
  const std::vector<uint8_t> &file = File(state.range(0));
  state.SetLabel(image.name);
  for (auto _ : state) {
    PNGStream stream = {};
    stream.data = file.data();
    stream.size = file.size();
    uint32_t *pixels, w, h;
    if (!PNGDecode(&stream, &pixels, &w, &h, Allocate, free)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels);
    free(pixels);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)image.width * image.height * 4);
}

void DecodeWithLibpng(benchmark::State &state) {
  const Image &image = images[state.range(0)];
  const std::vector<uint8_t> &file = File(state.range(0));
  state.SetLabel(image.name);
  std::vector<uint32_t> pixels((size_t)image.width * image.height);
  for (auto _ : state) {
    png_image decoded = {};
    decoded.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&decoded, file.data(), file.size());
    decoded.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)image.width * image.height * 4);
}

// Interleaved, so that each pair runs under the same load.
void Register() {
  for (int64_t i = 0; i < (int64_t)(sizeof(images) / sizeof(images[0])); i++) {
    benchmark::RegisterBenchmark("DecodeWithTamsine", DecodeWithTamsine)->Arg(i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeWithLibpng", DecodeWithLibpng)->Arg(i)->Unit(benchmark::kMillisecond);
  }
}

const bool registered = (Register(), true);

}  // namespace

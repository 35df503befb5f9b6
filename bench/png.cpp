// Decoding a full-size skin picture (2208 x 1392 RGBA, the design area at 200 %): this decoder
// against libpng on the same file.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <vector>

#include "ui/png.h"

namespace {

const uint32_t width = 2208, height = 1392;

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto *out = (std::vector<uint8_t> *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + length);
}

// Panels, ramps and a little noise, compressed the way image tools usually save.
const std::vector<uint8_t> &SkinFile() {
  static std::vector<uint8_t> file;
  if (!file.empty()) return file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &file, Append, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(width * 4);
  uint32_t noise = 1;
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) {
      noise = noise * 1664525u + 1013904223u;
      bool panel = (x / 96 + y / 64) % 3 == 0;
      row[x * 4 + 0] = (uint8_t)(panel ? 40 : x * 255 / width);
      row[x * 4 + 1] = (uint8_t)(panel ? 42 : y * 255 / height);
      row[x * 4 + 2] = (uint8_t)(panel ? 48 + (noise >> 30) : 128);
      row[x * 4 + 3] = (uint8_t)((x / 200) % 2 ? 255 : 255 - (noise >> 29));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

void *Allocate(uint64_t size) { return malloc(size); }

void DecodeWithTamsine(benchmark::State &state) {
  const std::vector<uint8_t> &file = SkinFile();
  for (auto _ : state) {
    PNGStream stream = {};
    stream.data = file.data();
    stream.size = file.size();
    uint32_t *pixels, w, h;
    if (!PNGDecode(&stream, &pixels, &w, &h, Allocate, free)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels);
    free(pixels);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)width * height * 4);
}

void DecodeWithLibpng(benchmark::State &state) {
  const std::vector<uint8_t> &file = SkinFile();
  std::vector<uint32_t> pixels((size_t)width * height);
  for (auto _ : state) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)width * height * 4);
}

BENCHMARK(DecodeWithTamsine)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeWithLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

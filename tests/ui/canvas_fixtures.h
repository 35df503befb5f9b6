// A small canvas for pixel tests, and a guard that sets the UI scale for one test.
#pragma once

#include <string>
#include <vector>

#include "ui/bitmap.h"
#include "ui/palette.h"

struct TestCanvas {
  std::vector<uint32_t> pixels;
  Bitmap bitmap;
  TestCanvas(uint32_t width, uint32_t height, uint32_t fill = 0xFF000000)
      : pixels((size_t)width * height, fill), bitmap{pixels.data(), width, height} {}
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[(size_t)y * bitmap.width + x]; }
  // One character per pixel: '.' for `background`, '#' for `ink`, '+' for anything else.
  std::string Picture(uint32_t background, uint32_t ink) const {
    std::string out;
    for (uint32_t y = 0; y < bitmap.height; y++) {
      for (uint32_t x = 0; x < bitmap.width; x++) {
        uint32_t p = At(x, y);
        out += p == background ? '.' : p == ink ? '#' : '+';
      }
      out += '\n';
    }
    return out;
  }
};

struct ScaleGuard {
  int32_t saved = uiState.scale;
  explicit ScaleGuard(int32_t scale) { uiState.scale = scale; }
  ~ScaleGuard() { uiState.scale = saved; }
};

// Test helpers for vector design documents: documents written as tables of sections, rendered with
// a list of variables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/vector_document.h"

using VectorTestPairs = std::vector<std::pair<std::string, std::string>>;

inline std::string VectorTestSection(const std::string &id, const VectorTestPairs &pairs) {
  std::string text = "[" + id + "]\n";
  for (const auto &[key, value] : pairs) text += key + "=" + value + "\n";
  return text;
}

// The transform and size keys of a node placed at (x, y) in the document, unrotated.
inline VectorTestPairs VectorTestBox(float x, float y, float width, float height) {
  auto number = [](float v) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%g", v);
    return std::string(buffer);
  };
  return {{"absoluteTransform00", "1"}, {"absoluteTransform01", "0"}, {"absoluteTransform02", number(x)},
          {"absoluteTransform10", "0"}, {"absoluteTransform11", "1"}, {"absoluteTransform12", number(y)},
          {"width", number(width)},     {"height", number(height)},   {"opacity", "1"}};
}

inline VectorTestPairs operator+(VectorTestPairs a, const VectorTestPairs &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct VectorTestRender {
  VectorCanvas canvas{};
  bool found = false;
  VectorTestRender(const std::string &document, const char *node,
                   const std::vector<std::pair<std::string, std::string>> &variables = {}) {
    std::vector<VectorRenderVariable> list;
    for (const auto &[name, value] : variables) {
      list.push_back({{name.data(), static_cast<uint32_t>(name.size())}, {value.data(), static_cast<uint32_t>(value.size())}});
    }
    found = VectorDocumentRender(document.data(), document.size(), node, &canvas, list.data(), list.size());
  }
  ~VectorTestRender() { VectorCanvasFree(&canvas); }
  uint32_t at(uint32_t x, uint32_t y) const { return canvas.pixels[y * canvas.width + x]; }
  uint32_t alpha(uint32_t x, uint32_t y) const { return at(x, y) >> 24; }
  double alphaSum() const {
    double sum = 0;
    for (uint32_t i = 0; i < canvas.width * canvas.height; i++) sum += (canvas.pixels[i] >> 24) / 255.0;
    return sum;
  }
};

// A root frame of the given size at the document origin holding the listed children.
inline std::string VectorTestRoot(float width, float height, const std::string &children) {
  return VectorTestSection("1", VectorTestPairs{{"name", "Root"}, {"type", "FRAME"}, {"children", children}} +
                                    VectorTestBox(0, 0, width, height));
}

inline std::string VectorTestSolid(const std::string &id, const std::string &colour) {
  return VectorTestSection(id, {{"type", "PAINT.SOLID"}, {"color", colour}, {"opacity", "1"}});
}

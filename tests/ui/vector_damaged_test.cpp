// Documents outside the format: each must render or be refused without reading past its text,
// recursing without end or allocating without bound.
#include <gtest/gtest.h>

#include "tests/ui/vector_support.h"

namespace {

std::string Group(const std::string &id, const std::string &children) {
  return VectorTestSection(id, VectorTestPairs{{"type", "GROUP"}, {"children", children}} + VectorTestBox(0, 0, 8, 8));
}

std::string Shape(const std::string &id, const VectorTestPairs &keys) {
  return VectorTestSection(id, keys + VectorTestPairs{{"fills", "9"}} + VectorTestBox(0, 0, 8, 8));
}

std::string Chain(int depth) {
  std::string document = VectorTestRoot(8, 8, "2");
  for (int i = 2; i < depth + 2; i++) document += Group(std::to_string(i), std::to_string(i + 1));
  return document;
}

std::string Doubling(int levels) {
  std::string document = VectorTestRoot(8, 8, "2,2");
  for (int i = 2; i < levels + 2; i++) document += Group(std::to_string(i), std::to_string(i + 1) + "," + std::to_string(i + 1));
  return document;
}

const std::string kRed = VectorTestSolid("9", "1,0,0");
// For rows where only getting through matters.
constexpr uint32_t kAnyPixel = 0x12345678;

TEST(VectorDamaged, RefusedDocumentsGiveTheEmptyImage) {
  struct Row {
    const char *name;
    std::string document;
  } rows[] = {
      {"child refers to its parent", VectorTestRoot(8, 8, "2") + Group("2", "1")},
      {"node refers to itself", VectorTestRoot(8, 8, "2") + Group("2", "3,2")},
      {"nested too deep", Chain(kVectorMaxDepth + 2)},
      {"too many nodes through shared children", Doubling(12)},
      {"canvas too wide", VectorTestSection("1", VectorTestPairs{{"name", "Root"}, {"width", "100000"}} + VectorTestBox(0, 0, 8, 8))},
      {"canvas size not finite", VectorTestSection("1", VectorTestPairs{{"name", "Root"}, {"width", "1e39"}} + VectorTestBox(0, 0, 8, 8))},
  };
  for (const Row &row : rows) {
    VectorTestRender render(row.document, "Root");
    EXPECT_FALSE(render.found) << row.name;
    EXPECT_EQ(render.canvas.pixels, nullptr) << row.name;
  }
  VectorTestRender deepEnough(Chain(kVectorMaxDepth - 2), "Root");
  EXPECT_TRUE(deepEnough.found);
  VectorTestRender sharedChildren(Doubling(6), "Root");
  EXPECT_TRUE(sharedChildren.found);
}

// Every row renders (the root is found) and leaves pixel (4, 4) as given: short lists draw nothing.
TEST(VectorDamaged, ShortListsAndWildValuesDrawSafely) {
  const VectorTestPairs rectangle{{"type", "RECTANGLE"}, {"topLeftRadius", "0"}, {"topRightRadius", "0"},
                                  {"bottomLeftRadius", "0"}, {"bottomRightRadius", "0"}};
  struct Row {
    const char *name;
    std::string document;
    uint32_t pixel;
  } rows[] = {
      {"well formed", VectorTestRoot(8, 8, "2") + Shape("2", rectangle) + kRed, 0xFFFF0000},
      {"colour of two numbers", VectorTestRoot(8, 8, "2") + Shape("2", rectangle) + VectorTestSolid("9", "1,0"), 0},
      {"colour without numbers", VectorTestRoot(8, 8, "2") + Shape("2", rectangle) + VectorTestSolid("9", "red"), 0},
      {"stop cut short", VectorTestRoot(8, 8, "2") + Shape("2", rectangle) +
                             VectorTestSection("9", {{"type", "PAINT.GRADIENT_LINEAR"}, {"gradientStops", "1,0,0,1,0;1,0,0,1"}}),
       0},
      {"outline command short of numbers",
       VectorTestRoot(8, 8, "2") + Shape("2", {{"type", "VECTOR"}, {"vectorPath", "M0 0 L8 0 L8 8 L0 8 C1 2 3"}}) + kRed, 0},
      {"outline number after a space", VectorTestRoot(8, 8, "2") + Shape("2", {{"type", "VECTOR"}, {"vectorPath", "M 0 0"}}) + kRed,
       0},
      {"unknown paint and child ids", VectorTestRoot(8, 8, "2,77") + Shape("2", rectangle + VectorTestPairs{{"fills", "5,,9"}}) + kRed,
       0xFFFF0000},
      {"missing type and transform", VectorTestRoot(8, 8, "2") + VectorTestSection("2", {{"fills", "9"}}) + kRed, 0},
      {"huge corner count", VectorTestRoot(8, 8, "2") +
                                Shape("2", {{"type", "POLYGON"}, {"pointCount", "2000000000"}, {"cornerRadius", "3"}}) + kRed,
       0xFFFF0000},
      {"transform not finite", VectorTestRoot(8, 8, "2") +
                                   Shape("2", rectangle + VectorTestPairs{{"absoluteTransform00", "1e39"}}) + kRed,
       0},
      {"huge shadow offset and blur",
       VectorTestRoot(8, 8, "2") + Shape("2", rectangle + VectorTestPairs{{"effects", "7"}}) + kRed +
           VectorTestSection("7", {{"type", "EFFECT.DROP_SHADOW"}, {"color", "0,0,0,1"}, {"offsetX", "2000000000"},
                                   {"offsetY", "-2000000000"}, {"radius", "1e30"}}),
       0xFFFF0000},
      {"shadow colour short", VectorTestRoot(8, 8, "2") + Shape("2", rectangle + VectorTestPairs{{"effects", "7"}}) + kRed +
                                  VectorTestSection("7", {{"type", "EFFECT.INNER_SHADOW"}, {"color", "0,0,0"}}),
       0xFFFF0000},
      {"huge stroke weight", VectorTestRoot(8, 8, "2") +
                                 Shape("2", rectangle + VectorTestPairs{{"fills", ""}, {"strokes", "9"}, {"strokeWeight", "1e30"},
                                                                        {"strokeAlign", "CENTER"}, {"strokeJoin", "ROUND"}}) +
                                 kRed,
       kAnyPixel},
  };
  for (const Row &row : rows) {
    VectorTestRender render(row.document, "Root");
    ASSERT_TRUE(render.found) << row.name;
    ASSERT_EQ(render.canvas.width, 8u) << row.name;
    if (row.pixel != kAnyPixel) {
      EXPECT_EQ(render.at(4, 4), row.pixel) << row.name;
    }
  }
}

TEST(VectorDamaged, NumberLists) {
  struct Row {
    const char *text;
    int count;
    bool read;
    float last;
  } rows[] = {
      {"1,2,3", 3, true, 3},   {"1,2", 3, false, 0},       {"1;2;3;", 3, true, 3}, {"-0.5e1,2", 2, true, 2},
      {"1,,3", 3, false, 0},   {"", 1, false, 0},          {"1,2,3,4", 3, true, 3}, {".5 .25", 2, true, 0.25f},
  };
  for (const Row &row : rows) {
    float numbers[8] = {};
    const char *cursor = row.text;
    EXPECT_EQ(VectorReadNumberList(&cursor, row.text + strlen(row.text), numbers, row.count), row.read) << row.text;
    if (row.read) {
      EXPECT_FLOAT_EQ(numbers[row.count - 1], row.last) << row.text;
    } else {
      EXPECT_EQ(cursor, row.text) << row.text;
    }
  }
}

}  // namespace

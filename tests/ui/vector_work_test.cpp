// The work of one render is bounded: every node visited, every fill and stroke, every shadow and every
// blur tap is charged before it is done, and a document that would take more than the limit is refused.
// The tests count the work charged; none of them times anything.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/vector_support.h"
#include "ui/vector_render.h"

namespace {

struct Counted {
  bool refused;
  uint64_t work;
  uint32_t nodes;
};

// Renders the document's first section onto a side x side canvas within `limit` units of work.
Counted Count(const std::string &text, uint32_t side, uint64_t limit = kVectorMaxWork) {
  VectorDocument document;
  EXPECT_TRUE(VectorDocumentParse(&document, text.data(), text.size()));
  document.workLimit = limit;
  VectorCanvas canvas;
  EXPECT_TRUE(VectorCanvasCreate(&canvas, side, side));
  float parent[6] = {1, 0, 0, 0, 1, 0};
  VectorNodeRender(&document, 0, &canvas, 0, 0, 1, parent);
  Counted counted = {document.refused, document.work, document.nodesRendered};
  VectorCanvasFree(&canvas);
  VectorDocumentFree(&document);
  return counted;
}

std::string Repeated(const std::string &id, int times) {
  std::string list = id;
  for (int i = 1; i < times; i++) list += "," + id;
  return list;
}

const std::string kRed = VectorTestSolid("9", "1,0,0");

std::string Rectangle(const std::string &id, const std::string &fills, float side) {
  return VectorTestSection(id, VectorTestPairs{{"type", "RECTANGLE"}, {"fills", fills}} + VectorTestBox(0, 0, side, side));
}

std::string Blurred(float side, const char *radius) {
  return VectorTestSection("1", VectorTestPairs{{"name", "Root"}, {"type", "RECTANGLE"}, {"fills", "9"}, {"effects", "5"}} +
                                    VectorTestBox(0, 0, side, side)) +
         VectorTestSection("5", {{"type", "EFFECT.LAYER_BLUR"}, {"radius", radius}}) + kRed;
}

}  // namespace

TEST(VectorWork, EachVisitFillAndBlurTapIsCharged) {
  const uint64_t area = 64 * 64;
  // The root and two visits of one child with one fill each.
  EXPECT_EQ(Count(VectorTestRoot(64, 64, "2,2") + Rectangle("2", "9", 64) + kRed, 64).work, 3 * 8 * area + 2 * 4 * area);
  // A blur of radius 2 (sigma 1) takes 7 taps a pixel in each of its two passes.
  EXPECT_EQ(Count(Blurred(64, "2"), 64).work, 8 * area + 4 * area + 2 * area + 2 * 7 * area);
}

// One child named five thousand times in a 10 KB document, and one paint named as often: the render
// stops once its work reaches the limit, long before the node limit would stop it.
TEST(VectorWork, RepeatedReferencesStopAtTheLimit) {
  const uint64_t visit = 8 * 64 * 64, limit = 100 * visit;
  struct Row {
    const char *name;
    std::string document;
  } rows[] = {
      {"a child", VectorTestRoot(64, 64, Repeated("2", 5000)) + Rectangle("2", "", 64)},
      {"a fill", Rectangle("1", Repeated("9", 5000), 64) + kRed},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    Counted counted = Count(row.document, 64, limit);
    EXPECT_TRUE(counted.refused);
    EXPECT_LE(counted.work, limit);
    EXPECT_GT(counted.work, limit - visit);
    EXPECT_LE(counted.nodes, 100u);
  }
}

// On the largest canvas a blur of 1,000 units alone would take twice the limit: it is refused
// before a tap is taken, and the render gives the empty image. A blur of 10 units renders.
TEST(VectorWork, AHugeBlurOnALargeCanvasIsRefusedBeforeItRuns) {
  Counted huge = Count(Blurred(1024, "1000"), 1024);
  EXPECT_TRUE(huge.refused);
  EXPECT_EQ(huge.work, 12u * 1024 * 1024) << "the root's layer and fill only";
  VectorTestRender refused(Blurred(1024, "1000"), "Root");
  EXPECT_FALSE(refused.found);
  EXPECT_EQ(refused.canvas.pixels, nullptr);

  VectorTestRender rendered(Blurred(256, "10"), "Root");
  ASSERT_TRUE(rendered.found);
  EXPECT_GE(rendered.alpha(128, 128), 250u);
}

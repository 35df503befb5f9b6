#include <gtest/gtest.h>

#include "tests/ui/vector_support.h"

namespace {

const VectorTestPairs kSquareCorners{{"topLeftRadius", "0"}, {"topRightRadius", "0"}, {"bottomLeftRadius", "0"},
                                     {"bottomRightRadius", "0"}};

// The first pair of a key counts, so `extra` overrides the defaults.
std::string RedRectangle(const std::string &id, float x, float y, float w, float h, const VectorTestPairs &extra = {}) {
  return VectorTestSection(id, extra + VectorTestPairs{{"type", "RECTANGLE"}, {"fills", "9"}} + kSquareCorners +
                                   VectorTestBox(x, y, w, h));
}

const std::string kRed = VectorTestSolid("9", "1,0,0");

TEST(VectorRender, VisibleFollowsItsVariable) {
  std::string document =
      VectorTestRoot(10, 10, "2") + RedRectangle("2", 0, 0, 10, 10, {{"visible", "$X"}, {"children", "3"}}) +
      RedRectangle("3", 0, 0, 10, 10) + kRed;
  struct Row {
    std::vector<std::pair<std::string, std::string>> variables;
    uint32_t pixel;
  } rows[] = {{{{"X", "true"}}, 0xFFFF0000}, {{{"X", "false"}}, 0}, {{}, 0xFFFF0000}};
  for (const Row &row : rows) {
    VectorTestRender render(document, "Root", row.variables);
    ASSERT_TRUE(render.found);
    EXPECT_EQ(render.at(5, 5), row.pixel) << row.variables.size();
  }
}

TEST(VectorRender, CanvasSizeFromNodeAndVariables) {
  struct Row {
    const char *width;
    std::vector<std::pair<std::string, std::string>> variables;
    uint32_t canvasWidth, canvasHeight;
  } rows[] = {
      {"40", {}, 40, 10},
      {"40", {{"RENDER_SCALE", "2"}, {"RENDER_WIDTH_EXTRA", "1"}}, 81, 20},
      {"26.43", {{"RENDER_SCALE", "2"}, {"RENDER_WIDTH_EXTRA", "1"}}, 53, 20},
      {"40", {{"RENDER_HEIGHT_EXTRA", "1"}, {"RENDER_Y_OFFSET", "0.9"}}, 40, 11},
  };
  for (const Row &row : rows) {
    std::string document = VectorTestSection(
        "1", VectorTestPairs{{"name", "Root"}, {"type", "FRAME"}, {"width", row.width}} + VectorTestBox(0, 0, 0, 10));
    VectorTestRender render(document, "Root", row.variables);
    ASSERT_TRUE(render.found);
    EXPECT_EQ(render.canvas.width, row.canvasWidth) << row.width;
    EXPECT_EQ(render.canvas.height, row.canvasHeight) << row.width;
  }
}

TEST(VectorRender, NodeIsFoundByNameOnly) {
  std::string document = "name=Root\n" + VectorTestSection("1", {{"name", "Other"}}) +
                         VectorTestSection("2", VectorTestPairs{{"name", "$NAME"}} + VectorTestBox(0, 0, 3, 3)) +
                         VectorTestSection("3", VectorTestPairs{{"name", "Root"}} + VectorTestBox(0, 0, 5, 4));
  VectorTestRender render(document, "Root");
  ASSERT_TRUE(render.found);
  EXPECT_EQ(render.canvas.width, 5u);  // the reference to an unknown variable was passed over
  VectorTestRender byVariable(document, "Root", {{"NAME", "Root"}});
  EXPECT_EQ(byVariable.canvas.width, 3u);
  VectorTestRender missing(document, "Nobody");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.canvas.width | missing.canvas.height, 0u);
  EXPECT_EQ(missing.canvas.pixels, nullptr);
}

// The root is placed relative to itself: a root at (100, 50) draws its children relative to it.
TEST(VectorRender, RotationTurnsTheSubtreeClockwise) {
  std::string document =
      VectorTestSection("1", VectorTestPairs{{"name", "Root"}, {"type", "FRAME"}, {"children", "2"}} +
                                 VectorTestBox(100, 50, 20, 20)) +
      VectorTestSection("2", VectorTestPairs{{"type", "GROUP"}, {"children", "3"}, {"rotation", "0.25"}} +
                                 VectorTestBox(100, 50, 20, 20)) +
      RedRectangle("3", 110, 58, 10, 4) + kRed;
  VectorTestRender render(document, "Root");
  ASSERT_TRUE(render.found);
  EXPECT_EQ(render.at(10, 15), 0xFFFF0000u);  // the bar pointing right now points down
  EXPECT_EQ(render.at(15, 10), 0u);
  EXPECT_EQ(render.at(10, 5), 0u);
}

TEST(VectorRender, SiblingsDoNotInheritEachOthersRotation) {
  std::string document =
      VectorTestRoot(20, 20, "2,4") +
      VectorTestSection("2", VectorTestPairs{{"type", "GROUP"}, {"children", "3"}, {"rotation", "0.25"}} +
                                 VectorTestBox(0, 0, 20, 20)) +
      RedRectangle("3", 10, 8, 10, 4) + RedRectangle("4", 10, 8, 10, 4) + kRed;
  VectorTestRender render(document, "Root");
  EXPECT_EQ(render.at(10, 15), 0xFFFF0000u);
  EXPECT_EQ(render.at(15, 10), 0xFFFF0000u);
}

TEST(VectorRender, RectangleRadiiAreLimitedToHalfTheSide) {
  std::string document = VectorTestRoot(4, 12, "2") +
                         VectorTestSection("2", VectorTestPairs{{"type", "RECTANGLE"}, {"fills", "9"},
                                                                {"topLeftRadius", "7"}, {"topRightRadius", "7"},
                                                                {"bottomLeftRadius", "7"}, {"bottomRightRadius", "7"}} +
                                                    VectorTestBox(1, 1, 2, 10)) +
                         kRed;
  VectorTestRender render(document, "Root");
  EXPECT_EQ(render.alpha(1, 5), 255u);
  EXPECT_GT(render.alpha(1, 1), 150u);  // a quarter circle of radius 1 covers pi/4 of the corner pixel
  EXPECT_LT(render.alpha(1, 1), 230u);
  EXPECT_NEAR(render.alphaSum(), 20 - (4 - 3.14159), 0.1);  // a capsule
}

TEST(VectorRender, OutlinesFillEvenOddWithoutChildren) {
  std::string document =
      VectorTestRoot(20, 20, "2") +
      VectorTestSection("2", VectorTestPairs{{"type", "VECTOR"}, {"fills", "9"}, {"children", "3"},
                                             {"vectorPath", "M0 0 L20 0 L20 20 L0 20 Z M5 5 L15 5 L15 15 L5 15 Z"}} +
                                 VectorTestBox(0, 0, 20, 20)) +
      RedRectangle("3", 0, 0, 20, 20) + kRed;
  VectorTestRender render(document, "Root");
  EXPECT_EQ(render.at(2, 2), 0xFFFF0000u);
  EXPECT_EQ(render.at(10, 10), 0u);
}

TEST(VectorRender, CurvesInOutlines) {
  // A half disc: from (0, 10) a cubic arch over to (20, 10), closed along the diameter.
  std::string document =
      VectorTestRoot(20, 12, "2") +
      VectorTestSection("2", VectorTestPairs{{"type", "VECTOR"}, {"fills", "9"},
                                             {"vectorPath", "M0 10 C0 -3.33 20 -3.33 20 10 Z"}} +
                                 VectorTestBox(0, 0, 20, 12)) +
      kRed;
  VectorTestRender render(document, "Root");
  EXPECT_EQ(render.at(10, 5), 0xFFFF0000u);
  EXPECT_EQ(render.at(1, 1), 0u);
  EXPECT_NEAR(render.alphaSum(), 160, 3);  // the area under this arch: 4800 times the integral of t^2 (1 - t)^2
}

TEST(VectorRender, RadialGradientCoversTheInscribedCircle) {
  std::string document =
      VectorTestRoot(20, 20, "2") + RedRectangle("2", 0, 0, 20, 20, {{"fills", "8"}}) +
      VectorTestSection("8", {{"type", "PAINT.GRADIENT_RADIAL"},
                              {"opacity", "1"},
                              {"gradientTransform00", "1"}, {"gradientTransform01", "0"}, {"gradientTransform02", "0"},
                              {"gradientTransform10", "0"}, {"gradientTransform11", "1"}, {"gradientTransform12", "0"},
                              {"gradientStops", "1,1,1,1,0;0,0,0,1,1;"}});
  VectorTestRender render(document, "Root");
  EXPECT_EQ(render.at(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(render.at(0, 0), 0xFF000000u);
  EXPECT_EQ(render.at(10, 0), 0xFF000000u);  // on the circle
  EXPECT_GT(render.at(15, 10) & 0xFF, 0x70u);   // halfway out: grey
  EXPECT_LT(render.at(15, 10) & 0xFF, 0x90u);
}

std::string ShadowedEllipse(const char *effectType, const char *fills) {
  return VectorTestRoot(40, 40, "2") +
         VectorTestSection("2", VectorTestPairs{{"type", "ELLIPSE"}, {"fills", fills}, {"strokes", "9"},
                                                {"strokeWeight", "2"}, {"strokeAlign", "CENTER"},
                                                {"strokeJoin", "MITER"}, {"strokeMiterLimit", "4"},
                                                {"strokeCap", "NONE"}, {"effects", "7"}} +
                                    VectorTestBox(10, 10, 20, 20)) +
         VectorTestSection("7", {{"type", effectType}, {"visible", "true"}, {"color", "0,0,0,1"}, {"offsetX", "0"},
                                 {"offsetY", "4"}, {"radius", "0"}, {"showShadowBehindNode", "false"}}) +
         VectorTestSolid("8", "1,0,0") + VectorTestSolid("9", "0,0,1");
}

TEST(VectorRender, InnerShadowDarkensTheTopInsideEdge) {
  VectorTestRender render(ShadowedEllipse("EFFECT.INNER_SHADOW", "8"), "Root");
  EXPECT_EQ(render.at(20, 12), 0xFF000000u);  // inside, within 4 of the stroke's outer edge
  EXPECT_EQ(render.at(20, 20), 0xFFFF0000u);  // the middle keeps its fill
  EXPECT_EQ(render.at(20, 36), 0u);           // nothing outside
}

TEST(VectorRender, DropShadowShowsBelowAndNotUnder) {
  VectorTestRender render(ShadowedEllipse("EFFECT.DROP_SHADOW", "8"), "Root");
  EXPECT_EQ(render.at(20, 33), 0xFF000000u);  // below the ellipse and its stroke
  EXPECT_EQ(render.at(20, 20), 0xFFFF0000u);
  EXPECT_EQ(render.at(20, 6), 0u);
}

TEST(VectorRender, NoShadowWithoutFills) {
  VectorTestRender render(ShadowedEllipse("EFFECT.DROP_SHADOW", ""), "Root");
  EXPECT_EQ(render.at(20, 33), 0u);
  EXPECT_EQ(render.at(20, 10), 0xFF0000FFu);  // the stroke is drawn
}

TEST(VectorRender, LayerBlurAndOpacity) {
  std::string document = VectorTestRoot(40, 40, "2") +
                         RedRectangle("2", 10, 10, 20, 20, {{"effects", "7"}, {"opacity", "0.5"}}) +
                         VectorTestSection("7", {{"type", "EFFECT.LAYER_BLUR"}, {"visible", "true"}, {"radius", "4"}}) +
                         kRed;
  VectorTestRender render(document, "Root");
  EXPECT_GE((render.at(20, 20) >> 16) & 0xFF, 0xFCu);
  EXPECT_NEAR(render.alpha(20, 20), 127, 1);  // beyond the blur's reach of the edges: solid at half opacity
  EXPECT_GT(render.alpha(8, 20), 5u);         // blurred beyond the edge
  EXPECT_LT(render.alpha(10, 20), render.alpha(13, 20));
  EXPECT_EQ(render.alpha(0, 0), 0u);
}

TEST(VectorCommand, RendersNamedDocumentsOnly) {
  std::string document = VectorTestSection(
      "1", VectorTestPairs{{"name", "Knob"}, {"type", "FRAME"}, {"visible", "$SHOW"}} + VectorTestBox(0, 0, 7, 3));
  VectorDocumentSource sources[] = {{kVectorDocumentPaths[2], document.data(), document.size()},
                                    {"res/elsewhere.ini", document.data(), document.size()}};
  struct Row {
    const char *command;
    uint32_t width, height;
  } rows[] = {
      {"res/100_tsn/TamsineSynthSlider.ini Knob RENDER_SCALE 2  SHOW true", 14, 6},
      {"res/100_tsn/TamsineSynthSlider.ini  Knob", 7, 3},
      {"res/100_tsn/TamsineSynthDialSmall.ini Knob", 0, 0},
      {"res/elsewhere.ini Knob", 0, 0},
      {"res/100_tsn/TamsineSynthSlider.ini", 0, 0},
      {"", 0, 0},
  };
  for (const Row &row : rows) {
    Bitmap bitmap;
    VectorCommandRender(row.command, strlen(row.command), sources, 2, &bitmap);
    EXPECT_EQ(bitmap.width, row.width) << row.command;
    EXPECT_EQ(bitmap.height, row.height) << row.command;
    EXPECT_EQ(bitmap.pixels == nullptr, row.width == 0) << row.command;
    free(bitmap.pixels);
  }
}

}  // namespace

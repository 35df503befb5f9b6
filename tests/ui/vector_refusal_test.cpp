// A refused render says why: each guard of the renderer gives its own reason, and a missing node none.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/vector_support.h"

namespace {

std::string Frame(const std::string &id, const std::string &children) {
  return VectorTestSection(id, VectorTestPairs{{"type", "FRAME"}, {"children", children}} + VectorTestBox(0, 0, 4, 4));
}

// Frames 2 to 41, each holding the next.
std::string Chain() {
  std::string text = VectorTestRoot(4, 4, "2");
  for (int i = 2; i <= 41; i++) text += Frame(std::to_string(i), std::to_string(i + 1));
  return text;
}

std::string Repeated(const std::string &id, int count) {
  std::string list = id;
  for (int i = 1; i < count; i++) list += "," + id;
  return list;
}

}  // namespace

TEST(VectorRefusal, EachGuardSaysWhy) {
  struct Case {
    const char *name;
    std::string document;
    const char *node;
    const char *reason;  // null: no node carries the name
  } cases[] = {
      {"cycle", VectorTestRoot(4, 4, "2") + Frame("2", "1"), "Root", "a node refers back to a node that holds it"},
      {"too deep", Chain(), "Root", "nodes are nested more than 32 deep"},
      {"too many nodes", VectorTestRoot(4, 4, Repeated("2", 1100)) + Frame("2", ""), "Root",
       "the node holds more than 1024 nodes"},
      {"too wide", VectorTestRoot(2000, 4, ""), "Root", "the node is wider or taller than 1024 pixels"},
      {"too much work",
       VectorTestSection("1", VectorTestPairs{{"name", "Root"}, {"type", "RECTANGLE"}, {"effects", "5"}} +
                                  VectorTestBox(0, 0, 1024, 1024)) +
           VectorTestSection("5", {{"type", "EFFECT.LAYER_BLUR"}, {"radius", "1000"}}),
       "Root", "the render would take more work than one render may"},
      {"no such node", VectorTestRoot(4, 4, ""), "Other", nullptr},
  };
  for (const Case &c : cases) {
    VectorCanvas canvas;
    const char *reason = "unset";
    EXPECT_FALSE(VectorDocumentRender(c.document.data(), c.document.size(), c.node, &canvas, nullptr, 0, &reason))
        << c.name;
    EXPECT_EQ(canvas.pixels, nullptr) << c.name;
    if (c.reason) {
      EXPECT_STREQ(reason, c.reason) << c.name;
    } else {
      EXPECT_EQ(reason, nullptr) << c.name;
    }
  }
  std::string good = VectorTestRoot(4, 4, "");
  VectorCanvas canvas;
  const char *reason = "unset";
  EXPECT_TRUE(VectorDocumentRender(good.data(), good.size(), "Root", &canvas, nullptr, 0, &reason));
  EXPECT_EQ(reason, nullptr);
  VectorCanvasFree(&canvas);
}

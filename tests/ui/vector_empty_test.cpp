// An empty document, as a missing pack entry gives it (no text, not even a pointer), renders nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/vector_document.h"

TEST(VectorEmpty, ADocumentWithoutTextRendersNothing) {
  VectorCanvas canvas;
  EXPECT_FALSE(VectorDocumentRender(nullptr, 0, "Root", &canvas, nullptr, 0));
  EXPECT_EQ(canvas.pixels, nullptr);
  const VectorDocumentSource source = {kVectorDocumentPaths[0], nullptr, 0};
  const std::string command = std::string(kVectorDocumentPaths[0]) + " Root";
  Bitmap bitmap;
  VectorCommandRender(command.data(), command.size(), &source, 1, &bitmap);
  EXPECT_EQ(bitmap.pixels, nullptr);
  EXPECT_EQ(bitmap.width, 0u);
}

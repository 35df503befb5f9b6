#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/raster_paint.h"
#include "ui/vector_image.h"

namespace {

TEST(VectorImage, CompositeBlendsScalesAndClips) {
  std::vector<uint32_t> sourcePixels{0xC8102030, 0xFF405060, 0x00FFFFFF, 0x80808080};
  VectorCanvas source{2, 2, sourcePixels.data()};
  struct Row {
    const char *name;
    int32_t x, y;
    uint8_t blend;
    float opacity;
    uint32_t topLeft, bottomRight;  // destination pixels (0, 0) and (2, 2)
  } rows[] = {
      {"blend at full opacity keeps every alpha", 0, 0, 1, 1.0f, 0xC80F1F2F, 0},  // onto transparent: the colour weight 256 becomes 255
      {"replace copies", 1, 1, 0, 1.0f, 0, 0x80808080},
      {"blend at half opacity", 1, 1, 1, 0.5f, 0, RasterBlendOver(0, 0x40808080)},
      {"outside the destination is dropped", -5, 7, 1, 1.0f, 0, 0},
  };
  for (const Row &row : rows) {
    std::vector<uint32_t> pixels(9, 0);
    VectorCanvas destination{3, 3, pixels.data()};
    ImageComposite(&destination, source, row.x, row.y, row.blend, row.opacity);
    EXPECT_EQ(pixels[0], row.topLeft) << row.name;
    EXPECT_EQ(pixels[8], row.bottomRight) << row.name;
  }
  for (uint32_t alpha = 1; alpha < 256; alpha++) {
    uint32_t pixel = alpha << 24 | 0x336699;
    VectorCanvas one{1, 1, &pixel};
    uint32_t opaque = 0xFF000000;
    VectorCanvas under{1, 1, &opaque};
    ImageComposite(&under, one, 0, 0, 1, 1.0f);
    EXPECT_EQ(opaque, RasterBlendOver(0xFF000000, pixel)) << alpha;
  }
}

TEST(VectorImage, BlurKeepsFlatImagesAndSpreadsPoints) {
  FloatImage image;
  ASSERT_TRUE(FloatImageCreate(&image, 9, 7));
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 9; x++) FloatImagePixel(image, x, y)[3] = 0.5f;
  ASSERT_TRUE(ImageGaussianBlur(&image, 9, 7, 1, 3.0f));  // clamped edges: flat stays flat
  EXPECT_NEAR(FloatImagePixel(image, 0, 0)[3], 0.5f, 1e-5);
  EXPECT_NEAR(FloatImagePixel(image, 4, 3)[3], 0.5f, 1e-5);
  ASSERT_TRUE(ImageGaussianBlur(&image, 9, 7, 0, 3.0f));  // border (alpha 0) edges: the corners fade
  EXPECT_LT(FloatImagePixel(image, 0, 0)[3], 0.35f);
  FloatImageFree(&image);

  ASSERT_TRUE(FloatImageCreate(&image, 21, 21));
  FloatImagePixel(image, 10, 10)[2] = 1.0f;
  ASSERT_TRUE(ImageGaussianBlur(&image, 21, 21, 0, 4.0f));
  double sum = 0;
  for (int y = 0; y < 21; y++)
    for (int x = 0; x < 21; x++) sum += FloatImagePixel(image, x, y)[2];
  EXPECT_NEAR(sum, 1.0, 1e-4);  // normalised weights
  EXPECT_FLOAT_EQ(FloatImagePixel(image, 7, 10)[2], FloatImagePixel(image, 13, 10)[2]);
  EXPECT_FLOAT_EQ(FloatImagePixel(image, 10, 7)[2], FloatImagePixel(image, 7, 10)[2]);
  EXPECT_EQ(FloatImagePixel(image, 10, 3)[2], 0.0f);  // beyond 3 sigma
  EXPECT_EQ(FloatImagePixel(image, 10, 10)[3], 0.0f);  // channels stay apart
  FloatImageFree(&image);
}

TEST(VectorImage, Matrices) {
  const float m[6] = {2, 1, 5, -1, 3, 7};
  float inverse[6], product[6];
  VectorMatrixInvert(inverse, m);
  VectorMatrixMultiply(product, m, inverse);
  const float identity[6] = {1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; i++) EXPECT_NEAR(product[i], identity[i], 1e-6) << i;
  // B applied first: translate, then scale.
  const float scale[6] = {2, 0, 0, 0, 2, 0}, move[6] = {1, 0, 3, 0, 1, 4};
  VectorMatrixMultiply(product, scale, move);
  VectorPoint p = VectorMatrixApply(product, {1, 1});
  EXPECT_EQ(p.x, 8.0f);
  EXPECT_EQ(p.y, 10.0f);
}

}  // namespace

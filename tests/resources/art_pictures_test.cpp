// The picture language of tools/art: lines it refuses name their line, and the shapes, gradients,
// lines and text it draws land where the description puts them at every scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/platform.h"
#include "resources/pack_locations.h"
#include "tools/art/art_pictures.h"
#include "ui/text.h"

namespace {

uint32_t At(const ArtImage &image, int32_t x, int32_t y) { return image.pixels[(size_t)y * image.width + x]; }

TEST(ArtPictures, RefusesWhatItCannotDrawNamingTheLine) {
  const struct {
    const char *text, *error;
  } cases[] = {
      {"rect 0 0 1 1\n", "line 1: a drawing line before the first picture"},
      {"picture A 10\n", "line 1: 'picture NAME WIDTH HEIGHT'"},
      {"picture A 10 10\n# note\ncircle 0 0 4 4\n", "line 3: unknown drawing 'circle'"},
      {"picture A 10 10\nrect 0 0 4 4 shine=1\n", "line 2: unknown option 'shine=1'"},
      {"picture A 10 10\nline FFFFFFFF 1 3,4\n", "line 2: 'line COLOUR WIDTH X,Y X,Y...'"},
      {"picture A 10 10\ntext 0 0 4 4 left 0 FFFFFFFF\n", "line 2: 'text X Y W H ALIGN STYLE COLOUR \"TEXT\"'"},
  };
  for (const auto &c : cases) {
    std::vector<ArtPicture> pictures;
    std::string error;
    EXPECT_FALSE(ArtPicturesRead(c.text, &pictures, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ArtPictures, DrawsWhereTheDescriptionSaysAtEveryScale) {
  ASSERT_TRUE(UIFontSetPack(ResPack(resPackFontOffset), resPackFontSize));
  std::vector<ArtPicture> pictures;
  std::string error;
  ASSERT_TRUE(ArtPicturesRead("picture P 40 20\n"
                              "rect 0 0 20 20 fill=FF0000FF/0000FFFF\n"
                              "ellipse 24 4 12 12 fill=00FF0080\n"
                              "line FFFFFFFF 2 20,18 40,18\n"
                              "text 20 0 20 10 centre 0 FFFF00FF \"Hi\"\n",
                              &pictures, &error))
      << error;
  ASSERT_EQ(pictures.size(), 1u);
  for (int32_t scale : {100, 200, 300}) {
    ArtImage image;
    ASSERT_TRUE(ArtPictureRender(pictures[0], scale, &image, &error)) << error;
    ASSERT_EQ(image.width, 40u * scale / 100);
    ASSERT_EQ(image.height, 20u * scale / 100);
    auto p = [&](int32_t x, int32_t y) { return At(image, x * scale / 100, y * scale / 100); };
    // The gradient runs from red at the top to blue at the bottom, opaque.
    EXPECT_EQ(p(10, 0) >> 24, 0xFFu);
    EXPECT_GT(p(10, 1) >> 16 & 0xFF, 200u);
    EXPECT_GT(p(10, 19) & 0xFF, 200u);
    // The half-transparent green disc, with nothing around it.
    EXPECT_NEAR((double)(p(30, 10) >> 24), 128.0, 2.0);
    EXPECT_GT(p(30, 10) >> 8 & 0xFF, 250u);
    EXPECT_EQ(p(22, 10), 0u);
    // The white line and the yellow text.
    EXPECT_EQ(p(30, 18) & 0xFFFFFF, 0xFFFFFFu);
    uint32_t text = 0;
    for (int32_t y = 0; y < 10 * scale / 100; y++) {
      for (int32_t x = 20 * scale / 100; x < 40 * scale / 100; x++) text = std::max(text, At(image, x, y) >> 24);
    }
    EXPECT_GT(text, 200u);
  }
  EXPECT_EQ(artShapesRefused, 0u);
}

}  // namespace

// The example custom skin folder (tests/data/custom_skin, drawn into the build tree) used with the
// pack's own pictures: its pictures replace the built-in ones at the scales of their class, its
// palette sets the named colours, and every picture it lacks keeps the built-in version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"
#include "ui/palette.h"
#include "ui/skin.h"

namespace {

const std::string kExample = TAMSINE_BINARY_DIR "/tests/data/custom_skin";

std::vector<uint32_t> Pixels(uint32_t image) {
  Bitmap bitmap = UIImageGetForScale(SkinImageGet(image));
  if (!bitmap.pixels) return {};
  return std::vector<uint32_t>(bitmap.pixels, bitmap.pixels + (size_t)bitmap.width * bitmap.height);
}

struct CustomSkin : ::testing::Test {
  TempFolder home;
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  void SetUp() override { setenv("HOME", home.path.c_str(), 1); }
  void TearDown() override {
    uiState.skin = SKIN_CLASSIC;
    uiState.scale = 100;
    PaletteLoad();
    SkinImagesFree();
    setenv("HOME", savedHome.c_str(), 1);
  }
  void Use(int32_t skin, int32_t scale) {
    uiState.skin = skin;
    uiState.scale = scale;
    PaletteLoad();
  }
};

TEST_F(CustomSkin, ExampleReplacesItsPicturesAndColours) {
  SettingsSetString(kSettingCustomSkin, Wide(kExample).get());
  for (int32_t scale : {100, 150, 200}) {
    Use(SKIN_CLASSIC, scale);
    std::vector<uint32_t> classicOn = Pixels(SKIN_CheckboxOn), classicSettings = Pixels(SKIN_SettingsButton),
                          classicSlider = Pixels(SKIN_SliderDisabled), classicFrame = Pixels(SKIN_DialNormalUniMainLayer + 40);
    Use(SKIN_CUSTOM, scale);
    EXPECT_EQ(Pixels(SKIN_CheckboxOn).size(), classicOn.size()) << scale;
    EXPECT_NE(Pixels(SKIN_CheckboxOn), classicOn) << scale;
    EXPECT_NE(Pixels(SKIN_SettingsButton), classicSettings) << scale;
    // Pictures the folder lacks, and the rendered frames, stay built in.
    EXPECT_EQ(Pixels(SKIN_SliderDisabled), classicSlider) << scale;
    EXPECT_EQ(Pixels(SKIN_DialNormalUniMainLayer + 40), classicFrame) << scale;
  }
  EXPECT_EQ(uiState.palette[PAL_ACCENT_COLOR], UIColourFromABGR(0xFF40C040));
  EXPECT_EQ(uiState.accentColour, UIColourFromABGR(0xFF40C040));
  EXPECT_EQ(uiState.palette[PAL_TXT_MAIN_LABEL], UIColourFromABGR(0x00E0F0E0));
  EXPECT_EQ(uiState.palette[PAL_MENU_BORDER], UIColourFromABGR(0xFF231E15));
  // High contrast takes neither the folder's pictures nor its colours.
  Use(SKIN_HIGH_CONTRAST, 100);
  EXPECT_EQ(uiState.palette[PAL_ACCENT_COLOR], UIColourFromABGR(0xFF60A0E5));
}

TEST_F(CustomSkin, GraySkinGreysOnlyThePages) {
  for (uint32_t image : {SKIN_PageMain, SKIN_PageEffects, SKIN_CheckboxOn}) {
    Use(SKIN_CLASSIC, 100);
    std::vector<uint32_t> classic = Pixels(image);
    Use(SKIN_GRAY, 100);
    std::vector<uint32_t> gray = Pixels(image);
    ASSERT_EQ(gray.size(), classic.size());
    bool page = image != SKIN_CheckboxOn;
    EXPECT_EQ(gray != classic, page) << image;
    for (size_t i = 0; page && i < gray.size(); i += 997) {
      uint32_t p = gray[i];
      EXPECT_TRUE((p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16 & 0xFF)) << std::hex << p;
    }
  }
}

}  // namespace

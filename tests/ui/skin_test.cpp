// Skins: the version chosen by skin and scale, decoding, rescaling, grey pictures, custom skin
// folders (images and "palette.ini") with bad files, the palette in canvas order and the settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"
#include "tests/ui/png_fixtures.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/ui_settings.h"

namespace {

// A solid RGBA PNG (colour as R, G, B, A bytes).
Bytes SolidPNG(uint32_t width, uint32_t height, const uint8_t rgba[4]) {
  Bytes raw;
  for (uint32_t y = 0; y < height; y++) {
    // Each PNG scanline starts with a filter-type byte. 0 means the samples follow unfiltered, so
    // a row of 40 pixels takes 1 + 160 raw bytes.
    raw.push_back(0);
    for (uint32_t x = 0; x < width; x++) raw.insert(raw.end(), rgba, rgba + 4);
  }
  // Bit depth 8 with colour type 6 is truecolour with alpha, which matches the four bytes pushed
  // for each pixel above. Changing either argument means changing the row layout as well.
  return MakePNG(IHDRData(width, height, 8, 6), {PNGChunk("IDAT", Zlib(raw))});
}

std::string AsString(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// Holds the encoded pictures of one test back to back. Table rows refer to it by offset, not by
// pointer, because each insert may move the buffer. FixtureBytes turns an offset into an address
// only when a picture is read.
Bytes storage;
const uint8_t *FixtureBytes(uint64_t offset) { return storage.data() + offset; }

struct SkinFixture : ::testing::Test {
  std::vector<SkinImageRow> rows;
  std::vector<SkinImageDesignSize> sizes;
  TempFolder home;
  // A std::string cannot be built from a null pointer, so an unset HOME is saved as an empty
  // string.
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";

  // HOME points at a temporary folder while a test runs, so whatever is looked up through it stays
  // apart from the user's own files.
  void SetUp() override {
    setenv("HOME", home.path.c_str(), 1);
    storage.clear();
    uiState.scale = 100;
    uiState.skin = SKIN_CLASSIC;
  }
  void TearDown() override {
    // The table goes first because it points into `rows` and `sizes`, which die with the fixture.
    // PaletteLoad then runs with the classic skin at 100 %, and SkinImagesFree drops the bitmaps
    // that are left, so the next test starts with empty caches.
    skinImageTable = SkinImageTable{};
    uiState.skin = SKIN_CLASSIC;
    uiState.scale = 100;
    PaletteLoad();
    SkinImagesFree();
    setenv("HOME", savedHome.c_str(), 1);
  }

  // The parameters are not in the order of the row's fields: the row takes the minimum scale
  // before the resolution and the skin last. The byte range is half open, from the size of
  // `storage` before the insert to its size after it, so empty `bytes` give a row whose start
  // equals its end.
  void AddRow(uint32_t image, int32_t skin, int32_t resolution, int32_t minimumScale, const Bytes &bytes) {
    uint64_t start = storage.size();
    storage.insert(storage.end(), bytes.begin(), bytes.end());
    rows.push_back({image, start, storage.size(), minimumScale, resolution, skin});
  }
  // Call this after the last AddRow and the last change to the length of `sizes`: it captures raw
  // pointers and counts, and a later push_back could move the vectors. Editing an element in place
  // afterwards is fine, since the table sees the same memory.
  void Use() { skinImageTable = {rows.data(), (uint32_t)rows.size(), FixtureBytes, sizes.data(), (uint32_t)sizes.size()}; }
};

// The green channel tells these colours apart: 0 for red, 200 for green. The mix has unequal
// channels whose mean is (30 + 60 + 90) / 3 = 60, the level expected once the picture is greyed.
const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kGreen[4] = {0, 200, 0, 255};
const uint8_t kMix[4] = {30, 60, 90, 128};

}  // namespace

TEST_F(SkinFixture, ChoiceBySkinAndScale) {
  // A four-row picture (skins 1 and 2 at 100 and 200) and a three-row one (every skin at 100, 200, 300).
  for (int32_t skin : {1, 2}) {
    // The last number is the lowest scale a version serves, and the highest resolution that
    // qualifies wins. At 100 only the first row of a skin applies; from 101 on the 200 version
    // takes over, also at 250, where nothing larger exists.
    AddRow(SKIN_PageMain, skin, 100, 1, {});
    AddRow(SKIN_PageMain, skin, 200, 101, {});
  }
  // Skin -1 matches every skin. These are rows 4 to 6, after the four PageMain rows. At scale 201
  // all three minimums (1, 101, 201) are met, so row 6 with resolution 300 is chosen.
  AddRow(SKIN_HelpButton, -1, 100, 1, {});
  AddRow(SKIN_HelpButton, -1, 200, 101, {});
  AddRow(SKIN_HelpButton, -1, 300, 201, {});
  Use();
  // Skins 65534 and 65535 borrow the rows of skin 1, while skin 3 has no PageMain rows and gets
  // none. SmallStar has no row under any skin.
  struct Case {
    uint32_t image;
    int32_t skin, scale;
    int32_t row;  // -1: none
  } cases[] = {
      {SKIN_PageMain, 1, 100, 0},      {SKIN_PageMain, 1, 101, 1},      {SKIN_PageMain, 1, 150, 1},
      {SKIN_PageMain, 2, 100, 2},      {SKIN_PageMain, 2, 250, 3},      {SKIN_PageMain, 65534, 150, 1},
      {SKIN_PageMain, 65535, 100, 0},  {SKIN_PageMain, 3, 100, -1},     {SKIN_HelpButton, 2, 200, 5},
      {SKIN_HelpButton, 7, 250, 6},    {SKIN_HelpButton, 1, 201, 6},    {SKIN_SmallStar, 1, 100, -1},
  };
  for (const Case &c : cases) {
    uiState.skin = c.skin;
    const SkinImageRow *row = SkinImageChooseRow(c.image, c.scale);
    // The subtraction works because the returned pointer points into `rows` itself. A null result
    // stands for no match and becomes -1.
    EXPECT_EQ(row ? (int32_t)(row - rows.data()) : -1, c.row) << c.image << " skin " << c.skin << " at " << c.scale;
  }
}

TEST_F(SkinFixture, LoadsRescalesCachesAndGreys) {
  AddRow(SKIN_PageMain, 1, 200, 1, SolidPNG(40, 20, kMix));
  AddRow(SKIN_PageEffects, 1, 100, 1, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  AddRow(SKIN_PageEffects, 1, 100, 1, {});  // never chosen: the first of equal resolution wins
  sizes = {{SKIN_PageMain, 20, 10}};
  Use();
  // Loading takes the design size from the PageMain entry in `sizes`, so it has to come after
  // Use().
  PaletteLoad();
  EXPECT_EQ(uiState.designWidth, 20);
  EXPECT_EQ(uiState.designHeight, 10);
  SkinImage *main = SkinImageGet(SKIN_PageMain);
  uiState.scale = 150;
  Bitmap bitmap = UIImageGetForScale(main);
  ASSERT_NE(bitmap.pixels, nullptr);
  // The source is 40 x 20 at resolution 200, so scale 150 gives 40 * 150 / 200 = 30 by 20 * 150 /
  // 200 = 15.
  EXPECT_EQ(bitmap.width, 30u);
  EXPECT_EQ(bitmap.height, 15u);
  // 0xAARRGGBB on Linux; a solid picture stays solid through the bilinear mix (within truncation).
  uint32_t p = bitmap.pixels[7 * 30 + 11];
  EXPECT_NEAR((int)(p >> 24), 128, 1);
  EXPECT_NEAR((int)(p >> 16 & 0xFF), 30, 1);
  EXPECT_NEAR((int)(p & 0xFF), 90, 1);
  EXPECT_EQ(UIImageGetForScale(main).pixels, bitmap.pixels);  // cached
  // At 200 the scale equals the resolution of the source, so the size stays 40 x 20. The cache
  // keeps one bitmap per scale, here for 150 and 200.
  uiState.scale = 200;
  EXPECT_EQ(UIImageGetForScale(main).width, 40u);
  EXPECT_EQ(main->cache.count, 2u);

  // Bytes that do not decode leave an empty entry.
  Bitmap effects = UIImageGetForScale(SkinImageGet(SKIN_PageEffects));
  EXPECT_EQ(effects.pixels, nullptr);
  EXPECT_EQ(SkinImageGet(SKIN_PageEffects)->cache.count, 1u);
  // No row at all: nothing cached, asked again next time.
  EXPECT_EQ(UIImageGetForScale(SkinImageGet(SKIN_SmallStar)).pixels, nullptr);
  EXPECT_EQ(SkinImageGet(SKIN_SmallStar)->cache.count, 0u);

  // The gray skin greys the two pages only; the classic skin clears it again.
  uiState.skin = SKIN_GRAY;
  // The row moves to the gray skin so that PageMain still has a version to load. The table points
  // at this vector, so no second Use() is needed.
  rows[0].skin = SKIN_GRAY;
  PaletteLoad();
  // Loading the palette empties the cache, because bitmaps made for the former skin would keep
  // their colours. The SkinImage pointer itself stays valid across the load.
  EXPECT_EQ(main->cache.count, 0u);
  EXPECT_TRUE(main->grey);
  EXPECT_TRUE(SkinImageGet(SKIN_PageEffects)->grey);
  EXPECT_FALSE(SkinImageGet(SKIN_CheckboxOn)->grey);
  EXPECT_EQ(SkinImageGet(SKIN_CheckboxOn)->yOffset, -1);
  uint32_t grey = UIImageGetForScale(main).pixels[0];
  // The mean of 30, 60 and 90 lands in all three channels, giving 0x3C3C3C. The mask leaves alpha
  // out of the comparison.
  EXPECT_EQ(grey & 0xFFFFFF, 60u * 0x010101u);
  uiState.skin = SKIN_CLASSIC;
  PaletteLoad();
  EXPECT_FALSE(main->grey);
}

TEST_F(SkinFixture, RescaleIsBilinear) {
  uint32_t source[2] = {0xFF000000, 0xFFFFFFFF};
  // The picture grows from 2 to 8 pixels, so its buffer cannot stay the same. It starts on the
  // heap, and the test frees whatever buffer `bitmap.pixels` holds at the end.
  Bitmap bitmap{(uint32_t *)malloc(sizeof source), 2, 1};
  memcpy(bitmap.pixels, source, sizeof source);
  ImageRescale(&bitmap, 100, 200);
  ASSERT_EQ(bitmap.width, 4u);
  ASSERT_EQ(bitmap.height, 2u);
  // Columns at source x 0, 0.5, 1, 1.5 (the last clamps to the edge).
  EXPECT_EQ(bitmap.pixels[0], 0xFF000000u);
  // Halfway between 0 and 255 is 127.5, which is truncated to 127 (0x7F). Alpha is 255 on both
  // sides and stays so.
  EXPECT_EQ(bitmap.pixels[1], 0xFF7F7F7Fu);
  EXPECT_EQ(bitmap.pixels[2], 0xFFFFFFFFu);
  EXPECT_EQ(bitmap.pixels[3], 0xFFFFFFFFu);
  free(bitmap.pixels);
}

TEST_F(SkinFixture, CustomImagesReplaceBuiltInOnesOnlyWhenTheyMayAndCan) {
  // Built-in PageMain 20 x 10 at 200 % is 40 x 20; CheckboxOn's built-in version is the wrong size.
  sizes = {{SKIN_PageMain, 20, 10}, {SKIN_CheckboxOn, 8, 8}};
  // One pixel off the expected 40 x 20 in each direction still counts as a match, so this picture
  // may be replaced. The 5 x 5 CheckboxOn against a design of 8 x 8 may not.
  AddRow(SKIN_PageMain, 1, 200, 1, SolidPNG(41, 19, kRed));
  AddRow(SKIN_CheckboxOn, 1, 100, 1, SolidPNG(5, 5, kRed));
  AddRow(SKIN_CheckboxOff, 1, 100, 1, SolidPNG(8, 8, kRed));
  AddRow(SKIN_DialDisabledSmall, 1, 100, 1, SolidPNG(8, 8, kRed));
  AddRow(SKIN_DialDisabledNormal, 1, 100, 1, SolidPNG(8, 8, kRed));
  sizes.push_back({SKIN_CheckboxOff, 8, 8});
  sizes.push_back({SKIN_DialDisabledSmall, 8, 8});
  sizes.push_back({SKIN_DialDisabledNormal, 8, 8});
  Use();
  TempFolder skin;
  // The file name is the picture's name followed by its resolution divided by 100: `_2x` belongs
  // to the row with resolution 200, `_1x` to those with 100.
  skin.Write("PageMain_2x.png", AsString(SolidPNG(3, 3, kGreen)));  // any size of its own
  skin.Write("CheckboxOn_1x.png", AsString(SolidPNG(8, 8, kGreen)));
  skin.Write("CheckboxOff_1x.png", "not a png at all");
  skin.Write("DialDisabledSmall_1x.png", std::string(4000001, '\x89'));
  // A header that declares 20000 x 20000 pixels: refused before anything is inflated.
  skin.Write("DialDisabledNormal_1x.png", AsString(MakePNG(IHDRData(20000, 20000, 8, 6), {PNGChunk("IDAT", Zlib(Bytes(64)))})));
  SettingsSetString(kSettingCustomSkin, Wide(skin.path).get());
  uiState.skin = SKIN_CUSTOM;
  PaletteLoad();
  struct Case {
    uint32_t image;
    uint32_t width;  // after rescaling to S = 100
    bool custom;
  } cases[] = {
      {SKIN_PageMain, 1, true},            // 3 x 3 at 200 % is 1 x 1 at 100 %
      {SKIN_CheckboxOn, 5, false},         // built-in version of another size
      {SKIN_CheckboxOff, 8, false},        // not a PNG
      {SKIN_DialDisabledSmall, 8, false},  // too large a file
      {SKIN_DialDisabledNormal, 8, false}, // declares too many pixels
  };
  for (const Case &c : cases) {
    Bitmap bitmap = UIImageGetForScale(SkinImageGet(c.image));
    ASSERT_NE(bitmap.pixels, nullptr) << c.image;
    EXPECT_EQ(bitmap.width, c.width) << c.image;
    // Green sits in bits 8 to 15 whether red or blue comes first, so this check holds in either
    // canvas order.
    EXPECT_EQ(bitmap.pixels[0] >> 8 & 0xFF, c.custom ? 200u : 0u) << c.image;
  }
  // Without the custom skin the built-in versions are used.
  uiState.skin = SKIN_CLASSIC;
  PaletteLoad();
  // The built-in picture is 41 pixels wide at resolution 200, and 41 * 100 / 200 = 20.5 is
  // truncated to 20.
  EXPECT_EQ(UIImageGetForScale(SkinImageGet(SKIN_PageMain)).width, 20u);
}

TEST_F(SkinFixture, PaletteIniSetsColoursByName) {
  TempFolder skin;
  // Values take a C-style base prefix: 0xff0000ff is hexadecimal, 16 decimal, and 010 octal, thus
  // 8. An unknown name, an empty value and a line without a name change nothing, and neither does
  // a key below a section heading, so PAL_MENU_BACKGROUND keeps its default.
  skin.Write("palette.ini",
             "PAL_ACCENT_COLOR=0xff0000ff\nPAL_TXT_DEFAULT=16\nPAL_MENU_ICON=010\nPAL_NO_SUCH=5\n"
             "PAL_MENU_BORDER=\n=7\n[section]\nPAL_MENU_BACKGROUND=0x12345678\n");
  SettingsSetString(kSettingCustomSkin, Wide(skin.path).get());
  uiState.skin = SKIN_CUSTOM;
  PaletteLoad();
  EXPECT_EQ(uiState.palette[PAL_ACCENT_COLOR], UIColourFromABGR(0xFF0000FF));
  EXPECT_EQ(uiState.accentColour, UIColourFromABGR(0xFF0000FF));
  EXPECT_EQ(uiState.palette[PAL_TXT_DEFAULT], UIColourFromABGR(16));
  EXPECT_EQ(uiState.palette[PAL_MENU_ICON], UIColourFromABGR(8));
  EXPECT_EQ(uiState.palette[PAL_MENU_BORDER], UIColourFromABGR(0xFF231E15));
  EXPECT_EQ(uiState.palette[PAL_MENU_BACKGROUND], UIColourFromABGR(0xFFC9C5BD));
#if !defined(__APPLE__)
  EXPECT_EQ(uiState.accentColour, 0xFFFF0000u);  // red in the Linux canvas order
#endif
  // A folder without the file keeps the defaults; so does every built-in skin.
  TempFolder empty;
  // The skin is still the custom one, so only the folder changes. The accent colour set by the
  // first folder must not survive, which shows that each load starts again from the defaults.
  SettingsSetString(kSettingCustomSkin, Wide(empty.path).get());
  PaletteLoad();
  EXPECT_EQ(uiState.palette[PAL_ACCENT_COLOR], UIColourFromABGR(0xFF60A0E5));
  uiState.skin = SKIN_HIGH_CONTRAST;
  PaletteLoad();
  EXPECT_TRUE(uiState.highContrast);
}

TEST_F(SkinFixture, PaletteDefaultsInCanvasOrder) {
  PaletteLoad();
#if defined(__APPLE__)
  EXPECT_EQ(uiState.palette[PAL_ACCENT_COLOR], 0xFF60A0E5u);
#else
  // The default 0xFF60A0E5 is in ABGR order. The canvas wants ARGB here, so 60 and E5 trade places
  // while alpha and green stay.
  EXPECT_EQ(uiState.palette[PAL_ACCENT_COLOR], 0xFFE5A060u);
  EXPECT_EQ(uiState.palette[PAL_PREVIEW_CLIP_BORDER], 0x00FE1212u);
#endif
  // The names are indexed by the same constants as the colours. An entry missing earlier in the
  // list would shift this one and fail the check.
  EXPECT_STREQ(uiPaletteNames[PAL_XY_PAD_INDICATOR_LINES], "PAL_XY_PAD_INDICATOR_LINES");
}

TEST_F(SkinFixture, SettingsAreClampedBeforeSizesAreComputed) {
  // Null stands for a stored 0, which selects the defaults 100, 50 and 1. Other values are
  // clamped: -5 gives a refresh of 1, not the default. The window width is 1104 * scale / 100, so
  // 150 gives 1656 and the upper limit of 300 gives 3312.
  struct Case {
    const char *scale, *refresh, *skin;
    int32_t expectedScale, expectedRefresh, expectedSkin;
    uint32_t windowWidth;
  } cases[] = {
      {nullptr, nullptr, nullptr, 100, 50, 1, 1104},
      {"150", "17", "2", 150, 17, 2, 1656},
      {"100000", "-5", "65535", 300, 1, 65535, 3312},
      {"-40", "999999", "0", 100, 1000, 1, 1104},
  };
  for (const Case &c : cases) {
    SettingsSetString(kSettingUIScale, c.scale ? Wide(c.scale).get() : U"0");
    SettingsSetString(kSettingUIRefresh, c.refresh ? Wide(c.refresh).get() : U"0");
    SettingsSetString(kSettingUISkin, c.skin ? Wide(c.skin).get() : U"0");
    UISettingsRead();
    EXPECT_EQ(uiState.scale, c.expectedScale) << c.scale;
    EXPECT_EQ(uiState.refreshMilliseconds, c.expectedRefresh) << c.refresh;
    EXPECT_EQ(uiState.skin, c.expectedSkin) << c.skin;
    uiState.designWidth = 1104, uiState.designHeight = 696;
    uint32_t width, height;
    UIGetWindowSize(nullptr, &width, &height);
    EXPECT_EQ(width, c.windowWidth);
  }
  SettingsSetString(kSettingUIRefresh, U"0");
  UISettingsRead();
  EXPECT_DOUBLE_EQ(UIGetRefreshInterval(), 0.05);
}

TEST_F(SkinFixture, TheResourcePackServesThePagesAtEveryScale) {
  // Use() is not called, so the table keeps its default state and the pictures come from the
  // resource pack.
  PaletteLoad();
  EXPECT_EQ(uiState.designWidth, 1104);
  EXPECT_EQ(uiState.designHeight, 696);
  uiState.scale = 150;
  Bitmap page = UIImageGetForScale(SkinImageGet(SKIN_PageMain));
  EXPECT_EQ(page.width, 1656u);
  EXPECT_EQ(page.height, 1044u);
  EXPECT_EQ(std::u32string(SkinImageGet(SKIN_Slider + 100)->name), U"Slider/100");
  // The frames of a strip have consecutive ids. Frame 90 is the id right before the first Slider
  // picture, whereas 9 has no frame and gives null.
  EXPECT_EQ(SkinImageStripFrame(SKIN_DialSmallUniModLayer, 90), SkinImageGet(SKIN_Slider - 1));
  EXPECT_EQ(SkinImageStripFrame(SKIN_DialSmallUniModLayer, 9), nullptr);
}

TEST_F(SkinFixture, ChangingTheSkinAndRefreshStoresThemAndTellsEveryWindow) {
  uiState.scale = 150;
  UISetSkin(SKIN_GRAY);
  EXPECT_EQ(SettingsGetInteger(kSettingUISkin), SKIN_GRAY);
  // Setting the skin stores the current scale along with it, although the scale was only changed
  // in memory.
  EXPECT_EQ(SettingsGetInteger(kSettingUIScale), 150);
  EXPECT_TRUE(SkinImageGet(SKIN_PageMain)->grey);
  UISetRefresh(200);
  EXPECT_EQ(SettingsGetInteger(kSettingUIRefresh), 200);
  EXPECT_DOUBLE_EQ(UIGetRefreshInterval(), 0.2);
  // TearDown restores the skin and the scale but not the refresh time, so it is put back here for
  // later tests.
  uiState.refreshMilliseconds = 50;
}

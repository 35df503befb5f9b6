// Skins: the pictures the editor draws, the choice of a stored version by skin and UI scale, their
// decoding and caching, grey pictures and custom skin folders (their "palette.ini" is read by
// PaletteLoad, ui/palette.h; the scale, skin and refresh settings are ui/ui_settings.h). UI thread only;
// no locks.
//
// Every picture is a SkinImage (879 of them, by name); the pack's image table holds the stored
// versions, rows of {picture, bytes in the pack, minimum scale, resolution, skin}. A version's bytes
// are a PNG file or a vector render command. Decoded bitmaps are kept per scale until the next
// PaletteLoad or SkinImagesFree.
//
// Custom skins (skin id 65535, folder under "CustomSkin") replace a picture by NAME_1x.png,
// NAME_2x.png or NAME_3x.png, at most 4,000,000 bytes. A file is read only when the built-in version
// is a PNG of the size its class calls for, and decoded only when its own header declares a size the
// decoder accepts and memory allows (at most 16,777,216 pixels); anything else keeps the built-in
// picture. "palette.ini" in the folder sets palette entries by name; its values are read in
// 0xAABBGGRR, like every colour constant (ui/palette.h).
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"
#include "ui/bitmap.h"
#include "ui/ui_state.h"

struct MyPlugin;
struct SynthInstance;

struct SkinBitmapEntry {
  uint32_t *pixels;
  uint32_t width;
  uint32_t height;
  int32_t scale;
};

struct SkinImage {
  int32_t width, height;      // units, at 100 %
  int32_t xOffset, yOffset;   // units, added by the drawing calls
  const WideChar *name;       // file stem; frames of a strip are "Strip/N"
  uint8_t grey;
  struct {
    SkinBitmapEntry *items;
    uint64_t count, capacity;
  } cache;
};

// The pictures, in table order: 29 single pictures, then the frame strips.
enum SkinImageIndex : uint32_t {
  SKIN_AboutPage,
  SKIN_BypassFXOff,
  SKIN_BypassFXOn,
  SKIN_CheckboxOff,
  SKIN_CheckboxOn,
  SKIN_DialDisabledNormal,
  SKIN_DialDisabledSmall,
  SKIN_HelpButton,
  SKIN_LFOShapes,
  SKIN_MTSESPBadge,
  SKIN_PageEffects,
  SKIN_PageMain,
  SKIN_PageSwitchOnEffects,
  SKIN_PageSwitchOnMain,
  SKIN_PitchBendButton,
  SKIN_RootNotes,
  SKIN_SampleCategories,
  SKIN_SampleImportButton,
  SKIN_SampleImportPopup,
  SKIN_SelectSamplePopup,
  SKIN_SettingsButton,
  SKIN_SliderDisabled,
  SKIN_SmallStar,
  SKIN_TutorialExit,
  SKIN_TutorialLeft,
  SKIN_TutorialRight,
  SKIN_UnusedIndicator,
  SKIN_UsedIndicator,
  SKIN_Waveforms,
  // Dial strips: frames /10 to /90 (81 each).
  SKIN_DialNormalBiMainLayer,
  SKIN_DialNormalBiModLayer = SKIN_DialNormalBiMainLayer + 81,
  SKIN_DialNormalUniMainLayer = SKIN_DialNormalBiModLayer + 81,
  SKIN_DialNormalUniModLayer = SKIN_DialNormalUniMainLayer + 81,
  SKIN_DialSmallBiMainLayer = SKIN_DialNormalUniModLayer + 81,
  SKIN_DialSmallBiModLayer = SKIN_DialSmallBiMainLayer + 81,
  SKIN_DialSmallUniMainLayer = SKIN_DialSmallBiModLayer + 81,
  SKIN_DialSmallUniModLayer = SKIN_DialSmallUniMainLayer + 81,
  // Slider strips: frames /0 to /100 (101 each).
  SKIN_Slider = SKIN_DialSmallUniModLayer + 81,
  SKIN_SliderModLayer = SKIN_Slider + 101,
  SKIN_IMAGE_COUNT = SKIN_SliderModLayer + 101,
};
static_assert(SKIN_IMAGE_COUNT == 879, "the editor draws 879 pictures");

// One stored version of a picture. Skin -1 serves every skin.
struct SkinImageRow {
  uint32_t image;  // SkinImageIndex
  uint64_t start, end;  // bytes in the resource pack
  int32_t minimumScale;
  int32_t resolution;  // percent
  int32_t skin;
};

struct SkinImageDesignSize {
  uint32_t image;
  int32_t width, height;
};

// Where the stored versions come from: the pack's generated table unless rows are given.
struct SkinImageTable {
  const SkinImageRow *rows;
  uint32_t rowCount;
  const uint8_t *(*bytes)(uint64_t offset);
  const SkinImageDesignSize *sizes;
  uint32_t sizeCount;
};
extern SkinImageTable skinImageTable;
// The pack's table (generated with the resource pack).
extern const SkinImageRow skinImagePackRows[];
extern const uint32_t skinImagePackRowCount;
extern const SkinImageDesignSize skinImagePackSizes[];
extern const uint32_t skinImagePackSizeCount;

enum : int32_t {
  SKIN_CLASSIC = 1,
  SKIN_GRAY = 2,
  SKIN_HIGH_CONTRAST = 65534,
  SKIN_CUSTOM = 65535,
};
constexpr int32_t kSkinServesHighIds = 0xFFF0;  // skin-1 rows also serve ids from here up
constexpr uint64_t kCustomSkinFileCap = 4000000;
constexpr uint64_t kCustomSkinMaximumPixels = 16777216;

SkinImage *SkinImageGet(uint32_t index);
// Frame `frame` of a strip (the first frame of dial strips is 10, of slider strips 0); null outside it.
SkinImage *SkinImageStripFrame(uint32_t strip, int32_t frame);

// The row chosen for the picture at scale S and the current skin, or null.
const SkinImageRow *SkinImageChooseRow(uint32_t image, int32_t scale);
// Loads the picture for the current S and skin into its cache; `out` receives the new entry. An
// empty entry (no pixels) for bytes that do not decode; false when no row serves the picture.
bool SkinImageLoad(SkinBitmapEntry *out, SkinImage *image);
bool SkinImageDecode(Bitmap *out, const uint8_t *bytes, uint64_t length, bool commandAllowed);
// Bilinear rescale in place from `from` to `to` percent; the pixels come from and go to malloc.
void ImageRescale(Bitmap *bitmap, int32_t from, int32_t to);
void SkinImagesFree();
// Empties the caches and gives every picture the design size, offset and grey flag of the current
// skin; the editor's design size follows the main page. Part of PaletteLoad (ui/palette.h).
void SkinImagesResetForSkin();

// The picture's bitmap for the current scale: the cached one, else a new load. Pixels null when
// nothing can be drawn.
Bitmap UIImageGetForScale(SkinImage *image);

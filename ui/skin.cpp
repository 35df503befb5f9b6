// Skin pictures: their choice by skin and scale, decoding, caching and custom skins (ui/skin.h).
#include "ui/skin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/platform.h"
#include "runtime/factory_files.h"
#include "runtime/file.h"
#include "runtime/settings.h"
#include "ui/palette.h"
#include "ui/png.h"
#include "ui/vector_document.h"

// Keeps one record per picture and turns a picture plus the current scale and skin into a bitmap.
// UIImageGetForScale looks in the picture's cache first; on a miss SkinImageLoad chooses a row,
// decodes the custom file or the stored bytes, rescales, greys if flagged, and caches the result.
// Two lists share each bitmap: loadedPixels owns the memory, while the per-picture caches only
// point to it. Cache entries are keyed by scale alone, so SkinImagesResetForSkin has to run
// whenever the skin changes.
SkinImageTable skinImageTable = {};

namespace {

// Counts the terminator. The longest names, such as "DialNormalUniMainLayer/90", take 25
// characters and so fit.
constexpr int32_t kNameCells = 32;
// At this side in both directions the pixels take 16384 * 16384 * 4 bytes, which is 1 GiB.
constexpr uint32_t kMaximumRescaledSide = 16384;

SkinImage skinImages[SKIN_IMAGE_COUNT];
// Storage behind SkinImage::name, so those pointers stay valid for the whole run and are not
// freed.
WideChar skinImageNames[SKIN_IMAGE_COUNT][kNameCells];
bool skinImagesPrepared;

// Owner of every bitmap that SkinImageLoad hands out, in load order. Freeing goes through this
// list and not through the caches.
struct {
  uint32_t **items;
  uint64_t count, capacity;
} loadedPixels;

// A run of consecutive picture indices: frame firstFrame sits at index first, and the last one at
// first + frameCount - 1.
struct Strip {
  const char *name;
  uint32_t first;
  int32_t firstFrame, frameCount;
};

const Strip kStrips[] = {
    {"DialNormalBiMainLayer", SKIN_DialNormalBiMainLayer, 10, 81},
    {"DialNormalBiModLayer", SKIN_DialNormalBiModLayer, 10, 81},
    {"DialNormalUniMainLayer", SKIN_DialNormalUniMainLayer, 10, 81},
    {"DialNormalUniModLayer", SKIN_DialNormalUniModLayer, 10, 81},
    {"DialSmallBiMainLayer", SKIN_DialSmallBiMainLayer, 10, 81},
    {"DialSmallBiModLayer", SKIN_DialSmallBiModLayer, 10, 81},
    {"DialSmallUniMainLayer", SKIN_DialSmallUniMainLayer, 10, 81},
    {"DialSmallUniModLayer", SKIN_DialSmallUniModLayer, 10, 81},
    {"Slider", SKIN_Slider, 0, 101},
    {"SliderModLayer", SKIN_SliderModLayer, 0, 101},
};

// Must stay in the order of SkinImageIndex, since Prepare pairs names with indices by position.
// The assertion below checks the count but not the order.
const char *const kSingleNames[] = {
    "AboutPage",        "BypassFXOff",         "BypassFXOn",        "CheckboxOff",       "CheckboxOn",
    "DialDisabledNormal", "DialDisabledSmall", "HelpButton",        "LFOShapes",         "MTSESPBadge",
    "PageEffects",      "PageMain",            "PageSwitchOnEffects", "PageSwitchOnMain", "PitchBendButton",
    "RootNotes",        "SampleCategories",    "SampleImportButton", "SampleImportPopup", "SelectSamplePopup",
    "SettingsButton",   "SliderDisabled",      "SmallStar",         "TutorialExit",      "TutorialLeft",
    "TutorialRight",    "UnusedIndicator",     "UsedIndicator",     "Waveforms",
};
static_assert(sizeof kSingleNames / sizeof kSingleNames[0] == SKIN_DialNormalBiMainLayer, "one name per picture");

void SetName(uint32_t index, const char *text) {
  size_t i = 0;
  for (; text[i] && i + 1 < kNameCells; i++) skinImageNames[index][i] = WideCharFromByte(text[i]);
  skinImageNames[index][i] = 0;
  skinImages[index].name = skinImageNames[index];
}

// A table with rows or a bytes function set replaces the pack's table as a whole, sizes included;
// the two are not merged.
const SkinImageTable &Table() {
  static SkinImageTable pack;
  if (skinImageTable.rows || skinImageTable.bytes) return skinImageTable;
  pack = {skinImagePackRows, skinImagePackRowCount, ResPack, skinImagePackSizes, skinImagePackSizeCount};
  return pack;
}

// Fills in the names once. The frames of a strip get numbered names: index SKIN_Slider + 7 becomes
// "Slider/7", and the first dial frame ends in "/10".
void Prepare() {
  if (skinImagesPrepared) return;
  skinImagesPrepared = true;
  for (uint32_t i = 0; i < SKIN_DialNormalBiMainLayer; i++) SetName(i, kSingleNames[i]);
  for (const Strip &strip : kStrips) {
    for (int32_t f = 0; f < strip.frameCount; f++) {
      char name[kNameCells];
      snprintf(name, sizeof name, "%s/%d", strip.name, strip.firstFrame + f);
      SetName(strip.first + (uint32_t)f, name);
    }
  }
}

// Pictures the table does not list keep the size they had, and entries with an index out of range
// are skipped.
void ApplyDesignSizes() {
  const SkinImageTable &table = Table();
  for (uint32_t i = 0; i < table.sizeCount; i++) {
    const SkinImageDesignSize &size = table.sizes[i];
    if (size.image < SKIN_IMAGE_COUNT) {
      skinImages[size.image].width = size.width;
      skinImages[size.image].height = size.height;
    }
  }
}

// Takes ownership of the pixels only when it returns true; on false the caller still has to free
// them. A failed realloc leaves the old list intact, so nothing already recorded is lost. Capacity
// goes 64, 128, 256 and so on.
bool RememberPixels(uint32_t *pixels) {
  if (loadedPixels.count == loadedPixels.capacity) {
    uint64_t capacity = loadedPixels.capacity ? loadedPixels.capacity * 2 : 64;
    void *grown = realloc(loadedPixels.items, capacity * sizeof(uint32_t *));
    if (!grown) return false;
    loadedPixels.items = static_cast<uint32_t **>(grown);
    loadedPixels.capacity = capacity;
  }
  loadedPixels.items[loadedPixels.count++] = pixels;
  return true;
}

// When the list cannot grow, the entry is just not cached: loadedPixels still owns its pixels, and
// the next request decodes the picture again.
bool CacheAppend(SkinImage *image, const SkinBitmapEntry &entry) {
  auto &cache = image->cache;
  if (cache.count == cache.capacity) {
    uint64_t capacity = cache.capacity ? cache.capacity * 2 : 2;
    void *grown = realloc(cache.items, capacity * sizeof(SkinBitmapEntry));
    if (!grown) return false;
    cache.items = static_cast<SkinBitmapEntry *>(grown);
    cache.capacity = capacity;
  }
  cache.items[cache.count++] = entry;
  return true;
}

// Every pixel block is freed once through loadedPixels, including those that never reached a
// cache. Bitmaps obtained earlier from UIImageGetForScale dangle after this.
void EmptyCaches() {
  for (uint64_t i = 0; i < loadedPixels.count; i++) free(loadedPixels.items[i]);
  free(loadedPixels.items);
  loadedPixels.items = nullptr;
  loadedPixels.count = loadedPixels.capacity = 0;
  for (SkinImage &image : skinImages) {
    free(image.cache.items);
    image.cache.items = nullptr;
    image.cache.count = image.cache.capacity = 0;
  }
}

// Gives the PNG decoder malloc memory, so that ImageRescale and EmptyCaches can release the pixels
// with free.
void *Allocate(uint64_t size) { return malloc(size); }

// The declared size of a PNG, or false when the bytes are not one.
bool PNGSize(const uint8_t *bytes, uint64_t length, uint32_t *width, uint32_t *height) {
  // 0x89 is the first byte of the PNG signature; this cheap test turns vector commands away before
  // the header is parsed.
  if (!bytes || length == 0 || bytes[0] != 0x89) return false;
  PNGStream stream{};
  stream.data = bytes;
  stream.size = length;
  return PNGReadSize(&stream, width, height);
}

// Signed 64-bit arithmetic keeps wanted - 1 from wrapping when wanted is 0. A wanted size of 200
// accepts 199 to 201.
bool WithinOnePixel(uint32_t actual, int64_t wanted) { return (int64_t)actual >= wanted - 1 && (int64_t)actual <= wanted + 1; }

// The custom folder's version of the picture, when it may replace the built-in row.
bool LoadCustom(Bitmap *out, const SkinImage *image, const SkinImageRow &row, const uint8_t *builtIn) {
  WideChar *folder = SettingsGetString(kSettingCustomSkin, 0);
  if (!folder) return false;
  // Rounds the row's resolution up to a file class: 150 counts as 200, and anything above 200 as
  // 300.
  int32_t resolutionClass = row.resolution <= 100 ? 100 : row.resolution <= 200 ? 200 : 300;
  // The built-in version must be a PNG of the size this class calls for; vector frames never are.
  uint32_t builtWidth, builtHeight;
  // The order matters: builtWidth and builtHeight are set only once PNGSize succeeds. A picture 40
  // units wide in class 200 needs a built-in PNG 79 to 81 pixels wide.
  bool fits = PNGSize(builtIn, row.end - row.start, &builtWidth, &builtHeight) &&
              WithinOnePixel(builtWidth, (int64_t)image->width * resolutionClass / 100) &&
              WithinOnePixel(builtHeight, (int64_t)image->height * resolutionClass / 100);
  bool loaded = false;
  if (fits) {
    const char *suffix = resolutionClass == 100 ? "_1x.png" : resolutionClass == 200 ? "_2x.png" : "_3x.png";
    size_t folderLength = WideStringLength(folder), nameLength = WideStringLength(image->name);
    // The extra cells hold the slash, the seven characters of the suffix and the terminator, with
    // one to spare. A strip frame's name brings its own slash, so "Slider/50" in class 200 is
    // looked for as "Slider/50_2x.png" under the folder.
    WideChar *path = static_cast<WideChar *>(malloc((folderLength + nameLength + 10) * sizeof(WideChar)));
    if (path) {
      WideStringCopy(path, folder);
      path[folderLength] = '/';
      path[folderLength + 1] = 0;
      WideStringAppend(path, image->name);
      size_t at = WideStringLength(path);
      for (size_t i = 0; suffix[i]; i++) path[at++] = (WideChar)suffix[i];
      path[at] = 0;
      uint64_t size = 0;
      uint8_t *file = FileReadAll(nullptr, path, kCustomSkinFileCap + 1, nullptr, &size);
      uint32_t width, height;
      // The header is checked before anything is inflated: a few bytes can declare a huge image.
      if (file && PNGSize(file, size, &width, &height) && (uint64_t)width * height <= kCustomSkinMaximumPixels) {
        PNGStream stream{};
        stream.data = file;
        stream.size = size;
        loaded = PNGDecode(&stream, &out->pixels, &out->width, &out->height, Allocate, free);
      }
      free(file);
      free(path);
    }
  }
  free(folder);
  return loaded;
}

// Sets the three colour bytes to their mean and keeps alpha: 30, 60 and 90 all become 60. The mean
// does not depend on channel order, so this works on either side of the red and blue swap in
// SkinImageLoad.
void MakeGrey(Bitmap *bitmap) {
  for (uint64_t i = 0; i < (uint64_t)bitmap->width * bitmap->height; i++) {
    uint32_t p = bitmap->pixels[i];
    uint32_t g = ((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) / 3;
    bitmap->pixels[i] = (p & 0xFF000000) | g * 0x010101;
  }
}

}  // namespace

SkinImage *SkinImageGet(uint32_t index) {
  Prepare();
  return index < SKIN_IMAGE_COUNT ? &skinImages[index] : nullptr;
}

// The strip is named by the index of its first picture. Frame 50 of a dial strip, whose frames
// begin at 10, is index strip + 40.
SkinImage *SkinImageStripFrame(uint32_t strip, int32_t frame) {
  for (const Strip &s : kStrips) {
    if (s.first == strip && frame >= s.firstFrame && frame < s.firstFrame + s.frameCount) {
      return SkinImageGet(strip + (uint32_t)(frame - s.firstFrame));
    }
  }
  return nullptr;
}

// Order matters here: the grey flags are cleared before the gray skin sets its two, and the design
// sizes are applied before the main page's size is copied to uiState.
void SkinImagesResetForSkin() {
  Prepare();
  EmptyCaches();
  for (SkinImage &image : skinImages) image.grey = 0;
  ApplyDesignSizes();
  uiState.designWidth = skinImages[SKIN_PageMain].width;
  uiState.designHeight = skinImages[SKIN_PageMain].height;
  if (uiState.skin == SKIN_GRAY) {
    skinImages[SKIN_PageMain].grey = 1;
    skinImages[SKIN_PageEffects].grey = 1;
  }
  skinImages[SKIN_CheckboxOn].yOffset = -1;
}

void SkinImagesFree() {
  Prepare();
  EmptyCaches();
}

// Takes the highest resolution among rows whose minimumScale does not exceed the scale; on a tie
// the earlier row wins. At scale 150, with rows of minimum 100, 125 and 250 and resolutions 100,
// 200 and 300, it picks 200, which is later scaled down. A row for one skin gets no preference
// over a row for every skin except by that order.
const SkinImageRow *SkinImageChooseRow(uint32_t image, int32_t scale) {
  const SkinImageTable &table = Table();
  const SkinImageRow *chosen = nullptr;
  for (uint32_t i = 0; i < table.rowCount; i++) {
    const SkinImageRow &row = table.rows[i];
    if (row.image != image || row.minimumScale > scale) continue;
    bool fits = row.skin == -1 || row.skin == uiState.skin || (row.skin == SKIN_CLASSIC && uiState.skin >= kSkinServesHighIds);
    if (fits && (!chosen || row.resolution > chosen->resolution)) chosen = &row;
  }
  return chosen;
}

bool SkinImageDecode(Bitmap *out, const uint8_t *bytes, uint64_t length, bool commandAllowed) {
  *out = Bitmap{};
  // The length is tested first, so bytes may be null when it is 0. With commandAllowed false,
  // everything is treated as a PNG.
  if (length == 0 || !commandAllowed || bytes[0] == 0x89) {
    PNGStream stream{};
    stream.data = bytes;
    stream.size = length;
    return length && PNGDecode(&stream, &out->pixels, &out->width, &out->height, Allocate, free);
  }
  VectorDocumentSource documents[3];
  for (uint32_t i = 0; i < 3; i++) {
    const uint8_t *data = nullptr;
    uint64_t size = 0;
    // A document that is not found is passed as an empty text of length 0, so the renderer still
    // gets three entries with non-null pointers.
    if (!FactoryFileFind(kVectorDocumentPaths[i], &data, &size)) data = nullptr, size = 0;
    documents[i] = {kVectorDocumentPaths[i], data ? reinterpret_cast<const char *>(data) : "", (size_t)size};
  }
  VectorCommandRender(reinterpret_cast<const char *>(bytes), (size_t)length, documents, 3, out);
  return true;
}

// Leaves the bitmap untouched when there is nothing to do, a side would pass the limit or memory
// runs out. From 200 to 150, a width of 400 becomes 150 * 400 / 200 = 300.
void ImageRescale(Bitmap *bitmap, int32_t from, int32_t to) {
  if (from == to || from <= 0 || to <= 0 || !bitmap->pixels) return;
  uint64_t width = (uint64_t)to * bitmap->width / (uint64_t)from;
  uint64_t height = (uint64_t)to * bitmap->height / (uint64_t)from;
  if (width > kMaximumRescaledSide || height > kMaximumRescaledSide) return;
  // One byte is requested for an empty result, because malloc(0) may return null and would look
  // like a failure.
  uint32_t *pixels = static_cast<uint32_t *>(malloc(width && height ? width * height * 4 : 1));
  if (!pixels) return;
  float step = (float)from / (float)to;
  for (uint64_t i = 0; i < height; i++) {
    float y = (float)i * step;
    uint32_t y0 = (uint32_t)y;
    // Adding 0.99 instead of 1 makes both rows the same when y is whole. With a step of 1.333,
    // target row 1 lies at 1.333 and blends source rows 1 and 2 in the ratio 2 to 1. The clamps
    // below keep the last rows inside the source.
    uint32_t y1 = (uint32_t)(y + 0.99f);
    if (y1 > bitmap->height - 1) y1 = bitmap->height - 1;
    if (y0 > bitmap->height - 1) y0 = bitmap->height - 1;
    float fy = y - std::floor(y);
    for (uint64_t j = 0; j < width; j++) {
      float x = (float)j * step;
      uint32_t x0 = (uint32_t)x;
      uint32_t x1 = (uint32_t)(x + 0.99f);
      if (x1 > bitmap->width - 1) x1 = bitmap->width - 1;
      if (x0 > bitmap->width - 1) x0 = bitmap->width - 1;
      float fx = x - std::floor(x);
      uint32_t a = bitmap->pixels[y0 * bitmap->width + x0], b = bitmap->pixels[y0 * bitmap->width + x1];
      uint32_t c = bitmap->pixels[y1 * bitmap->width + x0], d = bitmap->pixels[y1 * bitmap->width + x1];
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        float ta = (float)(a >> shift & 0xFF) / 255.0f, tb = (float)(b >> shift & 0xFF) / 255.0f;
        float tc = (float)(c >> shift & 0xFF) / 255.0f, td = (float)(d >> shift & 0xFF) / 255.0f;
        float mixed = ((1 - fx) * ta + fx * tb) * (1 - fy) + ((1 - fx) * tc + fx * td) * fy;
        uint32_t channel = (uint32_t)(mixed * 255.0f);
        result |= (channel > 255 ? 255 : channel) << shift;
      }
      pixels[i * width + j] = result;
    }
  }
  // The source is read until the last target pixel is written, so it can be released only now.
  free(bitmap->pixels);
  bitmap->pixels = pixels;
  bitmap->width = (uint32_t)width;
  bitmap->height = (uint32_t)height;
}

bool SkinImageLoad(SkinBitmapEntry *out, SkinImage *image) {
  *out = SkinBitmapEntry{nullptr, 0, 0, uiState.scale};
  // The index comes from the pointer's position, so image must be an element of skinImages, as
  // SkinImageGet returns.
  const SkinImageRow *row = SkinImageChooseRow((uint32_t)(image - skinImages), uiState.scale);
  if (!row) return false;
  const SkinImageTable &table = Table();
  const uint8_t *bytes = row->end > row->start ? table.bytes(row->start) : nullptr;
  uint64_t length = bytes ? row->end - row->start : 0;
  Bitmap bitmap{};
  bool custom = uiState.skin == SKIN_CUSTOM && LoadCustom(&bitmap, image, *row, bytes);
  // The built-in bytes are decoded whenever the custom file was not used, which makes them the
  // fallback for a missing or rejected file.
  if (!custom && !SkinImageDecode(&bitmap, bytes, length, true)) bitmap = Bitmap{};
#if defined(__APPLE__)
  // Swaps bytes 0 and 2 of each pixel and keeps alpha and green: 0xFF112233 becomes 0xFF332211.
  for (uint64_t i = 0; bitmap.pixels && i < (uint64_t)bitmap.width * bitmap.height; i++) {
    uint32_t p = bitmap.pixels[i];
    bitmap.pixels[i] = (p & 0xFF00FF00) | (p & 0xFF) << 16 | (p >> 16 & 0xFF);
  }
#endif
  // Has to come before RememberPixels: rescaling may free the old pixels and allocate new ones,
  // and the list would then hold a freed pointer.
  ImageRescale(&bitmap, row->resolution, uiState.scale);
  if (bitmap.pixels && !RememberPixels(bitmap.pixels)) {
    free(bitmap.pixels);
    bitmap = Bitmap{};
  }
  if (image->grey && bitmap.pixels) MakeGrey(&bitmap);
  *out = SkinBitmapEntry{bitmap.pixels, bitmap.width, bitmap.height, uiState.scale};
  // Empty entries are cached too, so bytes that do not decode are not tried again at every draw.
  CacheAppend(image, *out);
  return true;
}

// The pixels stay owned by the cache: callers must not free them, nor keep them past the next
// reset.
Bitmap UIImageGetForScale(SkinImage *image) {
  for (uint64_t i = 0; i < image->cache.count; i++) {
    const SkinBitmapEntry &entry = image->cache.items[i];
    if (entry.scale == uiState.scale) return Bitmap{entry.pixels, entry.width, entry.height};
  }
  SkinBitmapEntry entry;
  if (!SkinImageLoad(&entry, image)) return Bitmap{};
  return Bitmap{entry.pixels, entry.width, entry.height};
}

// tamsine-art-review: sheets for looking at the artwork by eye, drawn from the resource pack the
// program links, through the skin loader the editor uses:
//   strips/STEM.png      every tenth frame of each dial and slider strip, at 100 % and 200 %
//   pictures.png         every named picture at every resolution it is stored in
//   pages/PAGE_SKIN_S.png  each page at 100, 150 and 200 % in the classic, gray and high-contrast
//                        skins, with the pictures the controls draw placed where the editor draws
//                        them (at rest: dials at their middle frame, switches off, the first
//                        waveform and the first page lit; in high contrast, black with the group
//                        frames and labels the high-contrast widgets draw) and every element's
//                        rectangle outlined (the boxes the editor fills itself in magenta)
// These are for review, not tests. Usage: tamsine-art-review OUT_DIR
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/platform.h"
#include "resources/pack_locations.h"
#include "tools/art/art_image.h"
#include "tools/art/art_layout.h"
#include "tools/art/art_pages.h"
#include "tools/art/art_strips.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

constexpr uint32_t kSheet = 0xFF202020, kCaption = 0xFFC8C8C8;

ArtImage FromBitmap(const Bitmap &bitmap) {
  ArtImage image = ArtImageMake(bitmap.width, bitmap.height);
  if (bitmap.pixels) memcpy(image.pixels.data(), bitmap.pixels, image.pixels.size() * 4);
  return image;
}

// The picture of a table row, decoded or rendered as the skin loader does.
ArtImage RowImage(const SkinImageRow &row) {
  Bitmap bitmap{};
  SkinImageDecode(&bitmap, ResPack(row.start), row.end - row.start, true);
  ArtImage image = FromBitmap(bitmap);
  free(bitmap.pixels);
  return image;
}

const SkinImageRow *FindRow(uint32_t image, int32_t resolution) {
  for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
    const SkinImageRow &row = skinImagePackRows[i];
    if (row.image == image && row.resolution == resolution && (row.skin == 1 || row.skin == -1)) return &row;
  }
  return nullptr;
}

std::string Name(uint32_t index) {
  std::string name;
  for (const WideChar *c = SkinImageGet(index)->name; *c; c++) name += (char)*c;
  return name;
}

void StripSheets(const std::string &out) {
  for (uint32_t s = 0; s < 10; s++) {
    const ArtStrip &strip = kArtStrips[s];
    uint32_t first = SKIN_DialNormalBiMainLayer + 81 * (s < 8 ? s : 8) + (s == 9 ? 101 : 0);
    int32_t shown = (strip.frameCount + 9) / 10;
    ArtImage sheet = ArtImageMake((uint32_t)(shown * (strip.width * 2 + 12) + 12), (uint32_t)(strip.height * 3 + 60), kSheet);
    ArtDrawText(&sheet, 100, strip.stem, 6, 2, 400, 14, 1, 1, kCaption);
    for (int32_t k = 0; k < shown; k++) {
      for (int32_t resolution : {100, 200}) {
        const SkinImageRow *row = FindRow(first + (uint32_t)(10 * k), resolution);
        if (!row) continue;
        ArtImage frame = RowImage(*row);
        int32_t x = 6 + k * (strip.width * 2 + 12), y = resolution == 100 ? 20 : strip.height + 30;
        ArtImageOver(&sheet, frame.pixels.data(), frame.width, frame.height, x, y);
        if (resolution == 100) {
          ArtDrawText(&sheet, 100, std::to_string(strip.firstFrame + 10 * k).c_str(), x, strip.height + 20, strip.width, 10, 0, 0, kCaption);
        }
      }
    }
    ArtImageWritePNG(sheet, out + "/strips/" + strip.stem + ".png");
  }
}

void PictureSheet(const std::string &out) {
  // A flowing sheet of the single pictures except the two pages.
  const uint32_t width = 2000;
  ArtImage sheet = ArtImageMake(width, 8000, kSheet);
  int32_t x = 10, y = 10, rowHeight = 0;
  for (uint32_t index = SKIN_AboutPage; index < SKIN_DialNormalBiMainLayer; index++) {
    if (index == SKIN_PageMain || index == SKIN_PageEffects) continue;
    for (int32_t resolution : {100, 200, 300}) {
      const SkinImageRow *row = FindRow(index, resolution);
      if (!row) continue;
      ArtImage picture = RowImage(*row);
      int32_t w = (int32_t)std::max<uint32_t>(picture.width, 90), h = (int32_t)picture.height + 16;
      if (x + w > (int32_t)width - 10) x = 10, y += rowHeight + 10, rowHeight = 0;
      std::string caption = Name(index) + " " + std::to_string(resolution);
      ArtDrawText(&sheet, 100, caption.c_str(), x, y, w, 12, 1, 0, kCaption);
      ArtImageFillRect(&sheet, x, y + 14, (int32_t)picture.width, (int32_t)picture.height, 0xFF303030);
      ArtImageOver(&sheet, picture.pixels.data(), picture.width, picture.height, x, y + 14);
      x += w + 12;
      rowHeight = std::max(rowHeight, h);
    }
  }
  ArtImageWritePNG(ArtImageCrop(sheet, 0, 0, (int32_t)width, y + rowHeight + 10), out + "/pictures.png");
}

// Draws a picture where the editor's code puts it (units, at the current scale).
void Place(Bitmap *canvas, uint32_t image, int32_t x, int32_t y) { UIDrawImage(canvas, SkinImageGet(image), x, y, true); }

void PlaceControls(Bitmap *canvas, const ArtLayout &layout, int32_t page) {
  for (const ArtElement *e : ArtLayoutPage(layout, "default", page)) {
    const std::string &k = e->kind;
    bool bipolar = e->Has("bipolar");
    if (k == "dial" && !e->Has("tiny")) {
      bool small = e->Has("small");
      uint32_t main = small ? (bipolar ? SKIN_DialSmallBiMainLayer : SKIN_DialSmallUniMainLayer)
                            : (bipolar ? SKIN_DialNormalBiMainLayer : SKIN_DialNormalUniMainLayer);
      uint32_t mod = main + 81;
      Place(canvas, mod + 52, e->x, e->y + (small ? 0 : 1));
      Place(canvas, main + 40, e->x, e->y + (small ? 0 : 1));
      if (e->Has("has_used_indicator")) Place(canvas, SKIN_UnusedIndicator, e->x + (small ? -2 : 0) + 6, e->y + (small ? -2 : 0) + 7);
    } else if (k == "slider") {
      Place(canvas, SKIN_SliderModLayer + 60, e->x - 3, e->y + 1);
      Place(canvas, SKIN_Slider + 40, e->x - 3, e->y + 1);
    } else if (k == "toggle" || k == "radio") {
      Place(canvas, SKIN_CheckboxOff, e->x, e->y);
    } else if (k == "oscillator_waveform" && e->Value("value") == "37800000") {
      UIDrawImageFrame(canvas, SkinImageGet(SKIN_Waveforms), e->x, e->y, 0, e->height, 0, 0);
    } else if (k == "pick_lfo_waveform") {
      UIDrawImageFrame(canvas, SkinImageGet(SKIN_LFOShapes), e->x + 3, e->y + 5, 0, 12, 11, 22);
    } else if (k == "page_switcher") {
      Place(canvas, page == 0 ? SKIN_PageSwitchOnMain : SKIN_PageSwitchOnEffects, e->x - 4, e->y);
    } else if (k == "button_settings") {
      Place(canvas, SKIN_SettingsButton, e->x, e->y);
    } else if (k == "button_bypass_fx") {
      Place(canvas, SKIN_BypassFXOff, e->x, e->y);
    } else if (k == "button_pitch_bend") {
      Place(canvas, SKIN_PitchBendButton, e->x - 4, e->y);
    } else if (k == "button_help") {
      Place(canvas, SKIN_HelpButton, e->x - 2, e->y - 1);
    } else if (k == "info_text") {
      Place(canvas, SKIN_MTSESPBadge, 1104 - 30, 696 - 26);
    }
  }
}

// The labels and group frames as the high-contrast widgets place them.
void HighContrastLabels(Bitmap *canvas, const ArtLayout &layout, int32_t page) {
  for (const ArtElement *e : ArtLayoutPage(layout, "default", page)) {
    if (e->kind == "hc_group") UIDrawBorderScaled(canvas, e->x, e->y, e->width, e->height, 0xFFFFFFFF, 1);
    ArtLabelPlace place;
    if (ArtLabelPlaceOf(*e, &place)) {
      UIDrawString(canvas, e->Label().c_str(), place.x, place.y, place.width, place.height, 0x00FFFFFF, place.alignment,
                   place.style, nullptr);
    }
  }
}

void Outline(ArtImage *image, int32_t scale, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  ArtImageFrameRect(image, x * scale / 100, y * scale / 100, w * scale / 100, h * scale / 100, colour);
}

void PageSheets(const std::string &out, const ArtLayout &layout) {
  const struct {
    int32_t skin;
    const char *name;
  } skins[] = {{SKIN_CLASSIC, "classic"}, {SKIN_GRAY, "gray"}, {SKIN_HIGH_CONTRAST, "high-contrast"}};
  for (const auto &skin : skins) {
    uiState.skin = skin.skin;
    PaletteLoad();
    for (int32_t scale : {100, 150, 200}) {
      uiState.scale = scale;
      for (int32_t page : {0, 1}) {
        ArtImage image;
        if (uiState.highContrast) {
          // The high-contrast editor paints black and its widgets draw frames and their labels.
          image = ArtImageMake(1104 * scale / 100, 696 * scale / 100, 0xFF000000);
          Bitmap canvas = {image.pixels.data(), image.width, image.height};
          HighContrastLabels(&canvas, layout, page);
        } else {
          image = FromBitmap(UIImageGetForScale(SkinImageGet(page == 0 ? SKIN_PageMain : SKIN_PageEffects)));
          Bitmap canvas = {image.pixels.data(), image.width, image.height};
          PlaceControls(&canvas, layout, page);
        }
        for (const ArtElement *e : ArtLayoutPage(layout, "default", page)) {
          uint32_t colour = e->kind == "preview_configuration" ? 0xFFFF40FF : e->kind == "hc_group" ? 0x80FFD040 : e->kind.rfind("hc_", 0) == 0 ? 0x8080FF80 : 0xA040A0FF;
          Outline(&image, scale, e->x, e->y, std::max(e->width, 1), std::max(e->height, 1), colour);
        }
        if (page == 0) {
          for (const ArtBox &box : kArtFixedBoxesMain) Outline(&image, scale, box.x, box.y, box.width, box.height, 0xFFFF40FF);
        }
        Outline(&image, scale, kArtTuningBadge.x, kArtTuningBadge.y, kArtTuningBadge.width, kArtTuningBadge.height, 0xFFFF40FF);
        std::string file = out + "/pages/" + (page == 0 ? "PageMain_" : "PageEffects_") + skin.name + "_" +
                           std::to_string(scale) + ".png";
        ArtImageWritePNG(image, file);
      }
    }
  }
  uiState.skin = SKIN_CLASSIC;
  uiState.scale = 100;
  PaletteLoad();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: tamsine-art-review OUT_DIR\n");
    return 1;
  }
  std::string out = argv[1];
  for (const char *dir : {"", "/strips", "/pages"}) mkdir((out + dir).c_str(), 0775);
  ResPackLoad();
  if (!UIFontSetPack(ResPack(resPackFontOffset), resPackFontSize)) {
    fprintf(stderr, "tamsine-art-review: the pack's font is damaged\n");
    return 1;
  }
  ArtLayout layout = ArtLayoutRead(reinterpret_cast<const char *>(ResPack(resPackDefinitionOffset)), resPackDefinitionSize);
  uiState.skin = SKIN_CLASSIC;
  uiState.scale = 100;
  PaletteLoad();
  StripSheets(out);
  PictureSheet(out);
  PageSheets(out, layout);
  SkinImagesFree();
  return 0;
}

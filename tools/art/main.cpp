// tamsine-art: makes the editor's skin pictures at build time.
//
//   tamsine-art --font FONT.pack --ui DEFINITION.ui --pictures PICTURES.art --out DIR
//   tamsine-art --font FONT.pack --custom PICTURES.art --out DIR
//
// The second form draws the pictures of a custom skin folder: NAME_1x.png and NAME_2x.png of every
// picture described. The first
// form writes every named picture and the page pictures as PNG files at each resolution they are stored
// in, and DIR/images.list, the list of stored versions that tools/pack/build_pack.py turns into the
// image table: four rows (skins 1 and 2 at 100 and 200 %) for most pictures, three rows for every
// skin at 100, 200 and 300 % for the eleven pictures that have a 300 % version, and a render command
// for every frame of the dial and slider strips. The gray skin shares the classic skin's bytes; the
// editor greys the page pictures itself when it loads them.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/art/art_image.h"
#include "tools/art/art_layout.h"
#include "tools/art/art_pages.h"
#include "tools/art/art_pictures.h"
#include "tools/art/art_strips.h"

namespace {

const char *const kThreeResolutions[] = {"HelpButton", "MTSESPBadge", "RootNotes", "SampleCategories",
                                         "SampleImportButton", "SampleImportPopup", "SelectSamplePopup", "SmallStar",
                                         "TutorialExit", "TutorialLeft", "TutorialRight"};
// The pictures drawn from the descriptions (the pages are drawn from the UI definition).
const char *const kDescribed[] = {"BypassFXOff", "BypassFXOn", "CheckboxOff", "CheckboxOn", "DialDisabledNormal",
                                  "DialDisabledSmall", "HelpButton", "LFOShapes", "MTSESPBadge", "PageSwitchOnEffects",
                                  "PageSwitchOnMain", "PitchBendButton", "RootNotes", "SampleCategories",
                                  "SampleImportButton", "SampleImportPopup", "SelectSamplePopup", "SettingsButton",
                                  "SliderDisabled", "SmallStar", "TutorialExit", "TutorialLeft", "TutorialRight",
                                  "UnusedIndicator", "UsedIndicator", "Waveforms"};

int Fail(const std::string &message) {
  fprintf(stderr, "tamsine-art: %s\n", message.c_str());
  return 1;
}

bool HasThreeResolutions(const std::string &name) {
  for (const char *three : kThreeResolutions) {
    if (name == three) return true;
  }
  return false;
}

bool ReadText(const char *path, std::string *text) {
  FILE *file = fopen(path, "rb");
  if (!file) return false;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
  fclose(file);
  return true;
}

struct Listing {
  std::string text;
  void Picture(const std::string &name, int32_t width, int32_t height) {
    text += "picture " + name + " " + std::to_string(width) + " " + std::to_string(height) + "\n";
  }
  void Row(const std::string &name, int32_t skin, int32_t resolution, const std::string &source) {
    int32_t minimum = resolution == 100 ? 1 : resolution - 99;
    text += "row " + name + " " + std::to_string(skin) + " " + std::to_string(resolution) + " " +
            std::to_string(minimum) + " " + source + "\n";
  }
};

// Writes the PNG versions of a picture and lists its rows.
bool Store(Listing *listing, const std::string &out, const std::string &name, int32_t width, int32_t height,
           ArtImage (*render)(const void *, int32_t), const void *context) {
  listing->Picture(name, width, height);
  bool three = HasThreeResolutions(name);
  for (int32_t resolution : {100, 200, 300}) {
    if (resolution == 300 && !three) continue;
    ArtImage image = render(context, resolution);
    std::string file = name + "_" + std::to_string(resolution) + ".png";
    if (!ArtImageWritePNG(image, out + "/" + file)) return false;
    for (int32_t skin : three ? std::vector<int32_t>{-1} : std::vector<int32_t>{1, 2}) {
      listing->Row(name, skin, resolution, "file " + file);
    }
  }
  return true;
}

struct PageContext {
  const ArtLayout *layout;
  int32_t page;  // -1: the about page
};

ArtImage RenderPage(const void *context, int32_t scale) {
  const PageContext *page = static_cast<const PageContext *>(context);
  return page->page < 0 ? ArtAboutRender(*page->layout, scale) : ArtPageRender(*page->layout, page->page, scale);
}

ArtImage RenderPicture(const void *context, int32_t scale) {
  ArtImage image;
  std::string error;
  ArtPictureRender(*static_cast<const ArtPicture *>(context), scale, &image, &error);
  return image;
}

// The custom skin form.
int CustomSkin(const char *picturesPath, const std::string &out) {
  std::string text, error;
  std::vector<ArtPicture> pictures;
  if (!ReadText(picturesPath, &text)) return Fail(std::string("cannot read ") + picturesPath);
  if (!ArtPicturesRead(text, &pictures, &error)) return Fail(std::string(picturesPath) + ": " + error);
  for (const ArtPicture &picture : pictures) {
    for (int32_t resolution : {100, 200}) {
      std::string file = out + "/" + picture.name + (resolution == 100 ? "_1x.png" : "_2x.png");
      if (!ArtImageWritePNG(RenderPicture(&picture, resolution), file)) return Fail("cannot write " + file);
    }
  }
  if (artShapesRefused) return Fail(std::to_string(artShapesRefused) + " shapes were refused by the renderer");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  const char *font = nullptr, *ui = nullptr, *picturesPath = nullptr, *out = nullptr, *custom = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--font") == 0) font = argv[i + 1];
    else if (strcmp(argv[i], "--custom") == 0) custom = argv[i + 1];
    else if (strcmp(argv[i], "--ui") == 0) ui = argv[i + 1];
    else if (strcmp(argv[i], "--pictures") == 0) picturesPath = argv[i + 1];
    else if (strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    else return Fail(std::string("unknown option ") + argv[i]);
  }
  if (font && custom && out) {
    if (!ArtFontLoad(font)) return Fail(std::string("cannot use the font pack ") + font);
    return CustomSkin(custom, out);
  }
  if (!font || !ui || !picturesPath || !out) {
    return Fail("usage: tamsine-art --font FONT.pack (--ui DEFINITION.ui --pictures PICTURES.art | --custom PICTURES.art) --out DIR");
  }
  if (!ArtFontLoad(font)) return Fail(std::string("cannot use the font pack ") + font);
  ArtLayout layout;
  std::string definition, picturesText, error;
  if (!ArtLayoutReadFile(ui, &layout, &definition)) return Fail(std::string("cannot read ") + ui);
  if (!layout.diagnostics.empty()) return Fail(std::string(ui) + ": " + layout.diagnostics);
  std::vector<ArtPicture> pictures;
  if (!ReadText(picturesPath, &picturesText)) return Fail(std::string("cannot read ") + picturesPath);
  if (!ArtPicturesRead(picturesText, &pictures, &error)) return Fail(std::string(picturesPath) + ": " + error);

  std::set<std::string> wanted(std::begin(kDescribed), std::end(kDescribed)), seen;
  for (const ArtPicture &picture : pictures) {
    if (!wanted.count(picture.name)) return Fail(std::string(picturesPath) + ": no picture is called " + picture.name);
    if (!seen.insert(picture.name).second) return Fail(std::string(picturesPath) + ": " + picture.name + " twice");
  }
  for (const std::string &name : wanted) {
    if (!seen.count(name)) return Fail(std::string(picturesPath) + ": " + name + " is missing");
  }

  Listing listing;
  listing.text = "# Generated by tamsine-art: the stored versions of every picture (read by build_pack.py).\n";
  std::string dir = out;
  PageContext pages[] = {{&layout, 0}, {&layout, 1}, {&layout, -1}};
  const char *pageNames[] = {"PageMain", "PageEffects", "AboutPage"};
  for (int i = 0; i < 3; i++) {
    int32_t width = i < 2 ? kArtPageWidth : kArtAboutWidth, height = i < 2 ? kArtPageHeight : kArtAboutHeight;
    if (!Store(&listing, dir, pageNames[i], width, height, RenderPage, &pages[i])) return Fail("cannot write into " + dir);
  }
  for (const ArtPicture &picture : pictures) {
    if (!Store(&listing, dir, picture.name, picture.width, picture.height, RenderPicture, &picture)) {
      return Fail("cannot write into " + dir);
    }
  }
  for (const ArtStrip &strip : kArtStrips) {
    for (int32_t frame = 0; frame < strip.frameCount; frame++) {
      std::string name = std::string(strip.stem) + "/" + std::to_string(strip.firstFrame + frame);
      listing.Picture(name, strip.width, strip.height);
      for (int32_t resolution : {100, 200}) {
        std::string command = "vector " + ArtStripCommand(strip, frame, resolution);
        for (int32_t skin : {1, 2}) listing.Row(name, skin, resolution, command);
      }
    }
  }
  if (artShapesRefused) return Fail(std::to_string(artShapesRefused) + " shapes were refused by the renderer");
  FILE *file = fopen((dir + "/images.list").c_str(), "wb");
  if (!file) return Fail("cannot write " + dir + "/images.list");
  bool written = fwrite(listing.text.data(), 1, listing.text.size(), file) == listing.text.size();
  if (fclose(file) != 0 || !written) return Fail("cannot write " + dir + "/images.list");
  return 0;
}

// The editor's layout and artwork as the resource pack holds them: the UI definition reads cleanly and
// names real parameters, its elements neither overlap nor cover the boxes the editor paints itself,
// stay inside the window and have room for their labels; every stored picture decodes or renders at
// the size the table declares, and neighbouring frames of every film strip differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/parameters.h"
#include "host/platform.h"
#include "resources/pack_locations.h"
#include "tools/art/art_image.h"
#include "tools/art/art_layout.h"
#include "tools/art/art_pages.h"
#include "ui/skin.h"
#include "ui/text.h"

namespace {

const ArtLayout &Layout() {
  // Read on the first call and kept for the whole run, so the tests share one layout and must not
  // change it.
  static ArtLayout layout =
      ArtLayoutRead(reinterpret_cast<const char *>(ResPack(resPackDefinitionOffset)), resPackDefinitionSize);
  return layout;
}

// Edges that merely touch do not count: a box at x 0 of width 10 and one starting at x 10 fail the
// strict comparison 10 < 10 and are apart.
bool Intersect(const ArtElement &a, const ArtElement &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Shared edges are allowed here, so a box also contains another of exactly its own size and place.
bool Contains(const ArtElement &outer, const ArtElement &inner) {
  return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Names an element in failure messages by its label, or by its parameter when it has no label.
std::string Describe(const ArtElement &e) {
  return e.kind + " '" + (e.Label().empty() ? e.Value("param") : e.Label()) + "' at " + std::to_string(e.x) + "," +
         std::to_string(e.y);
}

int32_t ParameterIndex(const std::string &name) {
  for (int32_t i = 0; i < PARAMETER_COUNT; i++) {
    if (name == parameterTable[i].name) return i;
  }
  // No parameter has this name. Callers test for an index of at least 0, since 0 is a valid one.
  return -1;
}

TEST(UIDefinition, ParsesWithoutDiagnosticsAndNamesRealParameters) {
  const ArtLayout &layout = Layout();
  EXPECT_EQ(layout.diagnostics, "");
  std::set<std::string> sections;
  for (const ArtElement &e : layout.elements) {
    sections.insert(e.section);
    // Both keys are optional: an element without one gives an empty value and is skipped, but a
    // name that is given has to be in the parameter table.
    for (const char *key : {"param", "match_p"}) {
      if (!e.Value(key).empty()) {
        EXPECT_GE(ParameterIndex(e.Value(key)), 0) << Describe(e);
      }
    }
  }
  // The sets must be equal, so a misspelt section name fails just as a lost section does.
  EXPECT_EQ(sections, (std::set<std::string>{"default", "about"}));
}

TEST(UIDefinition, EveryParameterAUserChangesHasAnElement) {
  // Chosen from menus (pitch-bend range) or holding nothing (the unused slots), as the file's
  // comments say.
  const std::set<std::string> leftOff = {"Pitch Bend Up Range", "Pitch Bend Down Range", "Unused", "Unused1", "Unused2",
                                         "Unused3"};
  std::set<std::string> bound;
  for (const ArtElement &e : Layout().elements) bound.insert(e.Value("param"));
  for (int32_t i = 0; i < PARAMETER_COUNT; i++) {
    std::string name = parameterTable[i].name;
    // Comparing two truths with "not equal" demands exactly one of them: a parameter is either
    // bound to an element or listed in leftOff. Giving a listed parameter an element therefore
    // fails too, until its name is taken off the list.
    EXPECT_NE(bound.count(name) > 0, leftOff.count(name) > 0) << name;
  }
}

TEST(UIDefinition, RadioValuesAreOptionsOfTheirParameter) {
  // Each radio and waveform button writes a value that its parameter's display shows as an option.
  std::map<std::string, std::set<std::string>> values;
  for (const ArtElement &e : Layout().elements) {
    if (e.kind != "radio" && e.kind != "oscillator_waveform") continue;
    // The insertion reports false when the value is already in the parameter's set, which means
    // two buttons of one parameter would do the same.
    EXPECT_TRUE(values[e.Value("param")].insert(e.Value("value")).second) << "two buttons write " << Describe(e);
  }
  const std::map<std::string, size_t> counts = {
      {"Oscillator 1 Waveform", 6}, {"Oscillator 2 Waveform", 6}, {"Oscillator 3 Waveform", 6}, {"Filter Mode", 3},
      {"Master Octave", 5},         {"Arp Mode", 4},              {"Arp Range", 4},             {"Delay Ping-Pong Ratio", 3}};
  // The values were just shown to be distinct, so the size of the set is the number of buttons. A
  // parameter without buttons gets an empty set here and fails with 0.
  for (const auto &[name, count] : counts) EXPECT_EQ(values[name].size(), count) << name;
}

TEST(UIDefinition, ElementsOfAPageDoNotOverlapUnlessOneGroupsTheOther) {
  for (int32_t page : {0, 1}) {
    std::vector<const ArtElement *> elements = ArtLayoutPage(Layout(), "default", page);
    for (size_t i = 0; i < elements.size(); i++) {
      // Starting after i takes each pair once and never compares an element with itself, which
      // would always overlap.
      for (size_t j = i + 1; j < elements.size(); j++) {
        const ArtElement &a = *elements[i], &b = *elements[j];
        if (!Intersect(a, b)) continue;
        // A group excuses an overlap only when the other element lies wholly within it. One that
        // sticks out over the group's edge is still reported.
        bool grouped = (a.kind == "hc_group" && Contains(a, b)) || (b.kind == "hc_group" && Contains(b, a));
        // The resize corner draws nothing and lies under the tuning badge's corner.
        bool corner = (a.kind == "resize_pad" && b.kind == "info_text") || (b.kind == "resize_pad" && a.kind == "info_text");
        EXPECT_TRUE(grouped || corner) << "page " << page << ": " << Describe(a) << " overlaps " << Describe(b);
      }
    }
  }
}

TEST(UIDefinition, NothingCoversTheBoxesTheEditorPaints) {
  // Checks one painted box against the elements of a page and against their labels, which can lie
  // outside the elements' own rectangles. The box is copied into a bare element so that Intersect
  // can take it.
  auto check = [](int32_t page, const ArtBox &box) {
    ArtElement area;
    area.x = box.x, area.y = box.y, area.width = box.width, area.height = box.height;
    for (const ArtElement *e : ArtLayoutPage(Layout(), "default", page)) {
      // Groups frame the boxes; the badge's own element and the resize corner draw nothing.
      if (e->kind == "hc_group" || e->kind == "info_text" || e->kind == "resize_pad") continue;
      // A preview area is itself one of the boxes checked below, and it would otherwise be
      // reported as covering itself. It is recognised by its top left corner.
      if (e->kind == "preview_configuration" && e->x == box.x && e->y == box.y) continue;
      EXPECT_FALSE(Intersect(*e, area)) << Describe(*e) << " covers the box at " << box.x << "," << box.y;
      ArtLabelPlace place;
      if (ArtLabelPlaceOf(*e, &place)) {
        ArtElement label;
        // A label of height 0 would slip through at the box's top edge: with both at y 100,
        // Intersect asks 100 < 100 + 0, which is false. A height of 1 makes it 100 < 101.
        label.x = place.x, label.y = place.y, label.width = place.width, label.height = std::max(place.height, 1);
        EXPECT_FALSE(Intersect(label, area)) << "the label of " << Describe(*e) << " covers the box at " << box.x;
      }
    }
  };
  // The fixed boxes are checked on page 0 alone, while the tuning badge is checked on both pages.
  for (const ArtBox &box : kArtFixedBoxesMain) check(0, box);
  for (int32_t page : {0, 1}) check(page, kArtTuningBadge);
  int32_t previews = 0;
  for (const ArtElement &e : Layout().elements) {
    if (e.kind != "preview_configuration") continue;
    previews++;
    ASSERT_NE(e.page, 255) << "a preview area belongs to one page";
    check(e.page, {e.x, e.y, e.width, e.height});
  }
  // Without a single preview area the loop above would pass having checked nothing.
  EXPECT_GT(previews, 0);
}

TEST(UIDefinition, ElementsAndLabelsLieInsideTheWindow) {
  for (const ArtElement &e : Layout().elements) {
    if (e.kind == "button_close_popup") continue;  // spans the whole window on purpose
    EXPECT_TRUE(e.x >= 0 && e.y >= 0 && e.x + e.width <= kArtPageWidth && e.y + e.height <= kArtPageHeight)
        << Describe(e);
    EXPECT_GT(e.width, 0) << Describe(e);
    EXPECT_GT(e.height, 0) << Describe(e);
    ArtLabelPlace place;
    if (ArtLabelPlaceOf(e, &place)) {
      // A label may start no lower than 6 units above the bottom of the page. Its rectangle as a
      // whole is not held to the window here.
      EXPECT_LE(place.y + 6, kArtPageHeight) << Describe(e);
    }
  }
}

TEST(UIDefinition, EveryLabelFitsItsRoom) {
  // Loads the pack's font before any label is measured, so the widths below are those of the font
  // in the pack.
  ASSERT_TRUE(UIFontSetPack(ResPack(resPackFontOffset), resPackFontSize));
  int32_t labels = 0;
  for (const ArtElement &e : Layout().elements) {
    EXPECT_LE(e.Value("check_hint").size(), 199u) << "a longer hint is not shown: " << Describe(e);
    ArtLabelPlace place;
    if (!ArtLabelPlaceOf(e, &place)) continue;
    labels++;
    // The text is measured in the style its place asks for, so changing a label's style can make
    // it too wide without any change to its words.
    EXPECT_LE(ArtMeasureText(e.Label().c_str(), place.style), place.width) << Describe(e);
  }
  // Guards against a layout whose labels are no longer found, for which the loop would pass
  // without measuring any.
  EXPECT_GT(labels, 100);
}

// Every distinct stored version, decoded or rendered once for the tests below.
struct Decoded {
  uint32_t width = 0, height = 0;
  // One 32-bit value per pixel, row after row, with alpha in the top byte. It stays empty when
  // decoding gives no pixels, and the test for blank rows then reports the picture.
  std::vector<uint32_t> pixels;
};

const std::map<std::pair<uint64_t, uint64_t>, Decoded> &DecodedRows() {
  // Filled on the first call and left alone afterwards. Map entries do not move, so tests can keep
  // references and pointers to them.
  static std::map<std::pair<uint64_t, uint64_t>, Decoded> decoded;
  if (decoded.empty()) {
    for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
      const SkinImageRow &row = skinImagePackRows[i];
      // The key is the byte range within the pack, not the picture or skin, so rows that share
      // their bytes are decoded once.
      auto key = std::make_pair(row.start, row.end);
      if (decoded.count(key)) continue;
      Bitmap bitmap{};
      SkinImageDecode(&bitmap, ResPack(row.start), row.end - row.start, true);
      Decoded &d = decoded[key];
      d.width = bitmap.width, d.height = bitmap.height;
      if (bitmap.pixels) d.pixels.assign(bitmap.pixels, bitmap.pixels + (size_t)bitmap.width * bitmap.height);
      // The pixels were copied above and the decoder's buffer is released for each picture.
      // Freeing null is harmless when there was none.
      free(bitmap.pixels);
    }
  }
  return decoded;
}

TEST(ImageTable, RowsServeEverySkinAndScale) {
  // The pictures stored once for all skins, under skin -1, at three resolutions. The others are
  // stored for skins 1 and 2 at two resolutions each.
  const std::set<uint32_t> three = {SKIN_HelpButton,        SKIN_MTSESPBadge,       SKIN_RootNotes,
                                    SKIN_SampleCategories,  SKIN_SampleImportButton, SKIN_SampleImportPopup,
                                    SKIN_SelectSamplePopup, SKIN_SmallStar,          SKIN_TutorialExit,
                                    SKIN_TutorialLeft,      SKIN_TutorialRight};
  // The total follows from the sets below: 11 pictures with 3 rows make 33, the other 868 with 4
  // rows make 3472, together 3505. Since the sets drop duplicates, this count is what would reveal
  // a repeated row, so a new picture changes both this number and the 879 below.
  ASSERT_EQ(skinImagePackRowCount, 3505u);
  std::map<uint32_t, std::set<std::tuple<int32_t, int32_t, int32_t>>> rows;  // skin, resolution, minimum
  std::map<std::pair<uint32_t, int32_t>, std::pair<uint64_t, uint64_t>> classicBytes;
  for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
    const SkinImageRow &row = skinImagePackRows[i];
    rows[row.image].insert({row.skin, row.resolution, row.minimumScale});
    if (row.skin == 1) classicBytes[{row.image, row.resolution}] = {row.start, row.end};
  }
  // Rows of skin 2 must point at the very bytes of skin 1 for the same picture and resolution.
  // This takes a second pass so that the order of the rows does not matter. If skin 1 has no such
  // row, the lookup gives the range 0 to 0 and the comparison fails.
  for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
    const SkinImageRow &row = skinImagePackRows[i];
    if (row.skin != 2) continue;
    auto classic = classicBytes[std::make_pair(row.image, row.resolution)];
    EXPECT_EQ(classic, std::make_pair(row.start, row.end)) << row.image;
  }
  ASSERT_EQ(rows.size(), 879u);
  for (const auto &[image, versions] : rows) {
    // Each entry is skin, resolution and minimum scale. A version's minimum is one above the
    // resolution before it: 100 starts at 1, 200 at 101 and 300 at 201.
    auto expected = three.count(image)
                        ? std::set<std::tuple<int32_t, int32_t, int32_t>>{{-1, 100, 1}, {-1, 200, 101}, {-1, 300, 201}}
                        : std::set<std::tuple<int32_t, int32_t, int32_t>>{{1, 100, 1}, {1, 200, 101}, {2, 100, 1}, {2, 200, 101}};
    EXPECT_EQ(versions, expected) << image;
  }
}

TEST(ImageTable, EveryRowDecodesAtItsDeclaredSize) {
  std::map<uint32_t, std::pair<int32_t, int32_t>> sizes;
  for (uint32_t i = 0; i < skinImagePackSizeCount; i++) {
    sizes[skinImagePackSizes[i].image] = {skinImagePackSizes[i].width, skinImagePackSizes[i].height};
  }
  ASSERT_EQ(sizes.size(), 879u);
  EXPECT_EQ(sizes[SKIN_PageMain], std::make_pair(1104, 696));
  EXPECT_EQ(sizes[SKIN_PageEffects], std::make_pair(1104, 696));
  EXPECT_EQ(sizes[SKIN_SelectSamplePopup], std::make_pair(296, 543));
  EXPECT_EQ(sizes[SKIN_SampleImportPopup], std::make_pair(296, 244));
  EXPECT_LE(sizes[SKIN_MTSESPBadge].first, 30);
  EXPECT_LE(sizes[SKIN_MTSESPBadge].second, 26);
  // Eight LFO shapes of 12 units below row 22.
  EXPECT_EQ(sizes[SKIN_LFOShapes].second, 22 + 8 * 12);
  const auto &decoded = DecodedRows();
  for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
    const SkinImageRow &row = skinImagePackRows[i];
    // The decoded map was built from this same table, so the range is always found.
    const Decoded &d = decoded.at({row.start, row.end});
    // Declared sizes are at 100 %: the 296 by 543 sample popup is expected as 888 by 1629 at
    // resolution 300.
    int64_t width = (int64_t)sizes[row.image].first * row.resolution / 100;
    int64_t height = (int64_t)sizes[row.image].second * row.resolution / 100;
    // Rendered frames may be a pixel smaller than the size scaled (the renderer truncates).
    EXPECT_LE(std::abs((int64_t)d.width - width), 1) << "row " << i << " of picture " << row.image;
    EXPECT_LE(std::abs((int64_t)d.height - height), 1) << "row " << i << " of picture " << row.image;
    bool drawn = false;
    // A single pixel with non-zero alpha is enough. A picture that is transparent throughout, or
    // has no pixels, counts as blank.
    for (uint32_t p : d.pixels) drawn = drawn || (p >> 24) != 0;
    EXPECT_TRUE(drawn) << "row " << i << " of picture " << row.image << " is blank";
  }
}

TEST(ImageTable, PagesLeaveTheBoxesTheEditorPaintsFree) {
  // Inside each box every row of the page picture is one colour: the panels' gradients run
  // vertically, so anything drawn there would break a row.
  std::vector<std::pair<uint32_t, ArtBox>> boxes;
  for (const ArtBox &box : kArtFixedBoxesMain) boxes.push_back({SKIN_PageMain, box});
  for (uint32_t page : {SKIN_PageMain, SKIN_PageEffects}) boxes.push_back({page, kArtTuningBadge});
  for (const ArtElement &e : Layout().elements) {
    if (e.kind == "preview_configuration") boxes.push_back({e.page ? SKIN_PageEffects : SKIN_PageMain, {e.x, e.y, e.width, e.height}});
  }
  for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
    const SkinImageRow &row = skinImagePackRows[i];
    if (row.skin != SKIN_CLASSIC || (row.image != SKIN_PageMain && row.image != SKIN_PageEffects)) continue;
    const Decoded &page = DecodedRows().at({row.start, row.end});
    for (const auto &[image, box] : boxes) {
      if (image != row.image) continue;
      int32_t s = row.resolution;
      bool free = true;
      // Box edges are scaled from page units to pixels, the far edge excluded: at 200 a box at y
      // 10 of height 20 covers rows 20 to 59.
      for (int32_t y = box.y * s / 100; y < (box.y + box.height) * s / 100; y++) {
        const uint32_t *line = page.pixels.data() + (size_t)y * page.width;
        // Each pixel is compared with the first one of its own row inside the box, so the colour
        // may change from row to row but not along one.
        for (int32_t x = box.x * s / 100; x < (box.x + box.width) * s / 100; x++) free = free && line[x] == line[box.x * s / 100];
      }
      EXPECT_TRUE(free) << "picture " << image << " at " << s << " paints into the box at " << box.x << "," << box.y;
    }
  }
}

TEST(ImageTable, NeighbouringFramesOfEveryStripDiffer) {
  const struct {
    // A strip is the number of its first picture and its count of frames. Frame k is picture first
    // + k, so the numbers of a strip have to stay consecutive.
    uint32_t first, count;
  } strips[] = {{SKIN_DialNormalBiMainLayer, 81}, {SKIN_DialNormalBiModLayer, 81},  {SKIN_DialNormalUniMainLayer, 81},
                {SKIN_DialNormalUniModLayer, 81}, {SKIN_DialSmallBiMainLayer, 81},  {SKIN_DialSmallBiModLayer, 81},
                {SKIN_DialSmallUniMainLayer, 81}, {SKIN_DialSmallUniModLayer, 81},  {SKIN_Slider, 101},
                {SKIN_SliderModLayer, 101}};
  std::map<std::pair<uint32_t, int32_t>, const Decoded *> frames;
  for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
    const SkinImageRow &row = skinImagePackRows[i];
    if (row.skin == 1) frames[{row.image, row.resolution}] = &DecodedRows().at({row.start, row.end});
  }
  for (const auto &strip : strips) {
    for (int32_t resolution : {100, 200}) {
      // Stops one short of the count because each step also takes the next frame: 81 frames make
      // 80 pairs.
      for (uint32_t k = 0; k + 1 < strip.count; k++) {
        const Decoded *a = frames[{strip.first + k, resolution}], *b = frames[{strip.first + k + 1, resolution}];
        // A picture missing from the table leaves a null pointer in the map, so this has to stop
        // the test before the pixels are read.
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->pixels, b->pixels) << "frames " << k << " and " << k + 1 << " of strip " << strip.first << " at "
                                        << resolution;
      }
    }
  }
}

}  // namespace

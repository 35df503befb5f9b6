/*
 * Draws the static artwork of the editor's pages and of its about picture from a parsed layout.
 * ArtPageRender paints in layers, from backdrop and top bar through group panels and control faces
 * to labels, since later drawing covers earlier drawing. Face picks the look by an element's kind,
 * and ArtLabelPlaceOf decides where a label goes, or that there is none to draw. Shapes go through
 * ArtShapeDraw and text through ArtDrawText; both take units and a scale in percent, and only the
 * image sizes and the backdrop are worked out in pixels here.
 */
#include "tools/art/art_pages.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/art/art_pictures.h"
#include "tools/art/art_shape.h"

namespace {

// The classic look; colours 0xAARRGGBB.
constexpr uint32_t kBackdropTop = 0xFF2E2C2A, kBackdropBottom = 0xFF1F1E1D;
constexpr uint32_t kBar = 0xFF1A1918, kBarLine = 0xFF3C3A38;
constexpr uint32_t kTitle = 0xFFEFEFEF, kLabel = 0xFFCBCBCB, kLabelDim = 0xFFB4B4B4, kAccent = 0xFFE5A060;

// Kinds listed here get the plain sunken box from Face; the other kinds need a branch of their own
// there or stay without a face.
bool IsField(const std::string &kind) {
  for (const char *field : {"pick_modulation_destination", "pick_modulation_source", "pick_arp_time",
                            "pick_reverb_algorithm", "pick_distortion_algorithm", "pick_lfo_waveform", "pick_sample",
                            "polyphony", "unison_voices", "sequence_pitch", "sequence_style"}) {
    if (kind == field) return true;
  }
  return false;
}

// Overwrites every pixel instead of compositing, which makes the page opaque for all that follows.
void Backdrop(ArtImage *image) {
  for (uint32_t y = 0; y < image->height; y++) {
    uint32_t colour = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
      // Signed, because the bottom colour is darker and the difference negative: halfway down, red
      // goes from 46 towards 31 as 46 + (-15 / 2) = 46 - 7 = 39.
      int32_t top = kBackdropTop >> shift & 0xFF, bottom = kBackdropBottom >> shift & 0xFF;
      colour |= (uint32_t)(top + (bottom - top) * (int32_t)y / (int32_t)image->height) << shift;
    }
    for (uint32_t x = 0; x < image->width; x++) image->pixels[(size_t)y * image->width + x] = colour;
  }
}

ArtShape Rect(float x, float y, float w, float h, float radius, uint32_t top, uint32_t bottom = 0) {
  ArtShape shape;
  shape.x = x, shape.y = y, shape.width = w, shape.height = h, shape.radius = radius;
  shape.fill = top, shape.fillBottom = bottom;
  return shape;
}

// The title band and the rule are translucent and lie over the body, so the body must come first.
// Both are inset by 1 unit to spare the outline; the band covers y + 1 to y + 23 and the rule
// follows directly beneath it.
void Panel(ArtImage *image, int32_t scale, const ArtElement &group) {
  ArtShape panel = Rect((float)group.x, (float)group.y, (float)group.width, (float)group.height, 5, 0xFF393735, 0xFF2E2C2A);
  panel.stroke = 0xFF141312;
  panel.drop = {0x90000000, 0, 2, 4};
  ArtShapeDraw(image, scale, panel);
  ArtShape band = Rect((float)group.x + 1, (float)group.y + 1, (float)group.width - 2, 22, 4, 0x16FFFFFF);
  ArtShapeDraw(image, scale, band);
  ArtShape rule = Rect((float)group.x + 1, (float)group.y + 23, (float)group.width - 2, 1, 0, 0x50000000);
  ArtShapeDraw(image, scale, rule);
}

// A sunken box: the fields of pickers and displays, and the page switcher's track.
void Field(ArtImage *image, int32_t scale, const ArtElement &e, float radius = 3) {
  ArtShape field = Rect((float)e.x, (float)e.y, (float)e.width, (float)e.height, radius, 0xFF171615, 0xFF22201F);
  field.stroke = 0xFF0E0D0D;
  field.inner = {0x90000000, 0, 1, 2};
  ArtShapeDraw(image, scale, field);
}

// A null text leaves the face blank, for callers that draw a symbol on it afterwards.
void Button(ArtImage *image, int32_t scale, float x, float y, float w, float h, const char *text) {
  ArtShape face = Rect(x, y, w, h, 3, 0xFF5C5653, 0xFF48433F);
  face.stroke = 0xFF1E1C1B;
  face.drop = {0x70000000, 0, 1, 2};
  ArtShapeDraw(image, scale, face);
  if (text) ArtDrawText(image, scale, text, (int32_t)x, (int32_t)y, (int32_t)w, (int32_t)h, 0, 0, 0xFFF3F0F0);
}

void Triangle(ArtImage *image, int32_t scale, float cx, float cy, bool up) {
  ArtShape shape;
  shape.type = ART_OUTLINE;
  // The outline is 8 by 6 units, so half of each is taken off to centre it on (cx, cy).
  shape.x = cx - 4, shape.y = cy - 3, shape.width = 8, shape.height = 6;
  shape.outline = up ? "M4 0 L8 6 L0 6 Z" : "M0 0 L8 0 L4 6 Z";
  shape.fill = 0xFFD8D6D4;
  ArtShapeDraw(image, scale, shape);
}

void PatchDisplay(ArtImage *image, int32_t scale, const ArtElement &e) {
  ArtShape display = Rect((float)e.x, (float)e.y, (float)e.width, (float)e.height, 4, 0xFFBCCAB0, 0xFF9EAF92);
  display.stroke = 0xFF0B0D0A;
  display.inner = {0x70000000, 0, 2, 3};
  ArtShapeDraw(image, scale, display);
}

// Both captions get the same dim colour, so the artwork shows neither page as selected. Each is
// centred in half of the track.
void PageSwitcher(ArtImage *image, int32_t scale, const ArtElement &e) {
  Field(image, scale, e, 4);
  ArtDrawText(image, scale, "Main", e.x, e.y, e.width / 2, e.height, 0, 1, 0xFF8C8985);
  ArtDrawText(image, scale, "Effects", e.x + e.width / 2, e.y, e.width / 2, e.height, 0, 1, 0xFF8C8985);
}

void Face(ArtImage *image, int32_t scale, const ArtElement &e) {
  const std::string &kind = e.kind;
  if (IsField(kind)) {
    Field(image, scale, e);
  } else if (kind == "oscillator_waveform") {
    // The unselected look; the Waveforms strip draws the selected button over it.
    ArtShape face = Rect((float)e.x, (float)e.y, (float)e.width, (float)e.height, 3, 0xFF262423, 0xFF1F1D1C);
    face.stroke = 0xFF121110;
    ArtShapeDraw(image, scale, face);
    // The value is written as the hexadecimal bits of a float, not as a decimal number; memcpy
    // reinterprets them without breaking the aliasing rules.
    uint32_t bits = (uint32_t)strtoul(e.Value("value").c_str(), nullptr, 16);
    float value;
    memcpy(&value, &bits, sizeof value);
    // Waveform n is stored as (n + 1) / 65536, and the 0.5 rounds to the nearest. The bits
    // 38400000 are 3 / 65536, giving 3 - 1 + 0.5 = 2.5, cut to waveform 2. An element without a
    // value gives -0.5, which is cut to 0.
    int32_t waveform = (int32_t)(value * 65536.0f - 1.0f + 0.5f);
    // The inset of 5 units at the sides and 6 above and below keeps the curve clear of the
    // button's outline.
    ArtDrawLine(image, scale, ArtWaveformPoints(waveform, (float)e.x + 5, (float)e.y + 6, (float)e.width - 10, (float)e.height - 12),
                1.2f, 0xFF8C8985);
  } else if (kind == "button_copy") {
    Button(image, scale, (float)e.x, (float)e.y, (float)e.width, (float)e.height, "Copy");
  } else if (kind == "button_previous_patch" || kind == "button_next_patch") {
    // The triangle is drawn over the face, so it has to come second; "previous" points up and
    // "next" down.
    Button(image, scale, (float)e.x, (float)e.y, (float)e.width, (float)e.height, nullptr);
    Triangle(image, scale, (float)e.x + (float)e.width / 2, (float)e.y + (float)e.height / 2, kind == "button_previous_patch");
  } else if (kind == "button_previous_sample" || kind == "button_next_sample") {
    Button(image, scale, (float)e.x, (float)e.y, (float)e.width, (float)e.height, kind == "button_previous_sample" ? "<" : ">");
  } else if (kind == "button_patch_menu") {
    PatchDisplay(image, scale, e);
  } else if (kind == "page_switcher") {
    PageSwitcher(image, scale, e);
  }
}

}  // namespace

// Returns false, with `place` untouched, for an element without a label or of a kind whose label
// is not drawn here. The fields are x, y, width, height, alignment (0 centred, 1 left) and style.
// A toggle at x 100 with width 80 has its label beside it, from x 119 and 61 wide.
bool ArtLabelPlaceOf(const ArtElement &e, ArtLabelPlace *place) {
  if (e.Label().empty()) return false;
  // The flag has two meanings: it centres the text of groups, labels and titles, but moves the
  // label of a toggle or radio from its right to below it.
  bool centred = e.Has("label_alt_pos");
  const std::string &kind = e.kind;
  if (kind == "hc_group") {
    *place = {e.x + 8, e.y + 11, e.width - 16, 1, centred ? 0 : 1, 1};
  } else if (kind == "hc_label" || kind == "hc_title") {
    *place = {e.x, e.y, e.width, 1, centred ? 0 : 1, kind == "hc_label" ? 0 : 2};
  } else if (kind == "dial" || kind == "slider") {
    *place = {e.x, e.y + e.height + 1, e.width, 1, 0, 0};
  } else if (kind == "toggle" || kind == "radio") {
    *place = centred ? ArtLabelPlace{e.x, e.y + e.height, e.width, 1, 0, 0} : ArtLabelPlace{e.x + 19, e.y, e.width - 19, 15, 1, 0};
  } else if (kind == "unison_voices") {
    *place = {e.x, e.y + e.height + 20, e.width, 1, 0, 0};
  } else if (kind == "pick_lfo_waveform") {
    *place = {e.x, e.y + e.height + 14, e.width, 1, 0, 0};
  } else {
    return false;
  }
  return true;
}

// Panels, faces and labels each get their own pass over the elements, so that a group written
// after its controls in the definition does not cover them, and no face covers a label.
ArtImage ArtPageRender(const ArtLayout &layout, int32_t page, int32_t scale) {
  ArtImage image = ArtImageMake(kArtPageWidth * scale / 100, kArtPageHeight * scale / 100);
  Backdrop(&image);
  ArtShapeDraw(&image, scale, Rect(0, 0, kArtPageWidth, 52, 0, kBar, 0xFF222120));
  ArtShapeDraw(&image, scale, Rect(0, 52, kArtPageWidth, 1, 0, kBarLine));
  std::vector<const ArtElement *> elements = ArtLayoutPage(layout, "default", page);
  // Groups go first because their panels are opaque and span the controls inside them.
  for (const ArtElement *e : elements) {
    if (e->kind == "hc_group") Panel(&image, scale, *e);
  }
  for (const ArtElement *e : elements) Face(&image, scale, *e);
  for (const ArtElement *e : elements) {
    ArtLabelPlace place;
    if (!ArtLabelPlaceOf(*e, &place)) continue;
    // Elements that are not groups, titles or free labels are controls, and their captions take
    // kLabel.
    uint32_t colour = e->kind == "hc_group" ? kTitle : e->kind == "hc_title" ? kAccent : e->kind == "hc_label" ? kLabelDim : kLabel;
    ArtDrawText(&image, scale, e->Label().c_str(), place.x, place.y, place.width, place.height, place.alignment,
                place.style, colour);
  }
  return image;
}

ArtImage ArtAboutRender(const ArtLayout &layout, int32_t scale) {
  ArtImage image = ArtImageMake(kArtAboutWidth * scale / 100, kArtAboutHeight * scale / 100);
  // The picture is centred on the page; elements of the "about" section are placed in page units.
  int32_t left = (kArtPageWidth - kArtAboutWidth) / 2, top = (kArtPageHeight - kArtAboutHeight) / 2;
  ArtShape panel = Rect(0, 0, kArtAboutWidth, kArtAboutHeight, 8, 0xFF3A3836, 0xFF262423);
  panel.stroke = 0xFF121110;
  ArtShapeDraw(&image, scale, panel);
  // Inset by 1 unit and with a radius smaller by 1, so that the highlight stays inside the panel's
  // outline.
  ArtShapeDraw(&image, scale, Rect(1, 1, kArtAboutWidth - 2, 70, 7, 0x18FFFFFF));
  ArtDrawText(&image, scale, "Tamsine", 0, 28, kArtAboutWidth, 20, 0, 2, kAccent);
  ArtDrawText(&image, scale, "Polyphonic synthesizer", 0, 50, kArtAboutWidth, 12, 0, 1, kLabel);
  const char *lines[] = {"Three oscillators and a sampler per voice, a state-variable filter,",
                         "two modulation envelopes, two LFOs and a modulation matrix,",
                         "an arpeggiator with a step sequencer and an effects chain.", "",
                         "Hold Shift while dragging a pitch dial to move by octaves.",
                         "Double-click a control to reset it; do it again to undo the reset."};
  // Line boxes start 18 units apart, from y 100 to 190 for the six entries. The closing hint is
  // placed from the bottom edge instead, so added lines could run into it.
  int32_t y = 100;
  for (const char *line : lines) {
    ArtDrawText(&image, scale, line, 0, y, kArtAboutWidth, 12, 0, 1, kLabelDim);
    y += 18;
  }
  for (const ArtElement *e : ArtLayoutPage(layout, "about", 255)) {
    // Only the website link is drawn from the definition; the other texts of the picture are fixed
    // above and below.
    if (e->kind != "link_audio_website" || e->Label().empty()) continue;
    int32_t x = e->x - left, ly = e->y - top;
    ArtDrawText(&image, scale, e->Label().c_str(), x, ly, e->width, e->height, 0, 1, kAccent);
    // Measured in the same style as the text drawn above, or the underline would not match it. In
    // a box 200 wide, a text of 120 gets its line from x + 40, under the centred words.
    int32_t textWidth = ArtMeasureText(e->Label().c_str(), 1);
    ArtShapeDraw(&image, scale, Rect((float)(x + (e->width - textWidth) / 2), (float)(ly + e->height - 3), (float)textWidth, 1, 0, 0xA0E5A060));
  }
  ArtDrawText(&image, scale, "Click anywhere to close.", 0, kArtAboutHeight - 30, kArtAboutWidth, 12, 0, 0, 0xFF8C8985);
  return image;
}

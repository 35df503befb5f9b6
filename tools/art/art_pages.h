// The page pictures: PageMain and PageEffects (1104 x 696 units) and AboutPage, drawn from the UI
// definition. Group panels and titles come from its hc_group lines, labels from the hc_label of each
// element at the place where the high-contrast skin draws it, and the faces of the controls that
// leave their look to the page (fields of the pickers, copy buttons, patch display, waveform
// buttons, the page switcher) from their rectangles. The boxes the editor fills itself stay free.
#pragma once

#include <cstdint>

#include "tools/art/art_image.h"
#include "tools/art/art_layout.h"

constexpr int32_t kArtPageWidth = 1104, kArtPageHeight = 696;
constexpr int32_t kArtAboutWidth = 560, kArtAboutHeight = 360;

ArtImage ArtPageRender(const ArtLayout &layout, int32_t page, int32_t scale);
ArtImage ArtAboutRender(const ArtLayout &layout, int32_t scale);

// How the page draws the label of an element, if it has one: the box (units), alignment and style.
struct ArtLabelPlace {
  int32_t x, y, width, height, alignment, style;
};
bool ArtLabelPlaceOf(const ArtElement &element, ArtLabelPlace *place);

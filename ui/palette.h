// The palette of named colours that every drawing call reads (kept in the UI's state, ui/ui_state.h),
// its defaults and names, and the scaling of design lengths. UI thread only, no locks.
//
// Colour constants are written in one order, 0xAABBGGRR, and turned into the canvas order with
// UIColourFromABGR: on macOS the canvas is 0xAABBGGRR, on Linux it is its X11 image's 0xAARRGGBB, so a
// colour looks the same on both.
#pragma once

#include <cstdint>

#include "ui/palette_entries.h"
#include "ui/ui_state.h"


// The palette's built-in colours, in 0xAABBGGRR.
extern const uint32_t uiPaletteDefaults[PAL_COUNT];

// The entries' names, as "palette.ini" and the UI definition's "color" key give them.
extern const char *const uiPaletteNames[PAL_COUNT];

// Sets the pictures up for the current skin (SkinImagesResetForSkin, ui/skin.h), then the palette: the
// built-in colours, a custom skin's "palette.ini" over them, and the accent colour.
void PaletteLoad();
// Applies "palette.ini" text: keys before any section that name palette entries.
void PaletteApplyIni(const char *text, uint64_t length);

// Puts the built-in colours into the palette (in canvas order) and copies the accent colour.
void PaletteSetDefaults();

// A 0xAABBGGRR constant in canvas order.
inline uint32_t UIColourFromABGR(uint32_t colour) {
#ifdef __APPLE__
  return colour;
#else
  return (colour & 0xFF00FF00) | (colour & 0xFF) << 16 | (colour >> 16 & 0xFF);
#endif
}

// A design length in pixels at the current scale.
inline int32_t UIScaled(int32_t units) { return (int32_t)((int64_t)units * uiState.scale / 100); }

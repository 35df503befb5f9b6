// The UI's program-wide state, in one record: the UI scale and its override, the skin, the refresh
// interval, the design size of the editor, the palette with the high-contrast flag and the accent
// colour, and the binding to the synthesizer around the toolkit. UI thread only, no locks. The
// pictures' caches and their source table are the skin module's (ui/skin.h).
#pragma once

#include <cstdint>

#include "ui/binding.h"
#include "ui/palette_entries.h"

struct UIState {
  int32_t scale;          // S in percent: a length of v design units is v * S / 100 pixels, truncated
  int32_t scaleOverride;  // O: 0 for none
  int32_t skin;
  int32_t refreshMilliseconds;
  int32_t designWidth, designHeight;  // units
  uint8_t highContrast;               // set exactly while the high-contrast skin is chosen
  uint32_t accentColour;              // a copy of PAL_ACCENT_COLOR taken whenever the palette is (re)set
  uint32_t palette[PAL_COUNT];        // in canvas order
  UIBinding binding;
};

extern UIState uiState;

// The process-wide look of the editor that every drawing call reads: the UI scale, the palette of
// named colours, the high-contrast flag and the accent colour. UI thread only, no locks.
//
// Colour constants are written in one order, 0xAABBGGRR, and turned into the canvas order with
// UIColourFromABGR: on macOS the canvas is 0xAABBGGRR, on Linux it is its X11 image's 0xAARRGGBB, so a
// colour looks the same on both.
#pragma once

#include <cstdint>

enum UIPaletteIndex : uint32_t {
  PAL_SEQ_STYLE_DIAGRAM_DISABLED,
  PAL_SEQ_STYLE_DIAGRAM_EMPHASIS,
  PAL_SEQ_STYLE_DIAGRAM_NORMAL,
  PAL_PREVIEW,
  PAL_ACCENT_COLOR,
  PAL_TXT_DEFAULT,
  PAL_TXT_MAIN_LABEL,
  PAL_TXT_MAIN_LABEL_DIM,
  PAL_TXT_MAIN_LABEL_DISABLED,
  PAL_TXT_MAIN_LABEL_ERROR,
  PAL_TXT_BRIGHT_LABEL,
  PAL_TXT_BRIGHT_LABEL_DISABLED,
  PAL_MENU_BACKGROUND,
  PAL_MENU_BORDER,
  PAL_MENU_SEPARATOR,
  PAL_MENU_ITEM_HOT,
  PAL_MENU_ICON,
  PAL_MENU_ICON_HOT,
  PAL_TXT_MENU_DISABLED,
  PAL_TXT_MENU_HOT,
  PAL_TXT_MENU,
  PAL_TXT_WIDGET_LABEL,
  PAL_WIDGET_BUTTON_ICON,
  PAL_WIDGET_BUTTON_BACKGROUND_1,
  PAL_WIDGET_BUTTON_BACKGROUND_2,
  PAL_WIDGET_BUTTON_BORDER,
  PAL_WIDGET_BUTTON_SHADOW,
  PAL_TXT_DRAG_OVERLAY_SECONDARY,
  PAL_DRAG_OVERLAY_FILL,
  PAL_DRAG_OVERLAY_BORDER,
  PAL_DRAG_OVERLAY_DIAGRAM_LINE,
  PAL_DRAG_OVERLAY_DIAGRAM_HIGHLIGHT,
  PAL_TXT_PATCH_DISPLAY,
  PAL_TXT_PATCH_DISPLAY_SECONDARY,
  PAL_TXT_PATCH_DISPLAY_CATEGORY,
  PAL_PATCH_DISPLAY_CATEGORY,
  PAL_PATCH_DISPLAY_DIVIDER,
  PAL_POPUP_STRONG_BACKGROUND,
  PAL_POPUP_MEDIUM_BACKGROUND,
  PAL_POPUP_WEAK_BACKGROUND,
  PAL_POPUP_DIALOG_AREA,
  PAL_POPUP_DIALOG_AREA_DIVIDER,
  PAL_POPUP_SHADOW,
  PAL_CURVE_GRID,
  PAL_CURVE_SELECTION,
  PAL_CURVE_LOOP_START_HANDLE,
  PAL_CURVE_PHASE_INDICATOR,
  PAL_MOD_DEST_SEL_BACKGROUND,
  PAL_REMOVE_ASSIGN_FILL,
  PAL_REMOVE_ASSIGN_BORDER,
  PAL_PREVIEW_BACKGROUND_DISABLED,
  PAL_PREVIEW_BACKGROUND_NORMAL,
  PAL_PREVIEW_BACKGROUND_GRID,
  PAL_PREVIEW_CLIP_BORDER,
  PAL_TRANCEGATE_STEP_ON,
  PAL_TRANCEGATE_STEP_OFF,
  PAL_TRANCEGATE_DISABLED,
  PAL_COMPRESSOR_BAR,
  PAL_COMPRESSOR_BAR_CLIPPING,
  PAL_COMPRESSOR_THRESHOLD_MARKER,
  PAL_SCROLL_BAR_THUMB_NORMAL,
  PAL_SCROLL_BAR_THUMB_PRESSED,
  PAL_LIST_ITEM_SELECTED,
  PAL_TXT_LIST_ITEM_SELECTED,
  PAL_TXT_LIST_ITEM,
  PAL_SEQ_STEP_ACTIVE,
  PAL_SEQ_STEP_ENABLED,
  PAL_TXT_SEQ_STEP_DISABLED,
  PAL_ACCENT_BOX_BACKGROUND_1,
  PAL_ACCENT_BOX_BACKGROUND_2,
  PAL_ASSIGN_INVALID_OUTLINE,
  PAL_BUTTON_PRESSED_OVERLAY,
  PAL_BUTTON_PRESSED_OVERLAY_LIGHTER,
  PAL_BYPASS_LOCK_OVERLAY,
  PAL_KEY_MAP_HAS_EDITS,
  PAL_MODULATABLE_CHECK_HIGHLIGHT,
  PAL_TAB_ACTIVE_LINE,
  PAL_TARGET_HINT_BORDER,
  PAL_TARGET_HINT_BORDER_BRIGHT,
  PAL_TARGET_HINT_FILL,
  PAL_TXT_DEFAULT_SHADOW,
  PAL_XY_PAD_INDICATOR_LINES,
  PAL_COUNT,
};

// The UI scale S in percent: a length of v design units is v * S / 100 pixels, truncated.
extern int32_t uiScale;
// Set exactly while the high-contrast skin is chosen.
extern uint8_t uiHighContrast;
// A copy of PAL_ACCENT_COLOR taken whenever the palette is (re)set.
extern uint32_t uiAccentColour;
// The palette in canvas order.
extern uint32_t uiPalette[PAL_COUNT];

// The palette's built-in colours, in 0xAABBGGRR.
extern const uint32_t uiPaletteDefaults[PAL_COUNT];

// The entries' names, as "palette.ini" and the UI definition's "color" key give them.
extern const char *const uiPaletteNames[PAL_COUNT];

// Puts the built-in colours into uiPalette (in canvas order) and copies the accent colour.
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
inline int32_t UIScaled(int32_t units) { return (int32_t)((int64_t)units * uiScale / 100); }

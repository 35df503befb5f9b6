// The UI settings of the whole program: the refresh interval, the UI scale and the skin, kept in the
// UI's state (ui/ui_state.h) and stored in the settings file. UI thread only.
#pragma once

#include <cstdint>

struct EditorState;
struct SynthInstance;

// Reads "UIRefresh", "UIScale" and "UISkin" into the UI's state: 0 or absent gives 50 ms, 100 % and
// the classic skin; the refresh is clamped to 1-1000 ms and the scale to 100-300 % (the largest
// resolution stored) before anything is sized from them. On macOS S and O are always 100.
void UISettingsRead();
// Chooses a skin: the palette is loaded again, the scale and skin are stored, and every instance's
// window is told.
void UISetSkin(int32_t skin);
// Stores a new refresh interval and tells every instance's window.
void UISetRefresh(int32_t milliseconds);
double UIGetRefreshInterval();
// The window's size in pixels: the design size at the UI scale (or its override).
void UIGetWindowSize(SynthInstance *synth, uint32_t *width, uint32_t *height);
void UIWindowSetScaleFactor(EditorState *editor, float factor);

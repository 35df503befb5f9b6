// The UI settings of the whole program: reading them at start-up, changing the skin and the refresh
// interval, and the window size they give (ui/ui_settings.h).
#include "ui/ui_settings.h"

#include "host/platform.h"
#include "runtime/settings.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/ui_state.h"

namespace {

constexpr int32_t kMinimumScale = 100, kMaximumScale = 300;
constexpr int32_t kMinimumRefresh = 1, kMaximumRefresh = 1000;

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

void UISettingsRead() {
  int32_t refresh = SettingsGetInteger(kSettingUIRefresh);
  int32_t scale = SettingsGetInteger(kSettingUIScale);
  int32_t skin = SettingsGetInteger(kSettingUISkin);
  // Clamped here, before any size is computed from them: a stored 100000 % would make a window of
  // gigabytes, a negative refresh a timer that never fires.
  uiState.refreshMilliseconds = refresh ? Clamp(refresh, kMinimumRefresh, kMaximumRefresh) : 50;
  uiState.scale = scale ? Clamp(scale, kMinimumScale, kMaximumScale) : 100;
  uiState.skin = skin ? skin : SKIN_CLASSIC;
#if defined(__APPLE__)
  uiState.scale = 100;
  uiState.scaleOverride = 100;
#else
  uiState.scaleOverride = 0;
#endif
}

void UISetSkin(int32_t skin) {
  uiState.skin = skin;
  PaletteLoad();
  SettingsSetInteger(kSettingUIScale, (uint32_t)uiState.scale);
  SettingsSetInteger(kSettingUISkin, (uint32_t)skin);
  uint64_t count = uiState.binding.instanceCount ? uiState.binding.instanceCount() : 0;
  for (uint64_t i = 0; i < count; i++) ScaleAndSkinChanged(uiState.binding.instanceAt(i));
}

void UISetRefresh(int32_t milliseconds) {
  uiState.refreshMilliseconds = milliseconds;
  SettingsSetInteger(kSettingUIRefresh, (uint32_t)milliseconds);
  uint64_t count = uiState.binding.instanceCount ? uiState.binding.instanceCount() : 0;
  for (uint64_t i = 0; i < count; i++) RefreshChanged(uiState.binding.instanceAt(i));
}

void UIWindowSetScaleFactor(EditorState *editor, float factor) { editor->backingScaleFactor = factor; }

double UIGetRefreshInterval() { return uiState.refreshMilliseconds / 1000.0; }

void UIGetWindowSize(SynthInstance *, uint32_t *width, uint32_t *height) {
  uint32_t scale = (uint32_t)(uiState.scaleOverride ? uiState.scaleOverride : uiState.scale);
  *width = scale * (uint32_t)uiState.designWidth / 100;
  *height = scale * (uint32_t)uiState.designHeight / 100;
}

// Changing the skin and the refresh interval for the whole program (ui/skin.h).
#include "host/platform.h"
#include "runtime/settings.h"
#include "ui/binding.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"

void UISetSkin(int32_t skin) {
  uiSkin = skin;
  PaletteLoad();
  SettingsSetInteger(kSettingUIScale, (uint32_t)uiScale);
  SettingsSetInteger(kSettingUISkin, (uint32_t)skin);
  uint64_t count = uiBinding.instanceCount ? uiBinding.instanceCount() : 0;
  for (uint64_t i = 0; i < count; i++) ScaleAndSkinChanged(uiBinding.instanceAt(i));
}

void UISetRefresh(int32_t milliseconds) {
  uiRefreshMilliseconds = milliseconds;
  SettingsSetInteger(kSettingUIRefresh, (uint32_t)milliseconds);
  uint64_t count = uiBinding.instanceCount ? uiBinding.instanceCount() : 0;
  for (uint64_t i = 0; i < count; i++) RefreshChanged(uiBinding.instanceAt(i));
}

void UIWindowSetScaleFactor(EditorState *editor, float factor) { editor->backingScaleFactor = factor; }

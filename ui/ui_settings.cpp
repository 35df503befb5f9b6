// Changing the skin and the refresh interval for the whole program (ui/skin.h).
#include "engine/instance.h"
#include "host/platform.h"
#include "runtime/settings.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"

void UISetSkin(int32_t skin) {
  uiSkin = skin;
  PaletteLoad();
  SettingsSetInteger(kSettingUIScale, (uint32_t)uiScale);
  SettingsSetInteger(kSettingUISkin, (uint32_t)skin);
  for (uint64_t i = 0; i < PluginInstanceCount(); i++) ScaleAndSkinChanged(PluginInstanceAt(i));
}

void UISetRefresh(int32_t milliseconds) {
  uiRefreshMilliseconds = milliseconds;
  SettingsSetInteger(kSettingUIRefresh, (uint32_t)milliseconds);
  for (uint64_t i = 0; i < PluginInstanceCount(); i++) RefreshChanged(PluginInstanceAt(i));
}

void UIWindowSetScaleFactor(EditorState *editor, float factor) { editor->backingScaleFactor = factor; }

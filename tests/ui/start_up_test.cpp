// What the first instance sets up for the editor: the stored UI settings, the skin and the font pack
// from the resource pack; and what the last one takes down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/platform.h"
#include "resources/pack_locations.h"
#include "runtime/settings.h"
#include "startup/startup.h"
#include "tests/support/temp_folder.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/text.h"

TEST(EditorStartUp, TheFirstInstanceReadsTheSettingsSkinAndFontPack) {
  TempFolder home;
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.path.c_str(), 1);
  SettingsSetString(kSettingUIScale, U"175");
  SettingsSetString(kSettingUISkin, U"2");
  SettingsSetString(kSettingUIRefresh, U"17");

  MyPlugin *plugin = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  PluginInitialise(plugin);
  EXPECT_EQ(uiState.scale, 175);
  EXPECT_EQ(uiState.refreshMilliseconds, 17);
  EXPECT_TRUE(SkinImageGet(SKIN_PageMain)->grey);
  EXPECT_EQ(UIFontGetPack(), ResPack(resPackFontOffset));
  EXPECT_GT(UIFontSelect(0).lineHeight, 0);
  EXPECT_NE(UIImageGetForScale(SkinImageGet(SKIN_PageMain)).pixels, nullptr);
  EXPECT_TRUE(PluginDestroy(plugin));
  EXPECT_EQ(UIFontGetPack(), nullptr);
  EXPECT_EQ(SkinImageGet(SKIN_PageMain)->cache.count, 0u);
  free(plugin);

  uiState.scale = 100;
  uiState.skin = SKIN_CLASSIC;
  uiState.refreshMilliseconds = 50;
  PaletteLoad();
  setenv("HOME", savedHome.c_str(), 1);
}

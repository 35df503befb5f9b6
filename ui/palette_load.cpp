// Loading the palette for the chosen skin, with a custom skin's "palette.ini" (ui/palette.h).
#include <cstdlib>
#include <cstring>

#include "runtime/file.h"
#include "runtime/ini.h"
#include "runtime/settings.h"
#include "ui/palette.h"
#include "ui/skin.h"

// Lays a custom skin's colours over the defaults in uiState.palette. PaletteLoad sets the defaults
// first, then passes the file's bytes here, so entries the text leaves out keep their built-in
// colour. Parsing runs on a terminated private copy, and if that can't be allocated the palette
// stays unchanged.
void PaletteApplyIni(const char *text, uint64_t length) {
  char *copy = static_cast<char *>(malloc(length + 1));
  if (!copy) return;
  if (length) memcpy(copy, text, length);
  copy[length] = 0;
  IniItem item{};
  item.cursor = copy;
  item.remaining = length;
  while (INIParse(&item)) {
    if (item.sectionLength || !item.keyLength || !item.valueLength) continue;
    for (uint32_t i = 0; i < PAL_COUNT; i++) {
      if (strcmp(item.key, uiPaletteNames[i]) != 0) continue;
      // Base 0 goes by the prefix: 0xFF112233 is read as hex and stored as 0xFF332211 on Linux,
      // while a bare leading 0 means octal.
      uint32_t value = (uint32_t)strtoull(item.value, nullptr, 0);
      uiState.palette[i] = UIColourFromABGR(value);
    }
  }
  free(copy);
}

void PaletteLoad() {
  SkinImagesResetForSkin();
  uiState.highContrast = uiState.skin == SKIN_HIGH_CONTRAST;
  PaletteSetDefaults();
  if (uiState.skin == SKIN_CUSTOM) {
    if (WideChar *folder = SettingsGetString(kSettingCustomSkin, 16)) {
      WideStringAppend(folder, U"/palette.ini");
      uint64_t size = 0;
      uint8_t *text = FileReadAll(nullptr, folder, kCustomSkinFileCap + 1, nullptr, &size);
      if (text) PaletteApplyIni(reinterpret_cast<const char *>(text), size);
      free(text);
      free(folder);
    }
  }
  // Copied again because the file may have replaced this entry after PaletteSetDefaults took it.
  uiState.accentColour = uiState.palette[PAL_ACCENT_COLOR];
}

// Fuzzes the font pack check: any bytes it accepts must measure and draw every character at every
// scale without reading outside the pack or writing outside the canvas.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/palette.h"
#include "ui/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A copy of exactly `size` bytes, so that a read past the pack is caught.
  uint8_t *pack = (uint8_t *)malloc(size ? size : 1);
  if (size) memcpy(pack, data, size);
  if (UIFontSetPack(pack, size)) {
    char text[100];
    for (int i = 0; i < 98; i++) text[i] = (char)(i * 3 + 1);
    text[98] = ' ';
    text[99] = 0;
    WideChar wide[100];
    for (int i = 0; i < 100; i++) wide[i] = WideCharFromByte(text[i]);
    static uint32_t pixels[64 * 48];
    Bitmap canvas = {pixels, 64, 48};
    const int32_t scales[] = {100, 150, 300};
    for (int32_t scale : scales) {
      uiState.scale = scale;
      for (int32_t style = 0; style < 3; style++) {
        UIMeasureString(wide, style);
        UIMeasureStringWrapped(wide, 20, style);
        for (int32_t alignment = 0; alignment < 4; alignment++) {
          UIDrawString(&canvas, text, -5, -3, 30, 10, 0xFFFFFF, alignment, style, nullptr);
        }
      }
    }
    uiState.scale = 100;
  }
  UIFontClearPack();
  free(pack);
  return 0;
}

/*
 * Works out how far the interface can be enlarged on a screen and offers the fixed steps below
 * that limit.
 */
#include "platform/linux/scale_menu.h"

#include "ui/ui_settings.h"
#include "ui/ui_state.h"

namespace {

constexpr int kMinimumScale = 100;
const WideChar *const kScaleLabels[] = {U"100% scale", U"125% scale", U"150% scale", U"175% scale", U"200% scale"};

}  // namespace

int ScaleLargestFitting(int screenWidth, int screenHeight) {
  // Without a design size the divisions below would divide by zero.
  if (uiState.designWidth <= 0 || uiState.designHeight <= 0) return kMinimumScale;
  int byHeight = screenHeight * 100 / uiState.designHeight;
  int byWidth = screenWidth * 100 / uiState.designWidth;
  // The tighter axis decides: a 1200 x 800 design on a 1920 x 1080 screen gives 160 by width and
  // 135 by height, so 135.
  int scale = byHeight < byWidth ? byHeight : byWidth;
  return scale < kMinimumScale ? kMinimumScale : scale;
}

void ScaleMenuItems(MenuContext *context, int maximumScale) {
  for (int i = 0; i < 5; i++) {
    int scale = kMinimumScale + 25 * i;
    // A maximum of 135 offers 100 and 125 and stops at 150.
    if (maximumScale <= scale) break;
    if (MenuAddItem(context, kScaleLabels[i], uiState.scale == scale ? MENU_CHECKED : 0)) {
      uiState.scale = scale;
      UISetSkin(uiState.skin);
    }
  }
}

// The UI scales the Linux program offers: the largest scale at which the design area fits a screen,
// and the settings menu's scale items (host/platform.h's PlatformSettingsMenuItems). Main thread.
#pragma once

#include "editor/menu.h"

// min(height x 100 / design height, width x 100 / design width), at least 100.
int ScaleLargestFitting(int screenWidth, int screenHeight);
// "100% scale" to "200% scale" in steps of 25, each only while `maximumScale` is above it, the current
// scale checked; choosing one makes it the UI scale and applies it with the current skin (UISetSkin).
void ScaleMenuItems(MenuContext *context, int maximumScale);

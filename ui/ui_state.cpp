// The UI's program-wide state (ui/ui_state.h).
#include "ui/ui_state.h"

#include "ui/skin.h"

UIState uiState = {.scale = 100, .scaleOverride = 0, .skin = SKIN_CLASSIC, .refreshMilliseconds = 50,
                   .designWidth = 1104, .designHeight = 696};

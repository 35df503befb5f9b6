// The UI's program-wide state (ui/ui_state.h).
#include "ui/ui_state.h"

#include <cstring>

#include "ui/skin.h"

// Usable before UISettingsRead runs: scale, refresh and skin match what it gives for absent
// settings.
UIState uiState = {.scale = 100, .scaleOverride = 0, .skin = SKIN_CLASSIC, .refreshMilliseconds = 50,
                   .designWidth = 1104, .designHeight = 696, .highContrast = 0, .accentColour = 0, .palette = {},
                   .binding = {}};

// The first entry with an equal name wins; null means no entry has it.
UIMessageHandler UIBindingKindHandler(const char *kind) {
  for (uint64_t i = 0; i < uiState.binding.editorKindCount; i++) {
    if (strcmp(uiState.binding.editorKinds[i].kind, kind) == 0) return uiState.binding.editorKinds[i].handler;
  }
  return nullptr;
}

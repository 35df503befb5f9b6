// The scale S at an event: on a backing store of another density (macOS) with the override set, S is
// the backing factor times the override, truncated (editor/frame.h).
#pragma once

#include "ui/editor_state.h"
#include "ui/ui_state.h"

inline void EditorUpdateScale(const EditorState *editor) {
  if (uiState.scaleOverride && editor->backingScaleFactor != 0.0f) {
    uiState.scale = (int32_t)(editor->backingScaleFactor * (float)uiState.scaleOverride);
  }
}

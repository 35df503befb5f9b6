// The menus the frame opens on the background: a preview area's display mode, and the page list,
// the custom skin's reload and "Panic" (editor/editor.h).
#include "editor/editor.h"
#include "editor/menu.h"
#include "engine/instance.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"

void VisualiserMenuItems(MenuContext context) {
  PreviewConfiguration *area = (PreviewConfiguration *)MenuUser(context);
  if (!area) return;
  if (MenuAddItem(&context, U"Oscilloscope", area->spectrumMode == 0 ? MENU_CHECKED : 0)) area->spectrumMode = 0;
  if (MenuAddItem(&context, U"Harmonic levels", area->spectrumMode == 1 ? MENU_CHECKED : 0)) area->spectrumMode = 1;
}

void BackgroundMenuItems(MenuContext context) {
  EditorState *editor = context.editor;
  if (const WideChar *const *pages = (const WideChar *const *)MenuUser(context)) {
    for (int32_t page = 0; pages[page]; page++) {
      if (MenuAddItem(&context, pages[page], editor->currentPage == page ? MENU_CHECKED : 0)) {
        editor->currentPage = page;
        editor->dirty = 1;
      }
    }
    MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  }
  if (uiState.skin == SKIN_CUSTOM && MenuAddItem(&context, U"Reload custom skin", 0)) {
    PaletteLoad();
    editor->dirty = 1;
  }
  // The engine's reset alone would let the sounding voices go on: the panic also ends every note.
  if (MenuAddItem(&context, U"Panic", 0)) PluginRequestPanic(context.synth);
}

void VisualiserMenuCallback(MenuContext context) { EditorMenuRun(context, VisualiserMenuItems); }

void BackgroundMenuCallback(MenuContext context) { EditorMenuRun(context, BackgroundMenuItems); }

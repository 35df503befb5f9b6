// The macOS program's view of the editor: the Cocoa layer's table of editor entries (cocoa_editor.h)
// filled with the editor frame's own functions, before the first instance makes its window.
#include <cstdlib>

#include "editor/editor.h"
#include "editor/frame.h"
#include "editor/patch_menu.h"
#include "host/devices.h"
#include "platform/macos/cocoa_window.h"
#include "ui/ui_settings.h"
#include "ui/ui_state.h"

namespace {

// The layer's drop list is wide paths; the editor takes the same list as byte strings.
void FileDrop(MyPlugin *ui, int x, int y, const WideChar *paths) {
  char *bytes = CocoaDropListBytes(paths);
  if (bytes) EditorFileDrop(ui, x, y, bytes);
  free(bytes);
}

void WindowSize(MyPlugin *ui, uint32_t *width, uint32_t *height) {
#ifndef __APPLE__
  // On a Mac the UI settings hold the scale and its override at 100 % (ui/ui_settings.h), and the
  // backing scale factor alone makes the canvas denser. The core built against GNUstep here follows
  // this machine's rule instead (no override), so the program sets the Mac's before its window exists.
  if (!uiState.scaleOverride) uiState.scale = uiState.scaleOverride = 100;
#endif
  UIGetWindowSize(&ui->synth, width, height);
}

double RefreshInterval(MyPlugin *) { return UIGetRefreshInterval(); }

void WindowSetScaleFactor(MyPlugin *ui, float factor) { UIWindowSetScaleFactor(&ui->editor, factor); }

}  // namespace

// The application object is made by the Cocoa layer when the program starts; before it, the layer is
// told which editor it drives.
void StandaloneHostPreInitialise() {
  cocoaEditor = CocoaEditorEntries{
      .platformData = EditorPlatformData,
      .setCanvas = EditorSetCanvas,
      .markDirty = EditorMarkDirty,
      .paintIfDirty = EditorPaintIfDirty,
      .mouseButton = EditorMouseButton,
      .mouseMoved = EditorMouseMoved,
      .mouseWheel = EditorMouseWheel,
      .timerTick = EditorTimerTick,
      .dragOver = EditorDragOver,
      .fileDrop = FileDrop,
      .elementRect = EditorGetElementRect,
      .menuContextInit = MenuContextInit,
      .patchMenuUpdate = PatchMenuUpdate,
      .windowSize = WindowSize,
      .refreshInterval = RefreshInterval,
      .windowSetScaleFactor = WindowSetScaleFactor,
      .initialiseUserFolders = EditorInitialiseUserFolders,
  };
}

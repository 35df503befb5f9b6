// The platform interface's window, input and program entries on Linux, over the program's instance
// and host (host/standalone_host.h).
#include <cstdlib>

#include "editor/editor.h"
#include "host/platform.h"
#include "host/standalone_host.h"
#include "platform/linux/scale_menu.h"
#include "platform/linux/user_folder_base.h"
#include "platform/linux/x11_window.h"

void PlatformGraphicsInitialiseInstance(MyPlugin *ui) {
  // Without a display there is nothing the program can show; the reason is already on standard error.
  if (!X11WindowOpen(ui, nullptr, &standaloneHost.mutex)) exit(1);
  WideChar *base = LinuxUserFolderBase();
  EditorInitialiseUserFolders(ui, base ? base : U".");
  free(base);
}

void PlatformGraphicsDestroyInstance(MyPlugin *ui) { X11WindowClose(ui); }
void PlatformGraphicsSetInstanceVisible(MyPlugin *ui, bool visible) { X11WindowSetVisible(ui, visible); }
// Before the window exists the editor is only marked: the window is made at the new size.
void ScaleAndSkinChanged(MyPlugin *ui) {
  ui->editor.dirty = 1;
  X11WindowResize(ui);
}

// The loop reads the new interval on its next pass.
void RefreshChanged(MyPlugin *ui) { X11WindowRepaint(ui); }

bool PlatformIsFocusRingVisible(MyPlugin *ui) { return ui->window && ui->window->input.focused; }
void PlatformCursorSet(MyPlugin *ui, int kind) { X11WindowSetCursor(ui, kind); }

void PlatformMoveMouseRelative(MyPlugin *ui, int dx, int dy) {
  if (!ui->window) return;
  XWarpPointer(ui->window->display, None, None, 0, 0, 0, 0, dx, dy);
  XFlush(ui->window->display);
}

int PlatformCalculateMaximumScale(MyPlugin *ui) { return X11WindowMaximumScale(ui); }

void PlatformSettingsMenuItems(MenuContext *context) {
  ScaleMenuItems(context, PlatformCalculateMaximumScale(context->ui));
}

void StandaloneHostInitialise(MyPlugin *ui) { X11WindowSetVisible(ui, true); }
void StandaloneHostMessageLoop(MyPlugin *ui) { X11MessageLoop(ui, &linuxMIDI, StandaloneHostDevices()); }

// Kept for plug-in builds; the standalone program has no parent window.
void SetPluginWindowParent(MyPlugin *, void *) {}
void ClosePluginWindow(MyPlugin *) {}
void *PlatformGetEditorHandle(MyPlugin *) { return nullptr; }
void WarpCursor(MyPlugin *, int, int) {}

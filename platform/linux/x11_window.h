// The editor's top-level X11 window: its image over the canvas the editor paints into (the canvas keeps
// its pixels in the X image's order, 0xAARRGGBB, so the image is shown as it is), its cursors, its
// fixed size (the UI scale resizes it), the window manager's close request, and the event loop that
// drives input, the refresh timer and repainting. Main thread only.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "host/devices.h"
#include "instance/plugin.h"
#include "platform/linux/raw_midi.h"
#include "platform/linux/x11_input.h"
#include "platform/linux/x11_menu.h"

enum X11CursorKind { X11_CURSOR_BLANK, X11_CURSOR_ARROW, X11_CURSOR_CROSSHAIR, X11_CURSOR_HAND, X11_CURSOR_CORNER,
                     X11_CURSOR_COUNT };

// One per instance, zeroed at creation.
struct PlatformWindow {
  Display *display;
  Window window;
  XImage *image;
  uint32_t *pixels;  // width x height, the editor's canvas
  uint32_t width, height;
  uint8_t visible;
  Cursor cursors[X11_CURSOR_COUNT];
  Atom protocols, deleteWindow;
  X11InputState input;  // holds the focus flag, the last pointer position and the pause after a warp
  X11InputCore core;    // the editor's entries
  MyPlugin *ui;
  pthread_mutex_t *hostMutex;  // taken around computer-keyboard notes
  X11Menu menu;
  X11PatchMenu patchMenu;
};

// Opens the display (null: the default display name) and creates the hidden window at the editor's
// window size with its canvas handed to the editor. False, with one line on standard error, when the
// display cannot be opened or the window not made.
bool X11WindowOpen(MyPlugin *ui, const char *displayName, pthread_mutex_t *hostMutex);
void X11WindowClose(MyPlugin *ui);
void X11WindowSetVisible(MyPlugin *ui, bool visible);
// Puts the whole image into the window.
void X11WindowPut(PlatformWindow *window);
// Paints the whole frame and puts it; nothing before the window exists.
void X11WindowRepaint(MyPlugin *ui);
// After the UI scale or skin changed: a canvas of the new size, the window resized to it, painted and put.
void X11WindowResize(MyPlugin *ui);
void X11WindowSetCursor(MyPlugin *ui, int kind);
// The largest UI scale in percent for the screen the window is on, at least 100.
int X11WindowMaximumScale(MyPlugin *ui);

// Every pending event; repaints when one asked for it.
void X11ProcessPendingEvents(MyPlugin *ui);
// The refresh timer: a finished file dialog's completion, the editor's tick, the image put when it
// painted, then pending events.
void X11TimerTick(MyPlugin *ui);

// The loop's state: when the timer ticks next, and the MIDI input it reads for the host.
struct X11Loop {
  int64_t nextTick;  // milliseconds of `clock`; 0 before the first pass
  LinuxMIDIInput *midi;
  HostDevices *host;
  int64_t (*clock)();  // milliseconds; null: the system's monotonic clock
};
// One pass of the loop: waits for X events or MIDI input until the next tick is due, handles what
// came (MIDI at most one piece), and ticks the timer whenever it is due, however busy the input is.
// Answers whether the timer ticked.
bool X11LoopPass(MyPlugin *ui, X11Loop *loop);
// Makes the dialogs that wait on the main thread keep reading the loop's MIDI input meanwhile.
void X11LoopServeDuringDialogs(X11Loop *loop);
// The program's loop; never returns (the window manager's close request exits with status 0). While a
// dialog waits on the main thread, the MIDI input keeps being read.
[[noreturn]] void X11MessageLoop(MyPlugin *ui, LinuxMIDIInput *midi, HostDevices *host);

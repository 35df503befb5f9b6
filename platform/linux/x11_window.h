// The editor's top-level X11 window: its image over the canvas the editor paints into (the canvas keeps
// its pixels in the X image's order, 0xAARRGGBB, so the image is shown as it is), its cursors, its
// fixed size (the UI scale resizes it), the window manager's close request, and the event loop that
// drives input, the refresh timer and repainting. Main thread only.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "instance/plugin.h"
#include "platform/linux/x11_input.h"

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
// The refresh timer: the editor's tick, the image put when it painted, then pending events.
void X11TimerTick(MyPlugin *ui);
// One pass of the program's loop: events already read, then a poll of the X connection until input or
// the next tick at `nextTick` (monotonic milliseconds; 0 before the first pass), the events, and the
// timer tick when its time has come, so that it runs at least once per refresh interval however much
// input arrives.
void X11LoopPass(MyPlugin *ui, double *nextTick);
// The program's loop; never returns (the window manager's close request exits with status 0).
[[noreturn]] void X11MessageLoop(MyPlugin *ui);

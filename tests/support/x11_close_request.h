// Asks a program's top-level window to close, as a window manager does: the WM_DELETE_WINDOW message
// of WM_PROTOCOLS. Header-only, for the tests that run a real program on the test X server.
#pragma once

#include <X11/Xlib.h>

inline bool X11SendCloseRequest(Display *display, Window window) {
  XEvent message = {};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(display, window, False, NoEventMask, &message) != 0;
  XFlush(display);
  return sent;
}

/*
 * Runs the editor's X11 window: opens and closes it, keeps a canvas of pixels shared by the editor
 * and an XImage, and drives the main loop. A pass of the loop waits for X events and MIDI input
 * until the next timer tick is due, and hands the X events to the input code through a table of
 * callbacks. Painting fills the canvas, and X11WindowPut then sends it to the window. The
 * PlatformWindow made on opening is found through EditorPlatformData; event handling, ticks and
 * loop passes use it without a test, so they need an open window.
 */
#include "platform/linux/x11_window.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>

#include "editor/frame.h"
#include "platform/linux/child_process.h"
#include "platform/linux/keyboard_notes.h"
#include "platform/linux/scale_menu.h"
#include "platform/linux/zenity_dialogs.h"
#include "ui/element.h"
#include "ui/ui_settings.h"
#include "ui/ui_state.h"

namespace {

constexpr long kEventMask = 0x6AE07F;  // keys, buttons, crossing, motion, keymap, exposure, structure, focus, property

// The cursor font's shapes: left_ptr, crosshair, hand1, bottom_right_corner.
constexpr unsigned kCursorShapes[] = {68, 34, 58, 14};

PlatformWindow *Of(void *user) { return static_cast<PlatformWindow *>(user); }

// Equal minimum and maximum sizes tell the window manager that the user cannot resize the window,
// so the hints have to be set again when the program changes the size.
void SetFixedSize(PlatformWindow *window) {
  XSizeHints *hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = static_cast<int>(window->width);
  hints->min_height = hints->max_height = static_cast<int>(window->height);
  XSetWMNormalHints(window->display, window->window, hints);
  XFree(hints);
}

// The window's origin on the root, and the rectangle of the screen that holds it (the last screen when
// none does).
X11ScreenRect ScreenOfWindow(PlatformWindow *window, int32_t *originX, int32_t *originY) {
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(window->display, window->window, DefaultRootWindow(window->display), 0, 0, &x, &y,
                        &child);
  *originX = x;
  *originY = y;
  X11ScreenRect rect = {};
  for (int i = 0; i < ScreenCount(window->display); i++) {
    Screen *screen = ScreenOfDisplay(window->display, i);
    rect = {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) break;
  }
  return rect;
}

// What the event translation asks of the editor.

bool Pending(void *user) {
  // XPending flushes when its queue is empty but not when events are already waiting; the explicit
  // flush sends earlier requests in both cases.
  XFlush(Of(user)->display);
  return XPending(Of(user)->display) > 0;
}
void Next(void *user, XEvent *event) { XNextEvent(Of(user)->display, event); }

bool Other(void *user, const XEvent *event) {
  PlatformWindow *window = Of(user);
  // The menu's events are taken first. A choice has run its callback by the time this returns, and
  // the dirty mark that Release leaves is turned into a paint here.
  if (X11MenuHandleEvent(window, event)) {
    // A choice may have changed anything the editor shows.
    if (window->ui->editor.dirty) {
      EditorPaintIfDirty(window->ui);
      X11WindowPut(window);
    }
    return false;
  }
  if (event->type == Expose && event->xexpose.window == window->window) {
    // The last of a run of exposures repaints the whole window; the earlier ones are covered by it.
    if (event->xexpose.count != 0) return false;
    EditorPaintIfDirty(window->ui);
    X11WindowPut(window);
  } else if (event->type == ClientMessage && event->xclient.window == window->window &&
             event->xclient.message_type == window->protocols &&
             static_cast<Atom>(event->xclient.data.l[0]) == window->deleteWindow) {
    // Settings are stored as they change: nothing is lost by leaving at once. Leaving without the
    // program's exit handlers and static destructors, which would run while the audio and loader threads
    // still run and can wait on them for ever.
    fflush(nullptr);
    _exit(0);
  }
  return false;
}

// Index 0 is the key's symbol without modifiers, so a letter gives the same keysym with and
// without Shift.
KeySym Keysym(void *, XKeyEvent *key) { return XLookupKeysym(key, 0); }
// What a completion's callback changed is painted in full.
void FinishFileDialog(void *user) {
  if (LinuxFileDialogFinish(false)) X11WindowRepaint(Of(user)->ui);
}
bool FileDialogRunning(void *) { return LinuxFileDialogRunning(); }
Window MenuWindow(void *user) { return Of(user)->menu.open ? Of(user)->menu.window : None; }
void MenuClose(void *user) { X11MenuClose(Of(user)); }
void KeyCommand(void *user, int32_t command) { UIHandleKeyCommand(Of(user)->ui, command); }
void NotePress(void *user, int32_t cents) { KeyboardNotePress(Of(user)->ui, Of(user)->hostMutex, cents); }
void NoteRelease(void *user, int32_t cents) { KeyboardNoteRelease(Of(user)->ui, Of(user)->hostMutex, cents); }
void NotesReleaseAll(void *user) { KeyboardNotesReleaseAll(Of(user)->ui, Of(user)->hostMutex); }

void MouseButton(void *user, int32_t x, int32_t y, int32_t button, bool pressed, bool shift, bool option) {
  MyPlugin *ui = Of(user)->ui;
  // Stored before the editor handles the button, so that code running inside that call reads this
  // position and not the previous one.
  ui->lastPointerX = x;
  ui->lastPointerY = y;
  EditorMouseButton(ui, x, y, button, pressed, shift, option);
}
void MouseWheel(void *user, int32_t delta) { EditorMouseWheel(Of(user)->ui, delta); }
bool Captured(void *user) { return Of(user)->ui->editor.pressed != nullptr; }
bool LockedDrag(void *user) { return Of(user)->ui->editor.dragged != nullptr; }

void Drag(void *user, int32_t x, int32_t y, bool shift) {
  MyPlugin *ui = Of(user)->ui;
  UIElementSendDrag(&ui->synth, &ui->editor, ui, x, y, shift);
}
void Hover(void *user, int32_t x, int32_t y) {
  MyPlugin *ui = Of(user)->ui;
  UIElementHover(ui, x, y, &ui->editor, &ui->synth);
}
void DragModifiers(void *user, int32_t x, int32_t y, bool shift, bool control) {
  MyPlugin *ui = Of(user)->ui;
  UIElementSendDragModifiers(&ui->synth, &ui->editor, ui, x, y, shift, control);
}

// Lets a drag go on past the edge of the screen by moving the pointer. The drag's origin is moved
// and the rebase sent before the warp, separately for x (0) and y (1), so that the jump does not
// count as drag distance.
bool WrapAtScreenEdge(void *user, int32_t x, int32_t y) {
  PlatformWindow *window = Of(user);
  MyPlugin *ui = window->ui;
  int32_t originX, originY, newX, newY, stepX, stepY;
  X11ScreenRect screen = ScreenOfWindow(window, &originX, &originY);
  if (!X11WrapStep(screen, originX, originY, x, y, &newX, &newY, &stepX, &stepY)) return false;
  if (stepX) {
    ui->editor.dragOriginX = newX;
    UIElementSendDragRebase(&ui->synth, &ui->editor, ui, 0);
  }
  if (stepY) {
    ui->editor.dragOriginY = newY;
    UIElementSendDragRebase(&ui->synth, &ui->editor, ui, 1);
  }
  XWarpPointer(window->display, None, None, 0, 0, 0, 0, stepX, stepY);
  return true;
}

void UpdateCursor(void *user) {
  PlatformWindow *window = Of(user);
  MyPlugin *ui = window->ui;
  UIPointerInfo info = {};
  info.x = window->input.lastX;
  info.y = window->input.lastY;
  X11WindowSetCursor(ui, EditorHandleInput(&ui->synth, &ui->editor, ui, UI_MSG_POINTER_QUERY, &info));
}

X11InputCore EditorCore(PlatformWindow *window) {
  // The order has to follow the fields of X11InputCore. Some neighbours share a signature, such as
  // NotePress and NoteRelease or Captured and LockedDrag, so the compiler would accept them
  // swapped.
  return {window,     Pending,    Next,       Other,           Keysym,      FinishFileDialog,
          FileDialogRunning, MenuWindow, MenuClose, KeyCommand,  NotePress,  NoteRelease,
          NotesReleaseAll, MouseButton, MouseWheel, Captured,   LockedDrag,   Drag,
          Hover,      DragModifiers, WrapAtScreenEdge, UpdateCursor};
}

void FreeImage(PlatformWindow *window) {
  if (!window->image) return;
  window->image->data = nullptr;  // the pixels are ours
  XDestroyImage(window->image);
  window->image = nullptr;
}

// A zeroed canvas of the editor's window size, handed to the editor, with the image over it.
bool MakeCanvas(PlatformWindow *window) {
  uint32_t width, height;
  UIGetWindowSize(&window->ui->synth, &width, &height);
  // The added pixel keeps the size above zero, so that null means out of memory: 800 x 600 asks
  // for 480001 pixels of 4 bytes.
  uint32_t *pixels = static_cast<uint32_t *>(calloc(static_cast<size_t>(width) * height + 1, 4));
  if (!pixels) return false;
  // The old canvas goes once the new one exists, so a failed allocation leaves the window with
  // what it had.
  FreeImage(window);
  free(window->pixels);
  window->pixels = pixels;
  window->width = width;
  window->height = height;
  int screen = DefaultScreen(window->display);
  window->image = XCreateImage(window->display, DefaultVisual(window->display, screen), 24, ZPixmap, 0,
                               reinterpret_cast<char *>(pixels), width, height, 32, static_cast<int>(width * 4));
  EditorSetCanvas(window->ui, pixels, width, height);
  return window->image != nullptr;
}

}  // namespace

bool X11WindowOpen(MyPlugin *ui, const char *displayName, pthread_mutex_t *hostMutex) {
  XInitThreads();
  Display *display = XOpenDisplay(displayName);
  if (!display) {
    fprintf(stderr, "Tamsine: the X display \"%s\" could not be opened.\n", XDisplayName(displayName));
    return false;
  }
  // Zeroed memory stands for no image, no cursors and a closed menu, which lets X11WindowClose
  // clean up a window that was opened part way.
  PlatformWindow *window = static_cast<PlatformWindow *>(calloc(1, sizeof(PlatformWindow)));
  if (!window) {
    XCloseDisplay(display);
    fprintf(stderr, "Tamsine: no memory for the window.\n");
    return false;
  }
  window->display = display;
  window->ui = ui;
  window->hostMutex = hostMutex;
  // Where the server supports it, a held key then repeats as presses with one release at the end,
  // so a release means the key came up.
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  UIGetWindowSize(&ui->synth, &window->width, &window->height);

  int screen = DefaultScreen(display);
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = False;
  window->window = XCreateWindow(display, RootWindow(display, screen), 0, 0, window->width, window->height, 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  window->input.xembed = XInternAtom(display, "_XEMBED", False);
  window->protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  window->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // Asks the window manager to send a message when the user closes the window, in place of cutting
  // the connection. Other answers that message.
  XSetWMProtocols(display, window->window, &window->deleteWindow, 1);
  window->input.window = window->window;
  window->input.focused = 1;
  SetFixedSize(window);
  XStoreName(display, window->window, "Tamsine");
  XSelectInput(display, window->window, kEventMask);
  window->core = EditorCore(window);
  *EditorPlatformData(ui) = window;

  if (!MakeCanvas(window)) {
    X11WindowClose(ui);
    fprintf(stderr, "Tamsine: no memory for the window's image.\n");
    return false;
  }
  static const char kClear = 0;
  // The one-pixel bitmap serves as both shape and mask. A clear mask bit draws nothing, so this
  // cursor is invisible; the pixmap can go once the cursor exists.
  Pixmap blank = XCreateBitmapFromData(display, window->window, &kClear, 1, 1);
  XColor black = {};
  window->cursors[X11_CURSOR_BLANK] = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
  XFreePixmap(display, blank);
  // Shape i goes to X11_CURSOR_ARROW + i, the same offset that X11WindowSetCursor adds to a kind,
  // so kind 2 shows hand1.
  for (int i = 0; i < 4; i++) window->cursors[X11_CURSOR_ARROW + i] = XCreateFontCursor(display, kCursorShapes[i]);
  return true;
}

void X11WindowClose(MyPlugin *ui) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (!window) return;
  LinuxFileDialogFinish(true);
  if (window->visible) XUnmapWindow(window->display, window->window);
  X11MenuClose(window);
  // X11MenuClose frees the labels of an open menu but leaves the array in place, so it is freed
  // here.
  free(window->menu.items);
  free(window->menu.chosen.ownedLabel);
  X11PatchMenuFree(&window->patchMenu);
  // The editor has to let go of the canvas before its pixels are freed.
  EditorSetCanvas(ui, nullptr, 0, 0);
  FreeImage(window);
  free(window->pixels);
  XDestroyWindow(window->display, window->window);
  for (Cursor cursor : window->cursors) {
    if (cursor) XFreeCursor(window->display, cursor);
  }
  XCloseDisplay(window->display);
  free(window);
  *EditorPlatformData(ui) = nullptr;
}

void X11WindowSetVisible(MyPlugin *ui, bool visible) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (!window || window->visible == visible) return;
  window->visible = visible;
  if (visible) {
    XMapRaised(window->display, window->window);
  } else {
    XUnmapWindow(window->display, window->window);
  }
  XFlush(window->display);
}

void X11WindowPut(PlatformWindow *window) {
  XPutImage(window->display, window->window, DefaultGC(window->display, DefaultScreen(window->display)),
            window->image, 0, 0, 0, 0, window->width, window->height);
  XFlush(window->display);
}

void X11WindowRepaint(MyPlugin *ui) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (!window) return;
  EditorPaint(&ui->synth, &ui->editor, ui, false);
  X11WindowPut(window);
}

void X11WindowResize(MyPlugin *ui) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (!window) return;
  // MakeCanvas overwrites width and height with the size it gets from UIGetWindowSize, so the old
  // ones are kept to tell whether the X window has to change as well.
  uint32_t oldWidth = window->width, oldHeight = window->height;
  if (!MakeCanvas(window)) return;
  if (window->width != oldWidth || window->height != oldHeight) {
    SetFixedSize(window);
    XResizeWindow(window->display, window->window, window->width, window->height);
  }
  // Needed even at an unchanged size, because the new canvas starts out zeroed.
  X11WindowRepaint(ui);
}

void X11WindowSetCursor(MyPlugin *ui, int kind) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (!window) return;
  // During a drag the pointer is hidden, whatever kind was asked for. A kind outside the table is
  // ignored, which leaves the present cursor in place.
  int cursor = ui->editor.dragged ? X11_CURSOR_BLANK : kind + X11_CURSOR_ARROW;
  if (cursor < X11_CURSOR_BLANK || cursor >= X11_CURSOR_COUNT) return;
  XDefineCursor(window->display, window->window, window->cursors[cursor]);
}

int X11WindowMaximumScale(MyPlugin *ui) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (!window || uiState.designWidth <= 0 || uiState.designHeight <= 0) return 100;
  int32_t x, y;
  X11ScreenRect screen = ScreenOfWindow(window, &x, &y);
  return ScaleLargestFitting(screen.right - screen.left, screen.bottom - screen.top);
}

void X11ProcessPendingEvents(MyPlugin *ui) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (X11HandlePendingEvents(&window->input, &window->core)) {
    XFlush(window->display);
    X11WindowRepaint(ui);
  }
}

void X11TimerTick(MyPlugin *ui) {
  PlatformWindow *window = *EditorPlatformData(ui);
  if (LinuxFileDialogFinish(false)) X11WindowRepaint(ui);
  if (EditorTimerTick(ui)) X11WindowPut(window);
  if (XPending(window->display)) X11ProcessPendingEvents(ui);
}

namespace {

// Setting the system time does not make this clock jump. 12 s and 345678901 ns give 12345.
int64_t MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Points at the caller's loop and does not copy it, so the loop has to outlast the dialogs.
// X11MessageLoop can pass a local one because it does not return.
X11Loop *servedLoop;

int ServedDescriptor(void *) { return servedLoop ? servedLoop->midi->descriptor : -1; }
void ServeMIDI(void *) {
  if (servedLoop) LinuxMIDIInputRead(servedLoop->midi, servedLoop->host);
}
const ChildWait kServeMIDI = {ServedDescriptor, ServeMIDI, nullptr, nullptr};

}  // namespace

bool X11LoopPass(MyPlugin *ui, X11Loop *loop) {
  PlatformWindow *window = *EditorPlatformData(ui);
  ChildReapFinished();
  // Events Xlib has already read never show on the descriptor.
  if (XPending(window->display)) X11ProcessPendingEvents(ui);
  // Cut to whole milliseconds, so 0.0125 s gives 12; the line below raises anything under 1 to 1.
  int64_t interval = static_cast<int64_t>(UIGetRefreshInterval() * 1000);
  if (interval < 1) interval = 1;
  int64_t (*clock)() = loop->clock ? loop->clock : MonotonicMilliseconds;
  int64_t now = clock();
  // Zero marks the first pass. A deadline more than one interval away, as a longer interval leaves
  // behind, is pulled in: at 1000 with an interval of 20, a tick set for 1045 moves to 1020.
  if (loop->nextTick == 0 || loop->nextTick > now + interval) loop->nextTick = now + interval;
  LinuxMIDIInput *midi = loop->midi;
  // Remembered from before the poll: if handling the X events opens the input again, the poll's
  // result belongs to the earlier descriptor and must not lead to a read from the new one.
  uint32_t generation = midi ? midi->generation : 0;
  pollfd watched[2] = {{ConnectionNumber(window->display), POLLIN, 0}, {midi ? midi->descriptor : -1, POLLIN, 0}};
  // Waits at most until the tick is due: 12 ms at 1000 for a tick at 1012, and 0 when it is
  // overdue. Without a MIDI input just the X connection is watched.
  int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, static_cast<int>(loop->nextTick > now ? loop->nextTick - now : 0));
  if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR))) {
    fprintf(stderr, "Tamsine: the connection to the X server was lost.\n");
    exit(1);
  }
  if (ready > 0 && watched[0].revents) X11ProcessPendingEvents(ui);
  // An input opened again while the events were handled is read from the next pass on.
  if (ready > 0 && watched[1].fd >= 0 && watched[1].revents && midi->generation == generation) {
    LinuxMIDIInputRead(midi, loop->host);
  }
  if (clock() < loop->nextTick) return false;
  X11TimerTick(ui);
  // Counted from the end of the tick, so a slow one puts off the next and late ticks do not pile
  // up: due at 1012 and done at 1030, with an interval of 12, the next comes at 1042.
  loop->nextTick = clock() + interval;
  return true;
}

void X11LoopServeDuringDialogs(X11Loop *loop) {
  servedLoop = loop;
  LinuxDialogSetWatch(&kServeMIDI);
}

void X11MessageLoop(MyPlugin *ui, LinuxMIDIInput *midi, HostDevices *host) {
  X11Loop loop = {0, midi, host, nullptr};
  X11LoopServeDuringDialogs(&loop);
  for (;;) X11LoopPass(ui, &loop);
}

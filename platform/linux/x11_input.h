// The translation of X events into the editor's input: pointer buttons and the wheel, pointer motion
// (with runs of motion handled once, at their last position), the pointer-locked drag with its warp at
// the screen's edge, keyboard commands and notes played on the computer keyboard, and keyboard focus.
//
// It calls the editor only through a table of entries (X11InputCore), which the window fills with the
// editor's own and tests with recorders, so that everything here runs on injected events without an X
// server. Main thread only.
//
// A note played on the computer keyboard sounds until its key is released. A window that loses the
// focus gets no more key releases, so on focus loss every note still held on the computer keyboard is
// released; otherwise it would hang until the key was pressed and released again.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// Keyboard commands of UIHandleKeyCommand.
enum X11KeyCommand : int32_t {
  X11_COMMAND_FOCUS_NEXT = 17,
  X11_COMMAND_FOCUS_PREVIOUS = 18,
  X11_COMMAND_GROUP_NEXT = 19,
  X11_COMMAND_GROUP_PREVIOUS = 20,
  X11_COMMAND_SPACE_PRESS = 21,
  X11_COMMAND_SPACE_RELEASE = 22,
  X11_COMMAND_UP = 23,
  X11_COMMAND_DOWN = 24,
  X11_COMMAND_ESCAPE = 25,
};

// What the translation calls. Every entry gets `user` first.
struct X11InputCore {
  void *user;
  // The event queue: whether an event is pending (after a flush), and the next one.
  bool (*pending)(void *user);
  void (*next)(void *user, XEvent *event);
  // Any event not for input (exposure, client messages, the menu window's); answers whether to repaint.
  bool (*other)(void *user, const XEvent *event);
  // The key's symbol in the first group, without modifiers.
  KeySym (*keysym)(void *user, XKeyEvent *key);
  // Runs a finished file dialog's completion (null: there is none); asked before each event.
  void (*finishFileDialog)(void *user);
  bool (*fileDialogRunning)(void *user);
  Window (*menuWindow)(void *user);  // None while no pop-up menu is open
  void (*menuClose)(void *user);
  void (*keyCommand)(void *user, int32_t command);
  // A computer-keyboard note, in cents relative to note 60: pressed (nothing while that pitch sounds
  // from the computer keyboard already: key repeat), released, and all of them released.
  void (*notePress)(void *user, int32_t cents);
  void (*noteRelease)(void *user, int32_t cents);
  void (*notesReleaseAll)(void *user);
  void (*mouseButton)(void *user, int32_t x, int32_t y, int32_t button, bool pressed, bool shift, bool option);
  void (*mouseWheel)(void *user, int32_t delta);
  bool (*captured)(void *user);    // an element holds the pointer
  bool (*lockedDrag)(void *user);  // a pointer-locked drag is in progress
  void (*drag)(void *user, int32_t x, int32_t y, bool shift);
  void (*hover)(void *user, int32_t x, int32_t y);
  void (*dragModifiers)(void *user, int32_t x, int32_t y, bool shift, bool control);
  // Warps the pointer back from the screen's edge during a locked drag; answers whether it warped.
  bool (*wrapAtScreenEdge)(void *user, int32_t x, int32_t y);
  // Asks the element under the pointer for its cursor and shows it.
  void (*updateCursor)(void *user);
};

// A zeroed record, with the window and atoms set, is the state at creation (focus set by the window).
struct X11InputState {
  Window window;
  Atom xembed;
  int32_t lastX, lastY;  // the last pointer position on the window
  Time pauseEnd;         // motion of a locked drag before this time is ignored
  uint8_t focused;
};

// Pointer motion after a warp that is ignored, in milliseconds.
constexpr Time kX11WarpPause = 50;

// The pitch of a computer-keyboard key in cents relative to note 60; false for any other key.
bool KeyboardNoteFromKeysym(KeySym key, int32_t *cents);

// One event; answers whether the frame must be repainted.
bool X11HandleEvent(X11InputState *state, const X11InputCore *core, XEvent *event);

// Every pending event, a run of pointer motions handled only at its last; answers whether any handled
// event asked for a repaint.
bool X11HandlePendingEvents(X11InputState *state, const X11InputCore *core);

// A screen's rectangle in root coordinates.
struct X11ScreenRect {
  int32_t left, top, right, bottom;
};

// The pointer wrap during a locked drag: with the window's origin at (originX, originY) on the root and
// the pointer at (x, y) on the window, an axis within 19 pixels of the screen's edge moves to the
// screen's centre. Gives the new window position and the steps; answers whether either step is not 0.
bool X11WrapStep(X11ScreenRect screen, int32_t originX, int32_t originY, int32_t x, int32_t y, int32_t *newX,
                 int32_t *newY, int32_t *stepX, int32_t *stepY);

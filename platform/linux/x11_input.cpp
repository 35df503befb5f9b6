/*
 * Sorts X events by type, window and current mode, and turns them into calls on the core table.
 * X11HandlePendingEvents empties the queue and passes events one by one to X11HandleEvent, which
 * picks the handler for keys, buttons, motion or focus. The handlers share the last pointer
 * position, the focus flag and the end of the pause after a warp. An open file dialog blocks keys,
 * buttons and motion, and an open menu is served before the editor.
 */
#include "platform/linux/x11_input.h"

#include <X11/keysym.h>

namespace {

// Two keys can share a pitch where the rows overlap: comma and q both give 0, slash and e both
// give 400.
struct KeyNote {
  KeySym key;
  int32_t cents;
};

// Two rows of the computer keyboard: the lower from z an octave below note 60, the upper from q.
constexpr KeyNote kKeyNotes[] = {
    {XK_z, -1200},     {XK_s, -1100},        {XK_x, -1000},         {XK_d, -900},     {XK_c, -800},
    {XK_v, -700},      {XK_g, -600},         {XK_b, -500},          {XK_h, -400},     {XK_n, -300},
    {XK_j, -200},      {XK_m, -100},         {XK_comma, 0},         {XK_q, 0},        {XK_l, 100},
    {XK_2, 100},       {XK_period, 200},     {XK_w, 200},           {XK_semicolon, 300}, {XK_3, 300},
    {XK_slash, 400},   {XK_e, 400},          {XK_r, 500},           {XK_5, 600},      {XK_t, 700},
    {XK_6, 800},       {XK_y, 900},          {XK_7, 1000},          {XK_u, 1100},     {XK_i, 1200},
    {XK_9, 1300},      {XK_o, 1400},         {XK_0, 1500},          {XK_p, 1600},     {XK_bracketleft, 1700},
    {XK_equal, 1800},  {XK_bracketright, 1900},
};

constexpr unsigned kShift = ShiftMask, kControl = ControlMask, kAlt = Mod1Mask;

// The command of a key event, or 0 when it is none (it then plays a note).
int32_t KeyCommand(KeySym key, bool press, unsigned state) {
  bool shift = state & kShift, others = state & (kControl | kAlt);
  // Control or Alt rules out a command, but the caller still looks the key up as a note.
  if (others) return 0;
  if (press && key == XK_Tab) return shift ? X11_COMMAND_FOCUS_PREVIOUS : X11_COMMAND_FOCUS_NEXT;
  if (press && key == XK_F6) return shift ? X11_COMMAND_GROUP_PREVIOUS : X11_COMMAND_GROUP_NEXT;
  // Shift only has a meaning with Tab and F6, handled above.
  if (shift) return 0;
  switch (key) {
    // Space is the one command that also reports its release.
    case XK_space: return press ? X11_COMMAND_SPACE_PRESS : X11_COMMAND_SPACE_RELEASE;
    case XK_Up: return press ? X11_COMMAND_UP : 0;
    case XK_Down: return press ? X11_COMMAND_DOWN : 0;
    case XK_Escape: return press ? X11_COMMAND_ESCAPE : 0;
    default: return 0;
  }
}

bool HandleKey(X11InputState *state, const X11InputCore *core, XKeyEvent *key) {
  if (key->window != state->window || core->fileDialogRunning(core->user)) return false;
  KeySym symbol = core->keysym(core->user, key);
  bool press = key->type == KeyPress;
  if (core->menuWindow(core->user) != None) {
    // While a menu is open, a plain Escape closes it and other keys do nothing.
    if (press && symbol == XK_Escape && !(key->state & (kShift | kControl | kAlt))) core->menuClose(core->user);
    return false;
  }
  // Commands come before notes, so a key that is a command never reaches the note table.
  if (int32_t command = KeyCommand(symbol, press, key->state)) {
    core->keyCommand(core->user, command);
    return false;
  }
  int32_t cents;
  if (!KeyboardNoteFromKeysym(symbol, &cents)) return false;
  if (press) {
    core->notePress(core->user, cents);
  } else {
    core->noteRelease(core->user, cents);
  }
  return false;
}

bool HandleButton(X11InputState *state, const X11InputCore *core, XButtonEvent *button) {
  if (core->fileDialogRunning(core->user)) return false;
  Window menu = core->menuWindow(core->user);
  if (menu != None && button->window != menu) {
    // A press outside the open menu closes it and goes no further.
    if (button->type == ButtonPress) {
      // Returning here keeps the click from also pressing what lies under the menu.
      core->menuClose(core->user);
      return true;
    }
  }
  if (button->window != state->window) return core->other(core->user, reinterpret_cast<XEvent *>(button));
  // Recording the position here lets HandleMotion drop a motion event that reports the same point.
  state->lastX = button->x;
  state->lastY = button->y;
  bool pressed = button->type == ButtonPress;
  // Buttons 1 to 3 are passed on by number; X reports wheel steps as buttons 4 and 5.
  if (button->button >= 1 && button->button <= 3) {
    core->mouseButton(core->user, button->x, button->y, static_cast<int32_t>(button->button), pressed,
                      button->state & kShift, button->state & kAlt);
  } else if (button->button == 4 || button->button == 5) {
    // Both the press and the release of a wheel step turn the wheel.
    core->mouseWheel(core->user, button->button == 4 ? 1 : -1);
  }
  return true;
}

bool HandleMotion(X11InputState *state, const X11InputCore *core, XMotionEvent *motion) {
  if (core->fileDialogRunning(core->user)) return false;
  if (motion->window != state->window) return core->other(core->user, reinterpret_cast<XEvent *>(motion));
  if (motion->x == state->lastX && motion->y == state->lastY) return false;
  state->lastX = motion->x;
  state->lastY = motion->y;
  bool shift = motion->state & kShift;
  // A captured pointer takes precedence over a locked drag, and hovering happens only when neither
  // is active.
  if (core->captured(core->user)) {
    core->drag(core->user, motion->x, motion->y, shift);
  } else if (!core->lockedDrag(core->user)) {
    // During a locked drag, motion soon after a warp is skipped, because the jump itself would
    // otherwise count as movement. A warp at time 1000 sets the end to 1050: motion at 1049 is
    // ignored, at 1050 it counts.
    core->hover(core->user, motion->x, motion->y);
  } else if (motion->time >= state->pauseEnd) {
    core->dragModifiers(core->user, motion->x, motion->y, shift, motion->state & kControl);
    if (core->wrapAtScreenEdge(core->user, motion->x, motion->y)) state->pauseEnd = motion->time + kX11WarpPause;
  }
  core->updateCursor(core->user);
  return true;
}

bool HandleFocus(X11InputState *state, const X11InputCore *core, XFocusChangeEvent *focus) {
  if (focus->window != state->window) return false;
  state->focused = focus->type == FocusIn;
  if (!state->focused) {
    // The menu is closed with the focus, since later keys would no longer arrive to close it.
    if (core->menuWindow(core->user) != None) core->menuClose(core->user);
    core->notesReleaseAll(core->user);
  }
  return true;
}

bool IsMotion(const XEvent &event) { return event.type == MotionNotify; }

}  // namespace

bool KeyboardNoteFromKeysym(KeySym key, int32_t *cents) {
  for (const KeyNote &note : kKeyNotes) {
    if (note.key == key) {
      *cents = note.cents;
      return true;
    }
  }
  return false;
}

bool X11HandleEvent(X11InputState *state, const X11InputCore *core, XEvent *event) {
  // This runs before the event is handled, so a dialog that has just finished no longer holds back
  // this event's input.
  if (core->finishFileDialog) core->finishFileDialog(core->user);
  switch (event->type) {
    case KeyPress:
    case KeyRelease: return HandleKey(state, core, &event->xkey);
    case ButtonPress:
    case ButtonRelease: return HandleButton(state, core, &event->xbutton);
    case MotionNotify: return HandleMotion(state, core, &event->xmotion);
    case FocusIn:
    case FocusOut: return HandleFocus(state, core, &event->xfocus);
    case ClientMessage:
      if (event->xclient.window == state->window && event->xclient.message_type == state->xembed &&
          (event->xclient.data.l[1] == 1 || event->xclient.data.l[1] == 2)) {
        // Under embedding the focus comes as a client message: 1 gives it and 2 takes it away,
        // with the same release of held notes as a focus loss.
        state->focused = event->xclient.data.l[1] == 1;
        if (!state->focused) core->notesReleaseAll(core->user);
        return true;
      }
      return core->other(core->user, event);
    default: return core->other(core->user, event);
  }
}

bool X11HandlePendingEvents(X11InputState *state, const X11InputCore *core) {
  bool repaint = false;
  while (core->pending(core->user)) {
    XEvent current, following;
    core->next(core->user, &current);
    while (core->pending(core->user)) {
      core->next(core->user, &following);
      // An event is handled only once its successor is known. With motion A, motion B and a press,
      // A is dropped and B is handled before the press, so the press finds the pointer at its
      // latest place.
      if (!(IsMotion(current) && IsMotion(following))) repaint |= X11HandleEvent(state, core, &current);
      current = following;
    }
    // The last event has no successor and is handled here; events that arrive meanwhile are taken
    // by the outer loop.
    repaint |= X11HandleEvent(state, core, &current);
  }
  return repaint;
}

// Each axis is tested and moved on its own, so a pointer at the right edge keeps its height.
bool X11WrapStep(X11ScreenRect screen, int32_t originX, int32_t originY, int32_t x, int32_t y, int32_t *newX,
                 int32_t *newY, int32_t *stepX, int32_t *stepY) {
  constexpr int32_t kMargin = 19;
  int32_t rootX = originX + x, rootY = originY + y;
  *newX = x;
  *newY = y;
  // With a screen from 0 to 1920 and the window at 100, x = 1801 is 1901 on the root, just inside
  // the margin. The centre 960 becomes 860 on the window, a step of -941.
  if (screen.left + kMargin >= rootX || rootX >= screen.right - kMargin) {
    *newX = (screen.left + screen.right) / 2 - originX;
  }
  if (screen.top + kMargin >= rootY || rootY >= screen.bottom - kMargin) {
    *newY = (screen.top + screen.bottom) / 2 - originY;
  }
  *stepX = *newX - x;
  *stepY = *newY - y;
  return *stepX != 0 || *stepY != 0;
}

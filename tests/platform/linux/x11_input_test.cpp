// The event translation on injected events, with a core that records what it is asked.
// GoogleTest first: Xlib's headers define None as a macro.
#include <gtest/gtest.h>

#include "platform/linux/x11_input.h"

#include <X11/keysym.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Tests how X events become editor actions, without an X server: the window and atom numbers are
// made up. Events built by the helpers go into a Recorder's queue, the code under test drains it
// through the core's callbacks, and each action it asks for is added to a list of text lines. The
// tests compare that list, order included, and in places the input state left behind. The
// screen-edge calculation is tested separately, as a plain function of numbers.
constexpr Window kEditor = 11, kMenu = 12;
constexpr Atom kXembed = 5;

// Plays the editor's side of the core: the flags and the menu window are answers a test sets
// beforehand, and calls is the log it compares afterwards.
struct Recorder {
  std::vector<std::string> calls;
  std::deque<XEvent> queue;
  Window menu = None;
  bool fileDialog = false, captured = false, locked = false, wraps = false;

  void Say(const std::string &text) { calls.push_back(text); }
  static Recorder *Of(void *user) { return static_cast<Recorder *>(user); }
  static std::string Point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

  // The lambdas capture nothing and find their recorder through the user pointer, so the recorder
  // must stay at its address for as long as the core is used.
  X11InputCore Core() {
    X11InputCore core = {};
    core.user = this;
    core.pending = [](void *u) { return !Of(u)->queue.empty(); };
    core.next = [](void *u, XEvent *e) {
      *e = Of(u)->queue.front();
      Of(u)->queue.pop_front();
    };
    // Logs the event's type number and returns false, that is, not consumed here.
    core.other = [](void *u, const XEvent *e) {
      Of(u)->Say("other " + std::to_string(e->type));
      return false;
    };
    // Key stores the key symbol itself in the keycode field, so this needs no keyboard map and
    // ignores the modifiers.
    core.keysym = [](void *, XKeyEvent *key) { return static_cast<KeySym>(key->keycode); };
    core.fileDialogRunning = [](void *u) { return Of(u)->fileDialog; };
    core.menuWindow = [](void *u) { return Of(u)->menu; };
    core.menuClose = [](void *u) {
      Of(u)->Say("menu close");
      // Clearing the menu makes later events in the same queue see it closed, as the release after
      // a closing press does.
      Of(u)->menu = None;
    };
    core.keyCommand = [](void *u, int32_t c) { Of(u)->Say("command " + std::to_string(c)); };
    core.notePress = [](void *u, int32_t c) { Of(u)->Say("note " + std::to_string(c)); };
    core.noteRelease = [](void *u, int32_t c) { Of(u)->Say("release " + std::to_string(c)); };
    core.notesReleaseAll = [](void *u) { Of(u)->Say("release all"); };
    core.mouseButton = [](void *u, int32_t x, int32_t y, int32_t b, bool pressed, bool shift, bool option) {
      Of(u)->Say("button " + std::to_string(b) + (pressed ? " down " : " up ") + Point(x, y) +
                 (shift ? " shift" : "") + (option ? " option" : ""));
    };
    core.mouseWheel = [](void *u, int32_t d) { Of(u)->Say("wheel " + std::to_string(d)); };
    core.captured = [](void *u) { return Of(u)->captured; };
    core.lockedDrag = [](void *u) { return Of(u)->locked; };
    core.drag = [](void *u, int32_t x, int32_t y, bool shift) {
      Of(u)->Say("drag " + Point(x, y) + (shift ? " shift" : ""));
    };
    core.hover = [](void *u, int32_t x, int32_t y) { Of(u)->Say("hover " + Point(x, y)); };
    core.dragModifiers = [](void *u, int32_t x, int32_t y, bool shift, bool control) {
      Of(u)->Say("locked " + Point(x, y) + (shift ? " shift" : "") + (control ? " control" : ""));
    };
    // The answer decides whether a locked drag pauses; the position is ignored, so a test gets a
    // warp at each call or at none.
    core.wrapAtScreenEdge = [](void *u, int32_t, int32_t) {
      if (Of(u)->wraps) Of(u)->Say("warp");
      return Of(u)->wraps;
    };
    core.updateCursor = [](void *u) { Of(u)->Say("cursor"); };
    return core;
  }
};

XEvent Key(KeySym key, bool press, unsigned state = 0, Window window = kEditor) {
  XEvent e = {};
  e.xkey.type = press ? KeyPress : KeyRelease;
  e.xkey.window = window;
  e.xkey.keycode = static_cast<unsigned>(key);
  e.xkey.state = state;
  return e;
}

XEvent Button(unsigned button, bool press, int x = 10, int y = 20, unsigned state = 0, Window window = kEditor) {
  XEvent e = {};
  e.xbutton.type = press ? ButtonPress : ButtonRelease;
  e.xbutton.window = window;
  e.xbutton.button = button;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.state = state;
  return e;
}

// The default time is the same for each motion; tests of the pause after a warp pass their own, in
// milliseconds.
XEvent Motion(int x, int y, Time time = 1000, unsigned state = 0) {
  XEvent e = {};
  e.xmotion.type = MotionNotify;
  e.xmotion.window = kEditor;
  e.xmotion.x = x;
  e.xmotion.y = y;
  e.xmotion.time = time;
  e.xmotion.state = state;
  return e;
}

XEvent Focus(bool in) {
  XEvent e = {};
  e.xfocus.type = in ? FocusIn : FocusOut;
  e.xfocus.window = kEditor;
  return e;
}

class X11Input : public ::testing::Test {
 protected:
  Recorder recorder;
  // Must stay declared after recorder: members are initialised in order, and the core keeps a
  // pointer to it.
  X11InputCore core = recorder.Core();
  X11InputState state = {kEditor, kXembed, 0, 0, 0, 1};

  // Replaces the queue but not the log, so a second call in one test would return the earlier
  // lines as well.
  std::vector<std::string> Handle(std::vector<XEvent> events) {
    recorder.queue.assign(events.begin(), events.end());
    X11HandlePendingEvents(&state, &core);
    return recorder.calls;
  }
  using Calls = std::vector<std::string>;
};

struct KeyCase {
  const char *label;
  std::vector<XEvent> events;
  std::vector<std::string> calls;
  bool menuOpen;
};

class X11Keys : public X11Input, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(X11Keys, BecomeCommandsOrNotes) {
  if (GetParam().menuOpen) recorder.menu = kMenu;
  EXPECT_EQ(Handle(GetParam().events), GetParam().calls);
}

// The labels become part of the test names, so each must be unique and hold only letters, digits
// and underscores. Note numbers are cents from middle C: z is an octave down, -1200, and the right
// bracket nineteen semitones up, 1900. Comma and q share pitch 0, so releasing q after pressing
// comma gives "release 0". A repeated press of z is passed on again, and a has no note. With the
// menu open, only Escape without Shift has an effect.
INSTANTIATE_TEST_SUITE_P(
    Table, X11Keys,
    ::testing::Values(
        KeyCase{"tab", {Key(XK_Tab, true), Key(XK_Tab, true, ShiftMask)}, {"command 17", "command 18"}, false},
        // Control+Tab is no command, and Tab plays no note.
        KeyCase{"control_tab", {Key(XK_Tab, true, ControlMask), Key(XK_F6, true, Mod1Mask)}, {}, false},
        KeyCase{"f6", {Key(XK_F6, true), Key(XK_F6, true, ShiftMask)}, {"command 19", "command 20"}, false},
        KeyCase{"space",
                {Key(XK_space, true), Key(XK_space, false), Key(XK_space, true, ShiftMask)},
                {"command 21", "command 22"}, false},
        KeyCase{"arrows_escape",
                {Key(XK_Up, true), Key(XK_Down, true), Key(XK_Escape, true), Key(XK_Up, false)},
                {"command 23", "command 24", "command 25"}, false},
        // The note ignores modifiers: the key's symbol is taken without them.
        KeyCase{"notes",
                {Key(XK_z, true), Key(XK_z, true), Key(XK_z, false), Key(XK_bracketright, true, ShiftMask),
                 Key(XK_comma, true), Key(XK_q, false), Key(XK_a, true)},
                {"note -1200", "note -1200", "release -1200", "note 1900", "note 0", "release 0"}, false},
        KeyCase{"other_window", {Key(XK_z, true, 0, kMenu)}, {}, false},
        KeyCase{"menu_open",
                {Key(XK_z, true), Key(XK_Escape, true, ShiftMask), Key(XK_Tab, true), Key(XK_Escape, true)},
                {"menu close"}, true}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.label); });

// Buttons 4 and 5 are the wheel, and both the press and the release count as a step, so one press
// and release of button 4 gives "wheel 1" twice.
TEST_F(X11Input, ButtonsAndTheWheel) {
  EXPECT_EQ(Handle({Button(1, true, 3, 4, ShiftMask), Button(1, false, 5, 6), Button(3, true, 7, 8, Mod1Mask),
                    Button(2, false), Button(4, true), Button(4, false), Button(5, true), Button(5, false)}),
            (Calls{"button 1 down 3,4 shift", "button 1 up 5,6", "button 3 down 7,8 option", "button 2 up 10,20",
                   "wheel 1", "wheel 1", "wheel -1", "wheel -1"}));
  // The last events use the helper's default x of 10, which has replaced the earlier 3, 5 and 7.
  EXPECT_EQ(state.lastX, 10);
}

// The press in the menu's own window is offered to the other handler (4 is ButtonPress) and leaves
// the menu open. The press in the editor closes it and is swallowed, but its release still
// arrives, so the editor can get a release without a press.
TEST_F(X11Input, APressOutsideTheMenuClosesItAndGoesNoFurther) {
  recorder.menu = kMenu;
  EXPECT_EQ(Handle({Button(1, true, 1, 1, 0, kMenu), Button(1, true), Button(1, false)}),
            (Calls{"other 4", "menu close", "button 1 up 10,20"}));
}

TEST_F(X11Input, NothingReachesTheEditorWhileAFileDialogRuns) {
  recorder.fileDialog = true;
  EXPECT_EQ(Handle({Key(XK_z, true), Button(1, true), Motion(5, 5)}), Calls{});
}

// The button press splits the motions into two runs, because merging across it would move the
// pointer before the click. The first run ends at 20,40 and the second at 21,40.
TEST_F(X11Input, ARunOfMotionsIsHandledAtItsLast) {
  std::vector<XEvent> events;
  for (int i = 1; i <= 20; i++) events.push_back(Motion(i, 2 * i));
  events.push_back(Button(1, true, 20, 40));
  events.push_back(Motion(20, 40));  // where the pointer already is: nothing
  events.push_back(Motion(21, 40));
  EXPECT_EQ(Handle(events), (Calls{"hover 20,40", "cursor", "button 1 down 20,40", "hover 21,40", "cursor"}));
}

TEST_F(X11Input, MotionDragsTheElementThatHoldsThePointer) {
  recorder.captured = true;
  EXPECT_EQ(Handle({Motion(3, 4, 0, ShiftMask)}), (Calls{"drag 3,4 shift", "cursor"}));
}

// The first warp, at 1000, pauses dragging until 1050. The motion at 1049 only updates the cursor;
// the one at 1050 drags again, since the end of the pause is not part of it.
TEST_F(X11Input, ALockedDragPausesAfterAWarp) {
  recorder.locked = true;
  recorder.wraps = true;
  // The motions are apart so that each is handled; after the warp at 1000 ms, until 1050 ms nothing.
  std::vector<XEvent> events = {Motion(1, 1, 1000, ControlMask), Button(2, false), Motion(2, 2, 1049),
                                Button(2, false), Motion(3, 3, 1050)};
  EXPECT_EQ(Handle(events), (Calls{"locked 1,1 control", "warp", "cursor", "button 2 up 10,20", "cursor",
                                   "button 2 up 10,20", "locked 3,3", "warp", "cursor"}));
  // The second warp came at 1050 and adds another 50 ms.
  EXPECT_EQ(state.pauseEnd, 1100u);
}

// The menu closes before the notes are released, and regaining the focus adds no call.
TEST_F(X11Input, LosingTheFocusReleasesTheKeyboardsNotesAndClosesTheMenu) {
  recorder.menu = kMenu;
  XEvent out = Focus(false);
  EXPECT_TRUE(X11HandleEvent(&state, &core, &out));
  EXPECT_EQ(state.focused, 0);
  EXPECT_EQ(recorder.calls, (Calls{"menu close", "release all"}));
  XEvent in = Focus(true);
  EXPECT_TRUE(X11HandleEvent(&state, &core, &in));
  EXPECT_EQ(state.focused, 1);
}

TEST_F(X11Input, TheEmbeddersActivationSetsTheFocus) {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = kEditor;
  e.xclient.message_type = kXembed;
  // In an XEMBED message the second long is the opcode: 2 deactivates the window and 1 activates
  // it.
  e.xclient.data.l[1] = 2;
  EXPECT_TRUE(X11HandleEvent(&state, &core, &e));
  EXPECT_EQ(state.focused, 0);
  e.xclient.data.l[1] = 1;
  EXPECT_TRUE(X11HandleEvent(&state, &core, &e));
  EXPECT_EQ(state.focused, 1);
  // Only the deactivation releases notes.
  EXPECT_EQ(recorder.calls, Calls{"release all"});
}

// Positions are relative to the window. The step is the new position minus the old on each axis,
// and an axis that does not warp keeps its position with step 0.
struct WrapCase {
  const char *label;
  int32_t x, y;
  bool warps;
  int32_t newX, newY, stepX, stepY;
};

class X11Wrap : public ::testing::TestWithParam<WrapCase> {};

// A 1920 x 1080 screen with the window's origin at (100, 200) on it.
TEST_P(X11Wrap, MovesAnAxisNearTheEdgeToTheCentre) {
  const WrapCase &c = GetParam();
  int32_t newX, newY, stepX, stepY;
  EXPECT_EQ(X11WrapStep({0, 0, 1920, 1080}, 100, 200, c.x, c.y, &newX, &newY, &stepX, &stepY), c.warps);
  EXPECT_EQ((std::vector<int32_t>{newX, newY, stepX, stepY}), (std::vector<int32_t>{c.newX, c.newY, c.stepX, c.stepY}));
}

// An axis warps when the pointer is less than 20 pixels from the screen's edge. At x -81 it is at
// -81 + 100 = 19 on the screen and warps; at -80 it is at 20 and stays. The centre, 960,540, is
// 860,340 in the window, so from 1810 the step is 860 - 1810 = -950. In the corner case both axes
// warp, each with its own step.
INSTANTIATE_TEST_SUITE_P(
    Table, X11Wrap,
    ::testing::Values(WrapCase{"inside", 500, 300, false, 500, 300, 0, 0},
                      WrapCase{"ten_from_the_right", 1810, 300, true, 860, 300, -950, 0},
                      WrapCase{"left_edge_exactly", -81, 300, true, 860, 300, 941, 0},
                      WrapCase{"twenty_from_the_left", -80, 300, false, -80, 300, 0, 0},
                      WrapCase{"bottom_corner", 1815, 870, true, 860, 340, -955, -530}),
    [](const ::testing::TestParamInfo<WrapCase> &info) { return std::string(info.param.label); });

}  // namespace

// The pointer routing of the frame, row by row: the element messages and the platform calls that
// each sequence of platform events gives.
#include <functional>
#include <sstream>

#include "editor/frame.h"
#include "host/platform.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Each row plays a short text script of pointer events into the frame and compares three results:
// the log of the four recording elements, the platform's moves and menus, and the editor state
// that the row checks. Play turns script lines into frame calls and puts their answers into the
// same log as the element messages, so the order between the two is tested as well. Three single
// tests follow for cursors, for an element destroyed during its own press, and for element
// rectangles.
RecordingElement pressable = {"P", Capture::Press, 0, kCursorPointingHand};
RecordingElement lockable = {"L", Capture::PointerLock, 0, kCursorCrosshair};
// Answering 1 to a double click ends the event there; P answers 0 and so gets a press after it.
RecordingElement dial = {"K", Capture::None, 1, kCursorArrow};
RecordingElement ownRightClick = {"O", Capture::None, 0, kCursorArrow};

struct InputRow {
  const char *name;
  int32_t scale;
  // Runs once the elements stand and the scale is set, but before the recordings are cleared, so
  // that its own calls and messages are not compared.
  std::function<void(MyPlugin *)> setUp;
  const char *events;    // one per line, pixels: press|release X Y BUTTON [shift|option], move X Y [DX DY],
                         // wheel N, over X Y, drop X Y
  const char *messages;  // what the elements got (pointer queries left out), units
  const char *calls;     // the platform's moves and menus, in order
  std::function<void(MyPlugin *)> check;
};

void Nothing(MyPlugin *) {}

// Plays the events; the answers of EditorMouseButton and EditorDragOver are logged as "=0" or "=1".
void Play(MyPlugin *ui, const char *events) {
  std::istringstream lines(events);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string verb, modifier;
    // Numbers that a line leaves out stay 0, so "move 120 130" has no relative motion.
    int32_t a = 0, b = 0, c = 0, d = 0;
    words >> verb >> a >> b;
    if (verb == "press" || verb == "release") {
      words >> c >> modifier;
      bool locked = EditorMouseButton(ui, a, b, c, verb == "press", modifier == "shift", modifier == "option");
      // Pushed after the call returns, so the answer stands behind the messages that the call
      // sent. It is 1 when the press locked the pointer, as on L.
      MessageLog().push_back(locked ? "=1" : "=0");
    } else if (verb == "move") {
      words >> c >> d;
      EditorMouseMoved(ui, a, b, c, d, false, false);
    } else if (verb == "wheel") {
      // The wheel carries no position and goes to where the pointer was last, so its row first
      // moves onto K. There a wheel of -2 arrives as -144.
      EditorMouseWheel(ui, a);
    } else if (verb == "over") {
      MessageLog().push_back(EditorDragOver(ui, a, b) ? "=1" : "=0");
    } else if (verb == "drop") {
      // The names are separated by a zero byte. The written one at the end and the literal's own
      // terminator together close the list with two.
      EditorFileDrop(ui, a, b, "/tmp/one.wav\0/tmp/two.wav\0");
    }
  }
}

// Other platform calls, such as setting the cursor, are skipped, so that rows need not list them.
std::string PlatformMovesAndMenus() {
  std::string text;
  for (const TestPlatformCall &call : TestPlatformCalls()) {
    std::string entry;
    if (call.function == "PlatformMoveMouseRelative") entry = "move(" + call.arguments[0] + "," + call.arguments[1] + ")";
    else if (call.function == "PlatformMenuShow2") entry = "menu(" + call.arguments[0] + ")";
    else continue;
    if (!text.empty()) text += " ";
    text += entry;
  }
  return text;
}

// As the rows show, 6 is a left press, 12 a captured move, 14 the end of a capture, 16 a plain
// move and 11 the wheel. A right click gives 7 and 8, a reset click 9, a double click 10, files
// held over an element 3 and files dropped 15. For files, "over -1 -1" enters the window and "over
// -1 -2" leaves it.
const InputRow kRows[] = {
    {"press, drag and release", 100, Nothing, "press 110 110 1\nmove 120 130\nrelease 120 130 1",
     "P:6@110,110 =0 P:12@120,130 P:14@120,130 =0", "", Nothing},
    {"a right release also ends a press", 100, Nothing, "press 110 110 1 shift\nrelease 111 111 3",
     "P:6@110,110+s =0 P:14@111,111 =0", "", Nothing},
    {"pointer-locked drag: the origin moves against the pointer and the pointer goes back", 100, Nothing,
     "press 210 110 1\nmove 215 110 5 0\nmove 215 113 0 3\nrelease 212 111 1",
     "L:6@210,110 =1 L:12@210,110 L:12@210,110 L:14@212,111 =0", "move(-2,-1)",
     [](MyPlugin *ui) {
       // The press sets the origin to 210,110 and the motions 5,0 and 0,3 are subtracted, giving
       // 205,107. The release at 212,111 then moves the pointer by -2,-1, back to the press.
       EXPECT_EQ(ui->editor.dragOriginX, 205);
       EXPECT_EQ(ui->editor.dragOriginY, 107);
       EXPECT_EQ(ui->editor.dragged, nullptr);
     }},
    {"the locked pointer's position stays at the press", 100, Nothing, "press 210 110 1\nmove 230 140 20 30",
     "L:6@210,110 =1 L:12@210,110", "",
     [](MyPlugin *ui) {
       // Only the relative motion counts during a lock; the 230,140 of the move is not stored.
       EXPECT_EQ(ui->lastPointerX, 210);
       EXPECT_EQ(ui->lastPointerY, 110);
     }},
    {"a double click that is answered is not a press", 100, Nothing, "press 310 110 4", "K:10@310,110 =0", "",
     Nothing},
    {"a double click that is not answered falls back to a press", 100, Nothing, "press 110 110 4\nrelease 110 110 1",
     "P:10@110,110 P:6@110,110 =0 P:14@110,110 =0", "", Nothing},
    {"the wheel reaches the element under the pointer", 100, Nothing, "move 310 110\nwheel -2",
     "K:16@310,110 K:11@310,110~-144", "", Nothing},
    {"the wheel during a drag does nothing", 100, Nothing, "press 110 110 1\nwheel 3\nrelease 110 110 1",
     "P:6@110,110 =0 P:14@110,110 =0", "", Nothing},
    {"middle and Option clicks reset", 100, Nothing, "press 310 110 2\nrelease 310 110 2\npress 310 110 1 option",
     "K:9@310,110 =0 =0 K:9@310,110 =0", "", Nothing},
    {"a right click on a parameter opens its context menu", 100, Nothing,
     "press 310 110 3 shift\nrelease 310 110 3", "K:7@310,110+s =0 =0", "menu(Reset; Copy; Paste)", Nothing},
    {"an element with its own right click gets the release", 100, Nothing, "press 410 110 3\nrelease 410 110 3",
     "O:7@410,110 =0 O:8@410,110 =0", "", Nothing},
    {"a right click on the background opens the background menu", 100, Nothing, "release 700 500 3", "=0",
     "menu(Main page [checked]; Effects page; -; Panic)", Nothing},
    {"a right click on a preview area of the page opens its menu", 100,
     [](MyPlugin *ui) { ui->editor.previews[3] = {600, 480, 200, 50, 0, nullptr, 1}; }, "release 700 500 3", "=0",
     "menu(Oscilloscope; Harmonic levels [checked])", Nothing},
    {"a preview area of the other page is background", 100,
     [](MyPlugin *ui) { ui->editor.previews[3] = {600, 480, 200, 50, 1, nullptr, 0}; }, "release 700 500 3", "=0",
     "menu(Main page [checked]; Effects page; -; Panic)", Nothing},
    {"a right click on the background with a popup open does nothing", 100,
     [](MyPlugin *ui) { EditorShowPopup(&ui->editor, EDITOR_POPUP_BLANK); }, "release 700 500 3", "=0", "", Nothing},
    {"a left click on the background cancels MIDI learn", 100,
     [](MyPlugin *ui) {
       // Learning and a popup are both active at the start, to show that one click on the
       // background ends both.
       ui->midiLearnAction.store(MIDI_LEARN_NEXT_PATCH);
       EditorShowPopup(&ui->editor, EDITOR_POPUP_BLANK);
     },
     "press 700 500 1\nrelease 700 500 1", "=0 =0", "",
     [](MyPlugin *ui) {
       EXPECT_EQ(ui->midiLearnAction.load(), MIDI_LEARN_NONE);
       EXPECT_EQ(ui->editor.popupId, EDITOR_POPUP_NONE);
     }},
    {"files dragged over the window, then away", 100, Nothing, "over -1 -1\nover 110 110\nover 700 500",
     "=1 P:3@110,110 =1 =0", "", [](MyPlugin *ui) { EXPECT_EQ(ui->editor.fileDragActive, 1); }},
    {"files leaving the window clear the drop overlay", 100, Nothing, "over -1 -1\nover -1 -2", "=1 =1", "",
     [](MyPlugin *ui) { EXPECT_EQ(ui->editor.fileDragActive, 0); }},
    {"dropped files reach the element under the pointer", 100, Nothing, "over -1 -1\ndrop 110 110",
     "=1 P:15@110,110", "", [](MyPlugin *ui) { EXPECT_EQ(ui->editor.fileDragActive, 0); }},
    {"pixels become units at 200 %", 200, Nothing, "press 220 220 1\nmove 300 261\nrelease 301 261 1",
     "P:6@110,110 =0 P:12@150,130 P:14@150,130 =0", "", Nothing},
};

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
struct FrameInput : EditorFixture, ::testing::WithParamInterface<InputRow> {};

TEST_P(FrameInput, GivesTheMessagesAndCallsOfItsRow) {
  const InputRow &row = GetParam();
  Add(editor->mainList, &pressable, 100, 100, 50, 50);
  Add(editor->mainList, &lockable, 200, 100, 50, 50, 0);
  Add(editor->mainList, &dial, 300, 100, 50, 50, 0);
  // O is bound to parameter 0 like K, so the flag alone decides that it gets messages 7 and 8
  // where K gets the context menu.
  Add(editor->mainList, &ownRightClick, 400, 100, 50, 50, 0, UI_ELEMENT_OWN_RIGHT_CLICK);
  // Elements are placed in units and events come in pixels. At 200, pixel 220 becomes unit 110,
  // and 261 becomes 130 with the half dropped.
  uiState.scale = row.scale;
  row.setUp(ui);
  TestPlatformReset();
  MessageLog().clear();
  Play(ui, row.events);
  EXPECT_EQ(Log(), row.messages);
  EXPECT_EQ(PlatformMovesAndMenus(), row.calls);
  EXPECT_EQ(editor->dirty, 1);
  row.check(ui);
}

// Test names may hold only letters, digits and underscores, so the index stands in for the row's
// name. A row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Rows, FrameInput, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<InputRow> &info) { return "row" + std::to_string(info.index); });

TEST_F(EditorFixture, EveryPointerEventSetsTheCursorTheElementAsks) {
  Add(editor->mainList, &pressable, 100, 100, 50, 50);
  EditorMouseMoved(ui, 110, 110, 0, 0, false, false);
  // Nothing lies under this point, so the cursor must go back to the arrow.
  EditorMouseMoved(ui, 700, 500, 0, 0, false, false);
  auto cursors = TestPlatformCallsOf("PlatformCursorSet");
  ASSERT_EQ(cursors.size(), 2u);
  EXPECT_EQ(cursors[0][0], std::to_string(kCursorPointingHand));
  EXPECT_EQ(cursors[1][0], std::to_string(kCursorArrow));
}

TEST_F(EditorFixture, AnElementDestroyedByItsOwnPressIsFreedOnlyAfterTheCall) {
  // Static, because a lambda that captures could not be converted to the plain handler pointer.
  static UIElementList *list;
  list = editor->mainList;
  UIElement element = UIElementMakeDefault();
  element.x = 100, element.y = 100, element.width = 50, element.height = 50;
  element.handler = [](SynthInstance *, EditorState *editor, MyPlugin *, UIElement *self, int32_t message, void *) {
    // Acting on the press alone keeps messages sent during the destruction from starting it again.
    if (message != UI_MSG_LEFT_DOWN) return;
    UIElementDestroyChildren(list, editor);
    self->x = 0;  // still ours to touch: the router holds a reference
  };
  UIElementListAppend(editor->mainList, &element);
  EXPECT_FALSE(EditorMouseButton(ui, 110, 110, EDITOR_BUTTON_LEFT, true, false, false));
  EXPECT_EQ(editor->mainList->count, 0u);
}

TEST_F(EditorFixture, TheElementRectangleIsInPixelsOrThePointer) {
  // The odd 301 and 51 make the rounding visible: at 150 % they are 451.5 and 76.5, and the
  // fraction is dropped.
  UIElement *element = Add(editor->mainList, &dial, 301, 100, 51, 50);
  uiState.scale = 150;
  int32_t x, y, w, h;
  EditorGetElementRect(ui, element, &x, &y, &w, &h);
  EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({451, 150, 76, 75}));
  EditorMouseMoved(ui, 33, 44, 0, 0, false, false);
  // Without an element the rectangle is the last pointer position in pixels, not scaled, with a
  // width of 0. An output that is not wanted may be null.
  EditorGetElementRect(ui, nullptr, &x, &y, &w, nullptr);
  EXPECT_EQ(std::vector<int32_t>({x, y, w}), std::vector<int32_t>({33, 44, 0}));
}

}  // namespace

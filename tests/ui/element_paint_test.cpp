// The painting passes over element lists: visibility and order, the disabled byte, the focus ring,
// the modulation-assignment view and the drop-target hints.
#include <string>
#include <vector>

#include "tests/support/test_platform.h"
#include "tests/ui/element_fixture.h"
#include "ui/element_handlers.h"

namespace {

// Draws lists of recording elements and checks two results: the messages they receive and the
// pixels that change. PaintRecorder appends each message to this shared vector as text that starts
// with the element's x, so elements in one test need different x values to be told apart. The
// fixture empties the vector and points the editor's canvas at a fresh 100 by 100 bitmap of opaque
// black, against which the pixel checks compare.
std::vector<std::string> painted;

UI_HANDLER(PaintRecorder) {
  (void)synth, (void)editor, (void)ui;
  std::string tag = std::to_string(element->x);
  if (message == UI_MSG_PAINT) {
    // The first byte behind data tells the assignment view from ordinary painting.
    painted.push_back(tag + (static_cast<uint8_t *>(data)[0] ? ":assign" : ":paint") + (element->disabled ? "-off" : ""));
  } else if (message == UI_MSG_DROP_QUERY) {
    auto *info = static_cast<UIPointerInfo *>(data);
    painted.push_back(tag + ":drop?" + std::to_string(info->x));
    // A positive value makes the element accept files; the default of 0 declines.
    info->result = element->value > 0;
  }
}

}  // namespace

struct ElementPaint : ElementFixture {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(100 * 100, 0xFF000000);
  void SetUp() override {
    ElementFixture::SetUp();
    // The canvas holds a bare pointer into the vector, so pixels must not be resized after this.
    editor->canvas = Bitmap{pixels.data(), 100, 100};
    PaletteSetDefaults();
    painted.clear();
  }
  uint32_t At(int x, int y) const { return pixels[y * 100 + x]; }
};

TEST_F(ElementPaint, PaintsVisibleElementsThenTheirChildrenWithTheDisabledByte) {
  int16_t delayTime = ParameterIndex("Delay Time");
  int32_t delaySwitch = parameterTable[delayTime].enablingSwitch;
  ASSERT_GT(delaySwitch, 0);
  UIElement *parent = Add(editor->mainList, 10, 10, 20, 20, PaintRecorder);
  parent->parameter = delayTime;
  Add(UIElementChildList(parent), 11, 11, 5, 5, PaintRecorder);
  Add(editor->mainList, 40, 10, 20, 20, PaintRecorder)->page = 7;
  Add(editor->mainList, 60, 10, 20, 20, PaintRecorder);
  // A switch at 0.25 counts as off and, further down, one at 0.5 as on.
  synth->liveParameters[delaySwitch] = 0.25f;
  UIDrawElements(synth, editor, ui, editor->mainList, false);
  // The element at 40 is missing because page 7 is not the current page. The child at 11 has no
  // parameter of its own, so it is not marked off with its parent.
  EXPECT_EQ(painted, (std::vector<std::string>{"10:paint-off", "11:paint", "60:paint"}));
  painted.clear();
  synth->liveParameters[delaySwitch] = 0.5f;
  UIDrawElements(synth, editor, ui, editor->mainList, true);  // nothing but the polyphony display
  EXPECT_TRUE(painted.empty());
  UIDrawElements(synth, editor, ui, editor->mainList, false);
  EXPECT_EQ(painted[0], "10:paint");
}

TEST_F(ElementPaint, TheFocusRingLiesJustOutsideTheFocusedElement) {
  UIElement *focused = Add(editor->mainList, 20, 20, 10, 10, PaintRecorder);
  Add(editor->popupList, 50, 50, 10, 10, PaintRecorder);
  UIFocusSetElement(editor, focused);
  TestPlatformReset();
  UIDrawElements(synth, editor, ui, editor->popupList, false);  // not this list's element
  EXPECT_EQ(At(18, 18), 0xFF000000u);
  UIDrawElements(synth, editor, ui, editor->mainList, false);
  uint32_t ring = UIColourFromABGR(0xFF0033FF);
  // The element covers 20 to 29. The ring takes 17 to 19 on the left and begins at 30 on the
  // right, leaving 16 and the element's middle untouched.
  EXPECT_EQ(At(17, 25), ring);
  EXPECT_EQ(At(19, 25), ring);
  EXPECT_EQ(At(30, 25), ring);
  EXPECT_EQ(At(16, 25), 0xFF000000u);
  EXPECT_EQ(At(25, 25), 0xFF000000u);
  // Two draws but one question: the popup list, which lacks the focused element, did not ask.
  EXPECT_EQ(TestPlatformCallsOf("PlatformIsFocusRingVisible").size(), 1u);
}

TEST_F(ElementPaint, AssignmentViewPaintsTargetsOnly) {
  int16_t modulatable = -1, fixed = -1;
  // Looks for one parameter of each kind, passing over those with an enabling switch so that no
  // switch can disable the test's elements.
  for (int16_t i = 1; i < PARAMETER_COUNT && (modulatable < 0 || fixed < 0); i++) {
    if (parameterTable[i].enablingSwitch) continue;
    (parameterTable[i].modulatable ? modulatable : fixed) = i;
  }
  Add(editor->mainList, 1, 0, 5, 5, PaintRecorder)->parameter = modulatable;
  Add(editor->mainList, 2, 0, 5, 5, PaintRecorder)->parameter = fixed;
  Add(editor->mainList, 3, 0, 5, 5, PaintRecorder)->flags |= UI_ELEMENT_ALLOW_IN_MOD_ASSIGN;
  UIElement *disabled = Add(editor->mainList, 4, 0, 5, 5, PaintRecorder);
  disabled->parameter = modulatable;
  disabled->disabled = 1;
  editor->pickerParameter = fixed;
  UIDrawClickTargets(synth, editor, ui, editor->mainList);
  // 3 has no parameter and gets in by its flag alone; 2 is not modulatable, and 4 is modulatable
  // but disabled.
  EXPECT_EQ(painted, (std::vector<std::string>{"1:assign", "3:assign"}));
}

TEST_F(ElementPaint, DropHintsFrameTheElementsThatTakeFiles) {
  Add(editor->mainList, 20, 20, 10, 10, PaintRecorder)->value = 1;
  Add(editor->mainList, 60, 20, 10, 10, PaintRecorder);
  UIDrawDropTargetHints(synth, editor, ui, editor->mainList);
  // Each element is asked first, with its own x as the position, and only the one that accepts is
  // painted again.
  EXPECT_EQ(painted, (std::vector<std::string>{"20:drop?20", "20:paint", "60:drop?60"}));
  EXPECT_NE(At(18, 25), 0xFF000000u);  // the border block, 3 units out
  EXPECT_EQ(At(16, 25), 0xFF000000u);
  EXPECT_NE(At(25, 25), At(18, 25));   // the fill over the element itself
  EXPECT_EQ(At(58, 25), 0xFF000000u);
}

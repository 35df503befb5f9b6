// The toolkit's own kinds: the scroll bar's paging, wheel, drag and clamping; text buttons that
// activate on a release inside them; labels drawn in their colour.
#include <vector>

#include "tests/ui/element_fixture.h"
#include "ui/element_handlers.h"
#include "ui/text.h"

namespace {

// The bar changes this through the pointer that TwentyFiveRows hands out, so a case sets its start
// here and reads the result back here.
int32_t scrollPosition;

// Shows 10 of 25 rows, so the furthest position is 25 - 10 = 15, the upper limit expected below.
void TwentyFiveRows(UIElement *, MyPlugin *, int32_t, UIScrollState *out, int32_t, void *) {
  *out = UIScrollState{10, 25, &scrollPosition};
}

int activations;
void *activatedWith;

void Activated(MenuContext context) {
  activations++;
  activatedWith = context.user;
}

}  // namespace

using ScrollBar = ElementFixture;

TEST_F(ScrollBar, PagesWheelsDragsAndStaysInRange) {
  // Track from y 4 to 104: each of the 25 rows is 4 units, the thumb 40.
  UIElement *bar = Add(editor->popupList, 0, 0, 12, 108, WidgetScrollBarMessage);
  bar->scrollCallback = TwentyFiveRows;
  // At position p the thumb spans y 4 + 4p to 44 + 4p; at 10 that is 44 to 84, so a click at 10
  // lies above it. Paging moves by 5 rows: 12 + 5 is cut to 15, and 2 - 5 to 0.
  struct Case {
    const char *name;
    int32_t start;
    int32_t message, y, wheel;
    int32_t expected;
  } cases[] = {
      {"click below the thumb pages down", 0, UI_MSG_LEFT_DOWN, 60, 0, 5},
      {"click above the thumb pages up", 10, UI_MSG_LEFT_DOWN, 10, 0, 5},
      {"paging stops at the end", 12, UI_MSG_LEFT_DOWN, 100, 0, 15},
      {"paging stops at the start", 2, UI_MSG_LEFT_DOWN, 5, 0, 0},
      {"one wheel notch up", 10, UI_MSG_WHEEL, 0, 72, 0},
      {"one wheel notch down", 10, UI_MSG_WHEEL, 0, -72, 15},
      {"a stored position past the end is pulled back", 40, UI_MSG_WHEEL, 0, 0, 15},
  };
  for (const Case &c : cases) {
    scrollPosition = c.start;
    UIPointerInfo info{};
    info.y = c.y;
    info.wheel = c.wheel;
    UIElementSend(synth, editor, ui, bar, c.message, &info);
    EXPECT_EQ(scrollPosition, c.expected) << c.name;
    // Paging and the wheel must leave nothing captured; only a press on the thumb may do so.
    EXPECT_EQ(editor->pressed, nullptr) << c.name;
  }
  // A press on the thumb captures the bar; dragging moves the thumb with the pointer.
  scrollPosition = 0;
  UIPointerInfo info{};
  info.y = 10;
  UIElementSend(synth, editor, ui, bar, UI_MSG_LEFT_DOWN, &info);
  EXPECT_EQ(editor->pressed, bar);
  // The offset is measured from the thumb's top: 10 - 4 = 6 with the thumb at the start of the
  // track. Dragging to 30 then gives 30 - 6 - 4 = 20 units, or row 5.
  EXPECT_EQ(editor->scrollGrabOffset, 6);
  info.y = 10 + 20;  // 20 units is five rows
  UIElementSend(synth, editor, ui, bar, UI_MSG_DRAG, &info);
  EXPECT_EQ(scrollPosition, 5);
  // Far past the track's end, to show that dragging is clamped too.
  info.y = 500;
  UIElementSend(synth, editor, ui, bar, UI_MSG_DRAG, &info);
  EXPECT_EQ(scrollPosition, 15);
}

using TextButton = ElementFixture;

TEST_F(TextButton, ActivatesOnAReleaseInsideOrTheSpaceKey) {
  int argument = 0;
  UIElement *button = PopupAddTextButton(editor, 10, 10, 80, 20, U"Import", Activated, &argument, UI_ICON_DROP_DOWN);
  ASSERT_NE(button, nullptr);
  int32_t role = 0;
  UIElementSend(synth, editor, ui, button, UI_MSG_ROLE, &role);
  EXPECT_EQ(role, UI_ROLE_BUTTON);
  activations = 0;
  // The button spans x 10 to 90, so a release at 95 must not activate it although the press was
  // inside.
  struct Case {
    int32_t releaseX;
    int expected;
  } cases[] = {{50, 1}, {95, 0}};
  for (const Case &c : cases) {
    activations = 0;
    UIPointerInfo press{};
    press.x = 50, press.y = 15;
    UIElementSend(synth, editor, ui, button, UI_MSG_LEFT_DOWN, &press);
    EXPECT_EQ(editor->pressed, button);
    UIElementSendRelease(synth, editor, ui, c.releaseX, 15);
    EXPECT_EQ(activations, c.expected) << c.releaseX;
    EXPECT_FALSE(button->flags & UI_ELEMENT_PRESSED);
  }
  activations = 0;
  // The button takes the focus before the keys are sent; a down and an up together must count as
  // one activation.
  UIFocusSetElement(editor, button);
  UIHandleKeyCommand(ui, UI_MSG_KEY_DOWN);
  UIHandleKeyCommand(ui, UI_MSG_KEY_UP);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(activatedWith, &argument);
}

TEST_F(TextButton, PaintsItsBoxAndLabelWithinItsShadow) {
  std::vector<uint32_t> pixels(200 * 60, 0xFF000000);
  editor->canvas = Bitmap{pixels.data(), 200, 60};
  PaletteSetDefaults();
  UIElement *button = PopupAddTextButton(editor, 20, 20, 100, 20, U"Go", Activated, nullptr, UI_ICON_NONE);
  UIElement *label = PopupAddTextLabel(editor, 130, 20, 60, 20, U"", UI_ALIGN_LEFT, 0);
  ASSERT_NE(label, nullptr);
  UIDrawElements(synth, editor, ui, editor->popupList, false);
  EXPECT_EQ(editor->textClip, nullptr);
  // Inside the button: its gradient; far outside the shadow: untouched.
  EXPECT_NE(pixels[30 * 200 + 25], 0xFF000000u);
  // This pixel is 18 units from the button's corner on both axes; the next one lies beyond the
  // button and also beyond the label, which ends at x 190.
  EXPECT_EQ(pixels[2 * 200 + 2], 0xFF000000u);
  EXPECT_EQ(pixels[55 * 200 + 195], 0xFF000000u);
  (void)button;
}

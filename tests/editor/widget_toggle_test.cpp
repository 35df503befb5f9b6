// Toggles and radios: press and release, dragging off, the key, the checked state and the hint.
#include "tests/editor/widget_fixture.h"

namespace {

void Click(WidgetFixture *f, UIElement *element, int32_t releaseX) {
  UIPointerInfo press = f->Pointer(element->x + 2, element->y + 2);
  f->Send(element, UI_MSG_LEFT_DOWN, &press);
  UIPointerInfo release = f->Pointer(releaseX, element->y + 2);
  f->Send(element, UI_MSG_DRAG, &release);
  f->Send(element, UI_MSG_RELEASE, &release);
}

TEST_F(WidgetFixture, ToggleFlipsOnAReleaseInside) {
  UIElement *toggle = Add(WidgetToggleMessage, P_MstMono, 100, 100, 40, 15);
  SetLive(P_MstMono, 0.0f);
  Click(this, toggle, 105);
  EXPECT_EQ(Live(P_MstMono), 1.0f);
  EXPECT_EQ(Stored(P_MstMono), 1.0f);
  EXPECT_FALSE(toggle->flags & UI_ELEMENT_PRESSED);
  Click(this, toggle, 105);
  EXPECT_EQ(Live(P_MstMono), 0.0f);
  // Dragged off before the release: nothing.
  Click(this, toggle, 300);
  EXPECT_EQ(Live(P_MstMono), 0.0f);
  // The Space key: pressed on the key, activated on its release.
  Send(toggle, UI_MSG_KEY_DOWN);
  EXPECT_TRUE(toggle->flags & UI_ELEMENT_PRESSED);
  Send(toggle, UI_MSG_KEY_UP);
  EXPECT_EQ(Live(P_MstMono), 1.0f);
  // Disabled: no press, so no activation.
  toggle->disabled = 1;
  editor->pressed = nullptr;
  UIPointerInfo press = Pointer(102, 102);
  Send(toggle, UI_MSG_LEFT_DOWN, &press);
  EXPECT_EQ(editor->pressed, nullptr);
  EXPECT_FALSE(toggle->flags & UI_ELEMENT_PRESSED);
  int32_t role = 0;
  Send(toggle, UI_MSG_ROLE, &role);
  EXPECT_EQ(role, UI_ROLE_TOGGLE);
}

TEST_F(WidgetFixture, RadioWritesItsValueAndIsCheckedOnlyAtIt) {
  float second = 2.0f / 65536, third = 3.0f / 65536;
  UIElement *radio = Add(WidgetToggleMessage, P_Osc1Wave, 100, 100, 40, 15, UI_ELEMENT_RADIO, third);
  SetLive(P_Osc1Wave, second);
  std::fill(headless.pixels.begin(), headless.pixels.end(), 0u);
  uint8_t mode = 0;
  Send(radio, UI_MSG_PAINT, &mode);
  std::vector<uint32_t> unchecked = headless.pixels;
  EXPECT_TRUE(radio->flags & UI_ELEMENT_OWN_RIGHT_CLICK);
  Click(this, radio, 105);
  EXPECT_EQ(Live(P_Osc1Wave), third);
  EXPECT_EQ(Stored(P_Osc1Wave), third);
  std::fill(headless.pixels.begin(), headless.pixels.end(), 0u);
  Send(radio, UI_MSG_PAINT, &mode);
  EXPECT_NE(headless.pixels, unchecked);
  int32_t role = 0;
  Send(radio, UI_MSG_ROLE, &role);
  EXPECT_EQ(role, UI_ROLE_RADIO);
  UIPressedRectangle overlay{};
  Send(radio, UI_MSG_PRESSED_RECTANGLE, &overlay);
  EXPECT_EQ(overlay.dx, 4);
  EXPECT_EQ(overlay.width, 11);
}

TEST_F(WidgetFixture, HintShowsWhilePressedAndStaysWithTheList) {
  UIElement *toggle = Add(WidgetToggleMessage, P_MstMono, 100, 100, 40, 15);
  toggle->data = (void *)UIElementListStoreString(editor->mainList, "Plays one voice at a time.", 26);
  auto paintedPixels = [&] {
    std::fill(headless.pixels.begin(), headless.pixels.end(), 0u);
    Send(toggle, UI_MSG_PRESSED_OVERLAY);
    return headless.pixels.size() - (size_t)std::count(headless.pixels.begin(), headless.pixels.end(), 0u);
  };
  EXPECT_EQ(paintedPixels(), 0u);
  UIPointerInfo press = Pointer(102, 102);
  Send(toggle, UI_MSG_LEFT_DOWN, &press);
  EXPECT_GT(paintedPixels(), 180u * 10);
  // A hint of 200 bytes or more is not shown.
  std::string longer(200, 'x');
  toggle->data = (void *)UIElementListStoreString(editor->mainList, longer.c_str(), longer.size());
  EXPECT_EQ(paintedPixels(), 0u);
  // Destroying the element leaves the hint to the list (the sanitizers see a wrong free).
  UIElementDestroyChildren(editor->mainList, editor);
}

}  // namespace

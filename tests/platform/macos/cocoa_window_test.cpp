/*
 * Checks the window layer against the fake editor: canvas creation and scaling, the conversion of
 * pointer events to editor calls, menu placement, and the helpers for cursors, dropped files and
 * addresses. Positions arrive in points with y going up and reach the editor as pixels with y
 * going down, so many expected values come from a flip and a scale. Tests using the `CocoaTest`
 * fixture start with a 1104 by 696 window size, and some of them send events without creating a
 * window. The plain `TEST` cases call functions that need no fake.
 */
#include "platform/macos/cocoa_window.h"

#include <gtest/gtest.h>

#include "tests/platform/macos/editor_fake.h"
#include "tests/support/wide.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(CocoaTest, TheWindowStartsWithAZeroedCanvasOfTheWindowSize) {
  // The converted path is a temporary that is destroyed at the end of this statement, so nothing
  // may read it through this pointer later.
  PlatformWindow *window = CocoaWindowCreate(ui, Wide("/Users/someone").get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FakeEditor::slot, window);
  EXPECT_EQ(FakeEditor::canvas, window->pixels);
  EXPECT_EQ(window->scaleFactor, 1.0);
  EXPECT_EQ(FakeEditor::calls, (Calls{"canvas 1104x696", "folders"}));
  EXPECT_EQ(std::count(window->pixels, window->pixels + 1104 * 696, 0u), 1104 * 696);
  // The fixture destroys the window again in its teardown, so a second destroy with an empty slot
  // has to be harmless.
  CocoaWindowDestroy(ui);
  EXPECT_EQ(FakeEditor::slot, nullptr);
}

struct PositionCase {
  double scale;
  CocoaPoint point;
  CocoaPixel pixel;
};

TEST(CocoaEventPixel, FlipsAndScalesTowardZero) {
  // The expected y is (695 - y) times the scale, with the fraction dropped. For y = 100.75 at
  // scale 2 that is 594.25 * 2 = 1188.5, giving 1188. Outside the view, y = 696.5 gives -1.5 and
  // so -1, where rounding down would give -2.
  const PositionCase cases[] = {
      {1, {0, 695}, {0, 0}},        {1, {0, 0}, {0, 695}},           {1, {1103.9, 0.5}, {1103, 694}},
      {2, {0, 695}, {0, 0}},        {2, {10.25, 100.75}, {20, 1188}}, {2, {1103.5, 0}, {2207, 1390}},
      {1, {-3.5, 696.5}, {-3, -1}},
  };
  for (const PositionCase &c : cases) {
    CocoaPixel pixel = CocoaEventPixel(c.point, 696, c.scale);
    EXPECT_EQ(pixel.x, c.pixel.x) << c.point.x << "," << c.point.y << " at " << c.scale;
    EXPECT_EQ(pixel.y, c.pixel.y) << c.point.x << "," << c.point.y << " at " << c.scale;
  }
}

// Code 4 is for the press of a double click on button 0. Its release and a third click go back to
// code 1. Button 1 gives 3, and the other buttons tested give 2.
TEST(CocoaButtonCode, MapsButtonsAndDoubleClicks) {
  struct Case {
    int64_t button, clicks;
    bool pressed;
    int code;
  } cases[] = {
      {0, 1, true, 1}, {0, 2, true, 4}, {0, 2, false, 1}, {0, 3, true, 1}, {1, 1, true, 3},
      {1, 2, false, 3}, {2, 1, true, 2}, {5, 1, false, 2},
  };
  for (const Case &c : cases) EXPECT_EQ(CocoaButtonCode(c.button, c.clicks, c.pressed), c.code) << c.button << c.clicks;
}

TEST_F(CocoaTest, ButtonsCarryShiftAndOptionAndAClaimedPressLocksThePointer) {
  PlatformWindow *window = CocoaWindowCreate(ui, nullptr);
  FakeEditor::calls.clear();
  FakeEditor::claimPress = true;
  // Control is held too, but the editor's button entry takes only shift and option, so it does not
  // appear in the log.
  EXPECT_EQ(CocoaWindowMouseButton(ui, window, {5, 6}, 0, 1, true, kCocoaShift | kCocoaControl), kCocoaPointerLock);
  EXPECT_EQ(CocoaWindowMouseButton(ui, window, {5, 6}, 1, 1, true, 0), kCocoaPointerNone);  // already locked
  // Any release ends the lock, and a second release has nothing to undo. The editor still receives
  // all these events, including the press that came while the pointer was locked.
  EXPECT_EQ(CocoaWindowMouseButton(ui, window, {7, 8}, 0, 1, false, kCocoaOption), kCocoaPointerUnlock);
  EXPECT_EQ(CocoaWindowMouseButton(ui, window, {7, 8}, 0, 1, false, 0), kCocoaPointerNone);
  FakeEditor::claimPress = false;
  EXPECT_EQ(CocoaWindowMouseButton(ui, window, {1, 1}, 0, 2, true, 0), kCocoaPointerNone);
  EXPECT_EQ(FakeEditor::calls, (Calls{"button 5 6 1 1 shift=1 option=0", "button 5 6 3 1 shift=0 option=0",
                                      "button 7 8 1 0 shift=0 option=1", "button 7 8 1 0 shift=0 option=0",
                                      "button 1 1 4 1 shift=0 option=0"}));
}

TEST_F(CocoaTest, MovesCarryUnscaledDeltasWithControlAndShift) {
  // The deltas lose their fraction toward zero, so 3.9 becomes 3 and -2.7 becomes -2. The wheel
  // value is cut in the same way.
  CocoaWindowMouseMoved(ui, {40, 50}, 3.9, -2.7, kCocoaControl);
  CocoaWindowMouseMoved(ui, {0, 0}, 0, 0, kCocoaShift | kCocoaOption);
  CocoaWindowWheel(ui, -2.9);
  // A hover reset is an ordinary move to -1,-1, a position outside the canvas, with no delta and
  // no modifiers.
  CocoaHoverReset(ui);
  EXPECT_EQ(FakeEditor::calls, (Calls{"moved 40 50 3 -2 control=1 shift=0", "moved 0 0 0 0 control=0 shift=1",
                                      "wheel -2", "moved -1 -1 0 0 control=0 shift=0"}));
}

TEST_F(CocoaTest, ABackingScaleOfTwoDoublesTheCanvasOnce) {
  PlatformWindow *window = CocoaWindowCreate(ui, nullptr);
  FakeEditor::calls.clear();
  // The result tells whether the scale changed. The window starts at 1, so this call does nothing
  // and logs nothing.
  EXPECT_FALSE(CocoaWindowFollowScale(ui, window, 1.0));
  EXPECT_TRUE(CocoaWindowFollowScale(ui, window, 2.0));
  EXPECT_FALSE(CocoaWindowFollowScale(ui, window, 2.0));
  EXPECT_EQ(window->width, 2208);
  EXPECT_EQ(window->height, 1392);
  // Resizing may move the pixel buffer, so the editor must be handed the current pointer before it
  // draws again.
  EXPECT_EQ(FakeEditor::canvas, window->pixels);
  EXPECT_EQ(FakeEditor::calls, (Calls{"scale 2", "canvas 2208x1392", "dirty"}));
  // A UI scale change keeps the backing scale: the window size at 150 % times 2.
  FakeEditor::windowWidth = 1656;
  FakeEditor::windowHeight = 1044;
  EXPECT_TRUE(CocoaWindowResize(ui, window));
  EXPECT_EQ(window->width, 3312);
  EXPECT_EQ(window->height, 2088);
  // The window size stays at 1656 by 1044, so a backing scale of 1.5 gives 2484 by 1566. Both
  // scales are applied to the base size, not to the last canvas.
  EXPECT_TRUE(CocoaWindowFollowScale(ui, window, 1.5));
  EXPECT_EQ(window->width, 2484);
  EXPECT_EQ(window->height, 1566);
}

TEST_F(CocoaTest, AMenuOpensBelowItsAnchorInViewPoints) {
  PlatformWindow *window = CocoaWindowCreate(ui, nullptr);
  FakeEditor::rect[0] = 100;
  FakeEditor::rect[1] = 40;
  FakeEditor::rect[2] = 80;
  FakeEditor::rect[3] = 20;
  CocoaPoint at = CocoaMenuLocation(ui, window, nullptr);
  EXPECT_EQ(at.x, 100);
  // The view's y axis goes up, so the anchor's top, its height and one more pixel are taken from
  // the canvas height: 635.
  EXPECT_EQ(at.y, 696 - 40 - 20 - 1);
  CocoaWindowFollowScale(ui, window, 2.0);
  FakeEditor::rect[0] = 200;
  FakeEditor::rect[1] = 80;
  FakeEditor::rect[2] = 160;
  FakeEditor::rect[3] = 40;
  at = CocoaMenuLocation(ui, window, nullptr);
  EXPECT_EQ(at.x, 100);
  // The one-pixel gap is subtracted before the division by the scale, so it is half a point here
  // and y is 635.5, not 635.
  EXPECT_EQ(at.y, (1392 - 80 - 40 - 1) / 2.0);
}

TEST(CocoaDropList, TakesTheFirstPathAsAWideListEndedByAnEmptyPath) {
  const char *three[] = {"/Users/a/b\xc3\xa9.wav", "/x.wav", "/y.wav"};
  WidePointer list(CocoaDropList(three, 3));
  ASSERT_NE(list, nullptr);
  size_t length = strlen(three[0]);
  EXPECT_EQ(Narrow(list.get()), three[0]);
  // The path is 16 bytes long and the byte 0xc3 is at index 10. The cell holds it sign-extended,
  // so comparing it with plain 0xc3 would fail.
  EXPECT_EQ(list.get()[length - 6], static_cast<WideChar>(0xffffffc3));  // one cell per byte
  EXPECT_EQ(list.get()[length + 1], 0u);                                  // the empty path ending the list
  const char *empty[] = {""};
  EXPECT_EQ(CocoaDropList(empty, 1), nullptr);
  EXPECT_EQ(CocoaDropList(three, 0), nullptr);
}

TEST(CocoaDropList, NarrowsToTheEditorsByteList) {
  const char *one[] = {"/Users/a/b\xc3\xa9.wav"};
  WidePointer list(CocoaDropList(one, 1));
  // A list written by hand, because `CocoaDropList` keeps just the first path. It checks that
  // narrowing goes on past the first terminator and reduces 0xffffffc3 to one byte.
  const WideChar two[] = {'/', 'a', 0, 'b', 0xffffffc3, 0, 0};
  for (const WideChar *wide : {static_cast<const WideChar *>(list.get()), two}) {
    char *bytes = CocoaDropListBytes(wide);
    ASSERT_NE(bytes, nullptr);
    std::string all;
    // Each step jumps over a path and its terminator; the loop ends at the empty path, so a
    // missing final zero would make it run past the buffer.
    for (const char *path = bytes; *path; path += strlen(path) + 1) all += std::string(path) + "|";
    EXPECT_EQ(all, wide == two ? "/a|b\xc3|" : std::string(one[0]) + "|");
    free(bytes);
  }
  const WideChar empty[] = {0, 0};
  char *none = CocoaDropListBytes(empty);
  // An empty list still yields an allocated buffer that the caller frees, whereas `CocoaDropList`
  // answers null when it has no path.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none[0], 0);
  free(none);
}

TEST(CocoaCursorFor, ShowsTheArrowForTheResizeCornerAndIgnoresUnknownKinds) {
  EXPECT_EQ(CocoaCursorFor(0), kCocoaCursorArrow);
  EXPECT_EQ(CocoaCursorFor(1), kCocoaCursorCrosshair);
  EXPECT_EQ(CocoaCursorFor(2), kCocoaCursorPointingHand);
  EXPECT_EQ(CocoaCursorFor(3), kCocoaCursorArrow);
  EXPECT_EQ(CocoaCursorFor(4), kCocoaCursorUnchanged);
  EXPECT_EQ(CocoaCursorFor(-1), kCocoaCursorUnchanged);
}

TEST(CocoaClassifyAddress, FoldersAddressesAndTextThatIsNotUTF8) {
  struct Case {
    const char *text;
    CocoaAddressKind kind;
  } cases[] = {
      {"/Users/someone/Documents/Tamsine", kCocoaAddressFolder},
      {"/", kCocoaAddressFolder},
      {"https://example.org/tamsine", kCocoaAddressWeb},
      {"", kCocoaAddressWeb},
      {"Users/relative", kCocoaAddressWeb},
      {"/bad\xff", kCocoaAddressNone},
      {"\xc0\xaf", kCocoaAddressNone},        // an overlong '/'
      {"\xed\xa0\x80", kCocoaAddressNone},    // a surrogate
      {"/caf\xc3\xa9", kCocoaAddressFolder},
  };
  for (const Case &c : cases) {
    char *utf8 = nullptr;
    EXPECT_EQ(CocoaClassifyAddress(Wide(c.text).get(), &utf8), c.kind) << c.text;
    // The kind is used as a condition, which relies on `kCocoaAddressNone` being zero. With that
    // kind no text is returned; otherwise the caller owns the UTF-8 copy.
    EXPECT_EQ(utf8 ? std::string(utf8) : std::string("(none)"), c.kind ? c.text : "(none)");
    free(utf8);
  }
}

}  // namespace

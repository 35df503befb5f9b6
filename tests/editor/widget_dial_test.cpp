// Dials: drags at two UI scales, the wheel and the step keys, the reset toggle and the frames painted.
#include <cmath>
#include <vector>

#include "engine/status.h"
#include "tests/editor/widget_fixture.h"
#include "ui/palette.h"

namespace {

// Sends a dial the messages of a drag, the wheel, the step keys and a reset, then compares the
// live parameter with the expected value and often with the patch's stored copy. A drag needs its
// order kept: the origin is set, the press takes the value as base, and each drag message works
// from that base. The parameter and frame functions are also called directly with values at and
// beyond their limits. DialPixels paints a lone dial on black, so whole images can be compared.
struct DragCase {
  int32_t scale;
  int16_t parameter;
  bool inverted, shift;
  float start;
  int32_t travel;  // design units, upwards negative
  float expected;
};

// The fixture's SetUp has already opened an editor at scale 100; each case opens it again at its
// own scale before adding the dial.
class DialDrag : public WidgetFixture, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DialDrag, WritesTheLiveValueAndThePatchSlot) {
  const DragCase &c = GetParam();
  Open(c.scale);
  UIElement *dial = Add(WidgetDialMessage, c.parameter, 100, 100, 60, 60, c.inverted ? UI_ELEMENT_INVERTED_DIAL : 0);
  // The value must be set before the press, as the drag counts from the value the dial had when
  // pressed.
  SetLive(c.parameter, c.start);
  editor->dragOriginY = 300;  // pixels
  Send(dial, UI_MSG_LEFT_DOWN);
  ASSERT_EQ(editor->dragged, dial);
  // The origin is in pixels but the pointer is in design units. At scale 150 the origin of 300
  // becomes 200, so a travel of -200 puts the pointer at 0 and still means 200 units.
  UIPointerInfo info = Pointer(0, 300 * 100 / c.scale + c.travel, c.shift);
  Send(dial, UI_MSG_DRAG, &info);
  EXPECT_NEAR(Live(c.parameter), c.expected, 1e-5);
  // Compared exactly: both places must hold the same float, not just close ones.
  EXPECT_EQ(Stored(c.parameter), Live(c.parameter));
}

// The volume covers its range in 200 units, so 40 down takes 0.6 to 0.4. The semitone dial is
// finer, 0.003 a unit, so 100 up gives 0.3. With Shift, 50 up gives 0.15 of 72 semitones, 10.8,
// which snaps to 12 and gives 1/6. A start of 0.75 is 54 semitones, midway between 48 and 60, and
// goes to 48, or 2/3. Shift leaves the volume as it is.
INSTANTIATE_TEST_SUITE_P(Cases, DialDrag,
                         ::testing::Values(DragCase{100, P_MstVol, false, false, 0.0f, -200, 1.0f},
                                           DragCase{150, P_MstVol, false, false, 0.0f, -200, 1.0f},
                                           DragCase{150, P_MstVol, false, false, 0.0f, -100, 0.5f},
                                           DragCase{100, P_MstVol, false, false, 0.6f, 40, 0.4f},
                                           DragCase{100, P_MstVol, false, false, 0.1f, 100, 0.0f},
                                           DragCase{100, P_Osc1Coar, false, false, 0.0f, -100, 0.3f},
                                           DragCase{150, P_Osc1Coar, false, false, 0.0f, -333, 0.999f},
                                           // Shift snaps semitones to octaves, ties to the lower one.
                                           DragCase{100, P_Osc1Coar, false, true, 0.0f, -50, 1.0f / 6},
                                           DragCase{100, P_Osc1Coar, false, true, 0.75f, 0, 2.0f / 3},
                                           DragCase{100, P_Osc1Coar, false, true, 0.9f, 0, 5.0f / 6},
                                           DragCase{100, P_MstVol, false, true, 0.0f, -50, 0.25f},
                                           // An inverted dial goes down when dragged up.
                                           DragCase{100, P_MstVol, true, false, 1.0f, -100, 0.5f},
                                           DragCase{150, P_MstVol, true, false, 0.8f, -100, 0.3f}));

// Travel beyond the end is taken off the base, so the dial answers at once when the pointer turns
// back. At -250 the value would be 1.25; it is held at 1 and the base drops to -0.25. At -240 the
// result is 1.2 - 0.25 = 0.95, though the pointer is still past the 200 units of the range.
TEST_F(WidgetFixture, DialOvershootGoesIntoTheBase) {
  UIElement *dial = Add(WidgetDialMessage, P_MstVol);
  SetLive(P_MstVol, 0.0f);
  editor->dragOriginY = 300;
  Send(dial, UI_MSG_LEFT_DOWN);
  for (int32_t travel : {-200, -250}) {
    UIPointerInfo info = Pointer(0, 300 + travel);
    Send(dial, UI_MSG_DRAG, &info);
    EXPECT_EQ(Live(P_MstVol), 1.0f);
  }
  UIPointerInfo back = Pointer(0, 300 - 240);
  Send(dial, UI_MSG_DRAG, &back);
  EXPECT_NEAR(Live(P_MstVol), 0.95f, 1e-6);
  // A re-base after the pointer was warped takes the live value as the new base.
  uint8_t vertical = 1;
  // The base had become -0.25; it is now the live 0.95, so the next drag starts from what the dial
  // shows.
  Send(dial, UI_MSG_DRAG_REBASE, &vertical);
  EXPECT_NEAR(editor->dragStartY, 0.95f, 1e-6);
}

// Disabling blocks the pointer but not the step messages, which still move the value by 0.02.
TEST_F(WidgetFixture, DisabledDialTakesNoPressOrWheelButSteps) {
  UIElement *dial = Add(WidgetDialMessage, P_MstVol);
  SetLive(P_MstVol, 0.5f);
  dial->disabled = 1;
  Send(dial, UI_MSG_LEFT_DOWN);
  EXPECT_EQ(editor->dragged, nullptr);
  UIPointerInfo wheel = Pointer(0, 0);
  wheel.wheel = 72;
  Send(dial, UI_MSG_WHEEL, &wheel);
  EXPECT_EQ(Live(P_MstVol), 0.5f);
  Send(dial, UI_MSG_STEP_UP);
  EXPECT_NEAR(Live(P_MstVol), 0.52f, 1e-6);
}

// The wheel field matters to the UI_MSG_WHEEL cases alone; the step cases leave it at 0.
struct StepCase {
  int16_t parameter;
  int32_t message;
  int32_t wheel;
  float start, expected;
};

class DialStep : public WidgetFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DialStep, MovesByTheStepAndStopsAtTheEnds) {
  const StepCase &c = GetParam();
  // The dial is inverted on purpose: the expected values still rise on an upward step or wheel, so
  // inversion applies to drags and not here.
  UIElement *dial = Add(WidgetDialMessage, c.parameter, 100, 100, 60, 60, UI_ELEMENT_INVERTED_DIAL);
  SetLive(c.parameter, c.start);
  UIPointerInfo info = Pointer(0, 0);
  info.wheel = c.wheel;
  Send(dial, c.message, &info);
  EXPECT_NEAR(Live(c.parameter), c.expected, 1e-6);
  EXPECT_EQ(Stored(c.parameter), Live(c.parameter));
  // The step messages also record the dial as the one moved by key; nothing is claimed about that
  // for the wheel.
  if (c.message != UI_MSG_WHEEL) {
    EXPECT_EQ(editor->keyStepped, dial);
  }
}

// The wheel adds 0.0002 a unit: 72 gives 0.0144, and -144 takes 0.5 to 0.4712. A step is 0.02 for
// the volume and 1/73 for the semitone dial. Results past an end stop there: 0.01 - 0.02 gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, DialStep,
                         ::testing::Values(StepCase{P_MstVol, UI_MSG_WHEEL, 72, 0.5f, 0.5144f},
                                           StepCase{P_MstVol, UI_MSG_WHEEL, -144, 0.5f, 0.4712f},
                                           StepCase{P_MstVol, UI_MSG_WHEEL, 72, 0.995f, 1.0f},
                                           StepCase{P_MstVol, UI_MSG_STEP_UP, 0, 0.5f, 0.52f},
                                           StepCase{P_MstVol, UI_MSG_STEP_DOWN, 0, 0.01f, 0.0f},
                                           StepCase{P_Osc1Coar, UI_MSG_STEP_UP, 0, 0.5f, 0.5f + 1.0f / 73},
                                           StepCase{P_Osc1Coar, UI_MSG_STEP_UP, 0, 0.99f, 1.0f}));

// A reset remembers the value it replaces, and the next reset brings it back as long as the dial
// was not moved since: 0.1, default, 0.1, default.
TEST_F(WidgetFixture, ResetTogglesBetweenTheDefaultAndTheEarlierValue) {
  UIElement *dial = Add(WidgetDialMessage, P_MstVol);
  float fallback = parameterTable[P_MstVol].defaultValue;
  SetLive(P_MstVol, 0.1f);
  UIPointerInfo info = Pointer(0, 0);
  Send(dial, UI_MSG_DOUBLE_CLICK, &info);
  EXPECT_EQ(info.result, 1);
  EXPECT_EQ(Live(P_MstVol), fallback);
  Send(dial, UI_MSG_RESET, &info);
  EXPECT_EQ(Live(P_MstVol), 0.1f);
  EXPECT_EQ(Stored(P_MstVol), 0.1f);
  Send(dial, UI_MSG_RESET, &info);
  EXPECT_EQ(Live(P_MstVol), fallback);
  // Moved in between: the next reset sets the default again.
  SetLive(P_MstVol, 0.3f);
  Send(dial, UI_MSG_RESET, &info);
  EXPECT_EQ(Live(P_MstVol), fallback);
  // Another parameter's reset replaces the toggle.
  UIElement *other = Add(WidgetDialMessage, P_MstOct);
  // The memory holds one parameter at a time. Without this reset the dial would return to 0.3;
  // after it, the dial stays at the default.
  Send(other, UI_MSG_RESET, &info);
  Send(dial, UI_MSG_RESET, &info);
  EXPECT_EQ(Live(P_MstVol), fallback);
  dial->disabled = 1;
  SetLive(P_MstVol, 0.2f);
  Send(dial, UI_MSG_RESET, &info);
  EXPECT_EQ(Live(P_MstVol), 0.2f);
}

TEST(ParameterSet, ClampsAndRefusesWhatIsNotAParameter) {
  HeadlessEditor headless;
  ASSERT_TRUE(headless.Open(100));
  MyPlugin *ui = headless.ui;
  // Keeps a copy of the whole array, so a write to any slot by a refused index would show.
  std::vector<float> before(ui->synth.liveParameters, ui->synth.liveParameters + PARAMETER_COUNT);
  ParameterSet(ui, -1, 0.5f);
  ParameterSet(ui, PARAMETER_COUNT, 0.5f);
  EXPECT_EQ(std::vector<float>(ui->synth.liveParameters, ui->synth.liveParameters + PARAMETER_COUNT), before);
  // Infinity is not clamped to 1 like 1.5 but becomes 0, as NaN does.
  const float cases[][2] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}, {INFINITY, 0.0f}, {0.25f, 0.25f}};
  for (const auto &c : cases) {
    ParameterSet(ui, P_MstVol, c[0]);
    EXPECT_EQ(ui->synth.liveParameters[P_MstVol], c[1]) << c[0];
    EXPECT_EQ(ui->patch.values[P_MstVol], c[1]) << c[0];
  }
}

// The second number is the index of the last frame, and the product is cut down, not rounded:
// 0.999 of 80 is 79.92 and gives 79. The last frame is therefore kept for values of 1 and above.
TEST(DialFrame, ChoosesTheFirstAndLastFrameBeyondTheRange) {
  const struct {
    float value;
    int32_t last, frame;
  } cases[] = {{-0.5f, 80, 0}, {0.0f, 80, 0}, {0.5f, 80, 40}, {0.999f, 80, 79}, {1.0f, 80, 80},
               {1.7f, 80, 80}, {NAN, 80, 0},  {0.999f, 100, 99}, {0.5f, 100, 50}};
  for (const auto &c : cases) EXPECT_EQ(DialFrame(c.value, c.last), c.frame) << c.value;
}

TEST_F(WidgetFixture, StepSnappingAndTheArpeggiatorRule) {
  // Points into the live array itself, so the SetLive calls below are seen without fetching it
  // again.
  const float *live = ui->synth.liveParameters;
  EXPECT_FLOAT_EQ(ParameterSnapToSteps(live, P_Osc1Coar, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ParameterSnapToSteps(live, P_Osc1Coar, 1.0f), 1.0f);
  // 0.51 of 72 steps is 36.72, which rounds to 37. The LFO rate's 27 lengths have 26 gaps, and
  // 0.51 of 26 is 13.26, which rounds to 13.
  EXPECT_FLOAT_EQ(ParameterSnapToSteps(live, P_Osc1Coar, 0.51f), 37.0f / 72);
  EXPECT_FLOAT_EQ(ParameterSnapToSteps(live, P_MstVol, 0.51f), 0.51f);
  // The LFO rate snaps to the 27 note lengths while its sync switch is on.
  SetLive(parameterTable[P_LFO1Rate].switchParameter, 0.0f);
  EXPECT_FLOAT_EQ(ParameterSnapToSteps(live, P_LFO1Rate, 0.51f), 0.51f);
  SetLive(parameterTable[P_LFO1Rate].switchParameter, 1.0f);
  EXPECT_FLOAT_EQ(ParameterSnapToSteps(live, P_LFO1Rate, 0.51f), 13.0f / 26);

  SetLive(P_ArpRtrgE, 1.0f);
  // Just under 1 is still an arpeggiator mode: its controls work and the sequence steps are off.
  // At exactly 1 the two change places.
  SetLive(P_ArpMode, 0.99998f);
  EXPECT_FALSE(ArpeggiatorDisables(live, P_ArpGate));
  EXPECT_FALSE(ArpeggiatorDisables(live, P_ArpRange));
  EXPECT_TRUE(ArpeggiatorStepsDisabled(live));
  SetLive(P_ArpMode, 1.0f);
  EXPECT_TRUE(ArpeggiatorDisables(live, P_ArpGate));
  EXPECT_TRUE(ArpeggiatorDisables(live, P_ArpRange));
  EXPECT_TRUE(ArpeggiatorDisables(live, P_ArpRtrgE));
  EXPECT_FALSE(ArpeggiatorStepsDisabled(live));
  SetLive(P_ArpMode, 0.5f);
  // Below the top mode the gate also depends on the retrigger switch: at 1 the gate was enabled,
  // at 0.5 it is disabled.
  SetLive(P_ArpRtrgE, 0.5f);
  EXPECT_TRUE(ArpeggiatorDisables(live, P_ArpGate));
  EXPECT_FALSE(ArpeggiatorDisables(live, P_MstVol));
}

// The dial's pixels alone on a black canvas.
struct DialPixels : WidgetFixture {
  UIElement *dial = nullptr;
  // The base SetUp must run first, since it opens the editor whose page takes the dial.
  void SetUp() override {
    WidgetFixture::SetUp();
    dial = Add(WidgetDialMessage, P_MstVol, 100, 100, 60, 60, UI_ELEMENT_USED_INDICATOR);
  }
  // Any modulation other than 0 also marks voices as active. The canvas is cleared and the
  // disabled flag set anew on each call, so no image depends on an earlier one.
  std::vector<uint32_t> Paint(float value, float modulation, uint8_t disabled = 0) {
    SetLive(P_MstVol, value);
    ui->synth.status->voicesActive = modulation != 0.0f;
    ui->synth.status->modulationDisplay[P_MstVol] = modulation;
    std::fill(headless.pixels.begin(), headless.pixels.end(), 0xFF000000u);
    dial->disabled = disabled;
    uint8_t mode = 0;
    Send(dial, UI_MSG_PAINT, &mode);
    return headless.pixels;
  }
  // Counts what differs from the opaque black of the canvas; a pixel painted in that same black is
  // not counted.
  size_t Painted(const std::vector<uint32_t> &pixels) {
    return pixels.size() - (size_t)std::count(pixels.begin(), pixels.end(), 0xFF000000u);
  }
};

TEST_F(DialPixels, ShowsValueModulationAndTheDisabledImage) {
  std::vector<uint32_t> low = Paint(0.0f, 0.0f), high = Paint(1.0f, 0.0f);
  EXPECT_GT(Painted(low), 500u);
  EXPECT_NE(low, high);
  // A modulated value past either end shows the end frame of the modulation layer.
  EXPECT_EQ(Paint(0.2f, 5.0f), Paint(0.2f, 0.8f));
  EXPECT_EQ(Paint(0.2f, -5.0f), Paint(0.2f, -0.2f));
  // Uses 0.0001 instead of 0 to keep voices active, so the two images differ by the amount of
  // modulation and not by whether there is any.
  EXPECT_NE(Paint(0.2f, 0.8f), Paint(0.2f, 0.0001f));
  // Disabled: the disabled image whatever the value, and the unused indicator.
  std::vector<uint32_t> disabled = Paint(0.0f, 0.0f, 1);
  EXPECT_GT(Painted(disabled), 100u);
  EXPECT_EQ(disabled, Paint(1.0f, 0.0f, 1));
  EXPECT_NE(disabled, low);
}

TEST_F(DialPixels, HighContrastDrawsBarsAndTheLabel) {
  // This flag is global and outlives the editor; the fixture's TearDown sets it back to 0.
  uiState.highContrast = 1;
  std::vector<uint32_t> half = Paint(0.5f, 0.0f);
  // The value bar fills the lower half of the 44-unit inner box; its top row is at 108 + 22.
  auto at = [&](int x, int y) { return half[(size_t)y * headless.width + x]; };
  // The box runs from 108 to 152, so half of it starts at row 130: row 129 must still be black and
  // row 131 painted.
  EXPECT_EQ(at(130, 129), 0xFF000000u);
  EXPECT_NE(at(130, 131), 0xFF000000u);
  EXPECT_EQ(at(108, 140), UIColourFromABGR(0xFF00FFFF));
  EXPECT_EQ(Paint(0.2f, 5.0f), Paint(0.2f, 0.8f));
  EXPECT_NE(half, Paint(1.0f, 0.0f));
}

}  // namespace

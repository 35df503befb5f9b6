// The widgets that show numbers and pictures: polyphony, unison, step pitch and style, the XY pad,
// the destination picker and the waveform buttons.
#include <cmath>
#include <string>

#include "engine/status.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "tests/editor/widget_fixture.h"

namespace {

// Covers widgets that turn a parameter into a number, a picture or a table entry, partly through
// their text and index functions and partly through painted pixels. Option builds the value that
// stands for a table index, counted from one so that 0.0 is left for no choice: index 8 is
// 9/65536. The painting tests clear the canvas before each paint, so every pixel they examine
// comes from the widget alone.
float Option(int32_t index) { return (float)(index + 1) / 65536.0f; }

// Of the choices tried, 2, 8 and 32 are taken as the maximum, while 0, 1, 40 and no choice fall
// back to 32. Mono overrides the choice with 1. The active count is not limited, so "3/2" can
// appear.
TEST_F(WidgetFixture, PolyphonyShowsActiveAndMaximumVoices) {
  ui->synth.status->voiceCount = 3;
  const struct {
    float mono, maximum;
    const char *text;
  } cases[] = {{0.0f, Option(8), "3/8"},   {0.0f, Option(2), "3/2"},   {0.0f, Option(32), "3/32"},
               {0.0f, Option(1), "3/32"},  {0.0f, Option(0), "3/32"},  {0.0f, Option(40), "3/32"},
               {0.0f, 0.0f, "3/32"},       {1.0f, Option(8), "3/1"}};
  for (const auto &c : cases) {
    SetLive(P_MstMono, c.mono);
    SetLive(P_MaxPoly, c.maximum);
    char text[16];
    PolyphonyText(ui, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(WidgetTexts, UnisonStepPitchAndStyle) {
  EXPECT_EQ(UnisonVoiceCount(0.0f, 7), 1);
  EXPECT_EQ(UnisonVoiceCount(1.0f, 7), 7);
  // One voice is the minimum and the rest scale with the value: 1 + 0.5 * 6 = 4. NaN and a limit
  // of 0 still give one voice.
  EXPECT_EQ(UnisonVoiceCount(0.5f, 7), 4);
  EXPECT_EQ(UnisonVoiceCount(NAN, 7), 1);
  EXPECT_EQ(UnisonVoiceCount(0.7f, 0), 1);
  const struct {
    float value;
    const char *text;
  } pitches[] = {{0.5f, "0"}, {1.0f, "+36"}, {0.0f, "-36"}, {0.52f, "+1"}, {0.3f, "-15"}, {NAN, "-36"}};
  // The value is cut to a whole step of 72 before 36 is taken off, so 0.3 gives 21.6, then 21,
  // then -15 and not -14.
  for (const auto &c : pitches) {
    char text[16];
    StepPitchText(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
  EXPECT_EQ(StepStyle(0.4f), 3);
  EXPECT_EQ(StepStyle(0.0f), 0);
  EXPECT_EQ(StepStyle(1.0f), 8);
}

TEST_F(WidgetFixture, StepStyleIsAThreeQuarterGateAndDisabledOutsideTheSequence) {
  UIElement *style = Add(WidgetSequenceStyleMessage, P_Seq1Sty, 100, 100, 44, 20);
  SetLive(P_Seq1Sty, 0.4f);
  auto paint = [&] {
    std::fill(headless.pixels.begin(), headless.pixels.end(), 0xFF000000u);
    // Cleared before painting, so the check below proves that the paint itself disables the
    // widget.
    style->disabled = 0;
    uint8_t mode = 0;
    Send(style, UI_MSG_PAINT, &mode);
    return headless.pixels[(size_t)110 * headless.width + 131];
  };
  SetLive(P_ArpMode, 0.5f);
  // The palette colour may be translucent, so the expected pixel is that colour blended onto the
  // same black as the canvas.
  auto onBlack = [](uint32_t colour) {
    uint32_t pixel = 0xFF000000u;
    UIBlendPixel(&pixel, colour);
    return pixel;
  };
  EXPECT_EQ(paint(), onBlack(uiState.palette[PAL_SEQ_STYLE_DIAGRAM_DISABLED]));
  EXPECT_TRUE(style->disabled);
  SetLive(P_ArpMode, 1.0f);
  EXPECT_EQ(paint(), onBlack(uiState.palette[PAL_SEQ_STYLE_DIAGRAM_NORMAL]));
  // The bar ends at 3/4 of the 40 units: 102 + 30.
  EXPECT_EQ(headless.pixels[(size_t)110 * headless.width + 133], 0xFF000000u);
  // It is dragged like a dial.
  int32_t role = 0;
  Send(style, UI_MSG_ROLE, &role);
  EXPECT_EQ(role, UI_ROLE_DIAL);
}

// A pad drives its own parameter and the one after it. Here the upward movement has no parameter
// to go to and must leave the others alone, while 40 units to the right add 40/200 to 0.2.
TEST_F(WidgetFixture, XYPadOnTheLastParameterChangesOnlyIt) {
  UIElement *pad = Add(WidgetXYPadMessage, P_PBDown, 100, 100, 100, 100);
  SetLive(P_PBDown, 0.2f);
  std::vector<float> before(ui->synth.liveParameters, ui->synth.liveParameters + PARAMETER_COUNT);
  editor->dragOriginX = 300, editor->dragOriginY = 300;
  Send(pad, UI_MSG_LEFT_DOWN);
  UIPointerInfo info = Pointer(340, 260);
  Send(pad, UI_MSG_DRAG, &info);
  before[P_PBDown] = 0.4f;
  for (int i = 0; i < PARAMETER_COUNT; i++) EXPECT_NEAR(ui->synth.liveParameters[i], before[i], 1e-6) << i;
}

// 200 units right would give 1.5, so x is held at 1 and its base drops from 0.5 to 0. Coming back
// by 10 then gives 190/200 = 0.95. The 40 units upwards raise y by 0.2 on its own base.
TEST_F(WidgetFixture, XYPadDragsBothAxesWithOvershoot) {
  UIElement *pad = Add(WidgetXYPadMessage, P_Osc1Pan, 100, 100, 100, 100);
  SetLive(P_Osc1Pan, 0.5f);
  SetLive(P_Osc1Pan + 1, 0.5f);
  editor->dragOriginX = 300, editor->dragOriginY = 300;
  Send(pad, UI_MSG_LEFT_DOWN);
  UIPointerInfo far = Pointer(500, 300 - 40);
  Send(pad, UI_MSG_DRAG, &far);
  EXPECT_EQ(Live(P_Osc1Pan), 1.0f);
  EXPECT_NEAR(Live(P_Osc1Pan + 1), 0.7f, 1e-6);
  UIPointerInfo back = Pointer(490, 300 - 40);
  Send(pad, UI_MSG_DRAG, &back);
  EXPECT_NEAR(Live(P_Osc1Pan), 0.95f, 1e-6);
}

TEST_F(WidgetFixture, DestinationOutsideTheTableIsNoDestination) {
  EXPECT_EQ(ModulationDestinationIndex(0.0f), -1);
  EXPECT_EQ(ModulationDestinationIndex(Option(0)), 0);
  EXPECT_EQ(ModulationDestinationIndex(Option(184)), 184);
  // 184 is the last destination. Index 185 and the value 1.0, far beyond the table, count as none.
  EXPECT_EQ(ModulationDestinationIndex(Option(185)), -1);
  EXPECT_EQ(ModulationDestinationIndex(1.0f), -1);
  EXPECT_EQ(ModulationDestinationIndex(NAN), -1);

  int16_t target = P_Env1Dest1;
  ASSERT_GE(target, 0);
  UIElement *picker = Add(WidgetModulationDestinationPickerMessage, target, 100, 100, 80, 20);
  auto paint = [&](float value) {
    SetLive(target, value);
    std::fill(headless.pixels.begin(), headless.pixels.end(), 0u);
    uint8_t mode = 0;
    Send(picker, UI_MSG_PAINT, &mode);
    return headless.pixels;
  };
  std::vector<uint32_t> assign = paint(0.0f);
  EXPECT_NE(assign, std::vector<uint32_t>(assign.size(), 0u));
  // A value outside the table must look just like no destination.
  EXPECT_EQ(paint(1.0f), assign);
  EXPECT_NE(paint(Option(P_MstVol)), assign);
  // Pressing it opens the picker for its parameter, pressing again closes it.
  Send(picker, UI_MSG_LEFT_DOWN);
  EXPECT_EQ(editor->pickerParameter, target);
  // The remove area is placed by the widget: 50 to the left of its centre at 140, and 4 below its
  // lower edge at 120.
  EXPECT_EQ(editor->pickerRemoveArea.x, 100 + 40 - 50);
  EXPECT_EQ(editor->pickerRemoveArea.y, 124);
  Send(picker, UI_MSG_LEFT_DOWN);
  EXPECT_EQ(editor->pickerParameter, -1);
}

// The button paints when its own value equals the live one. Equality is not enough, though: option
// 500 lies past the strip and 0.0 names no frame, so both paint nothing.
TEST_F(WidgetFixture, WaveformButtonDrawsItsFrameOnlyWhenSelectedAndInTheStrip) {
  auto paint = [&](float value, float live) {
    // Removes the button of the call before, so the page holds one button at a time.
    UIElementDestroyChildren(editor->mainList, editor);
    UIElement *button = Add(WidgetOscWaveformMessage, P_Osc1Wave, 100, 100, 30, 20, 0, value);
    SetLive(P_Osc1Wave, live);
    std::fill(headless.pixels.begin(), headless.pixels.end(), 0u);
    uint8_t mode = 0;
    Send(button, UI_MSG_PAINT, &mode);
    return (size_t)std::count_if(headless.pixels.begin(), headless.pixels.end(), [](uint32_t p) { return p != 0; });
  };
  EXPECT_GT(paint(Option(1), Option(1)), 50u);
  EXPECT_EQ(paint(Option(1), Option(2)), 0u);
  EXPECT_EQ(paint(Option(500), Option(500)), 0u);
  EXPECT_EQ(paint(0.0f, 0.0f), 0u);
}

}  // namespace

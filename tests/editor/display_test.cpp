// The curve painters and the value tooltip: the FFT against a direct transform, the curve's line and
// refusals, and the tooltip's box and texts.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/hook_pictures.h"
#include "tests/editor/widget_fixture.h"
#include "ui/canvas.h"
#include "ui/palette.h"

namespace {

TEST(FFT, MatchesTheDirectTransform) {
  FFTPlan plan;
  EXPECT_FALSE(FFTInitialise(&plan, 100));
  EXPECT_FALSE(FFTInitialise(&plan, 2));
  ASSERT_TRUE(FFTInitialise(&plan, DISPLAY_POINTS));
  float signal[DISPLAY_POINTS];
  for (int i = 0; i < DISPLAY_POINTS; i++) signal[i] = sinf(0.3f * i) + 0.5f * cosf(2.0f * (float)M_PI * 5 * i / 128) + (i % 7) * 0.01f;
  float re[DISPLAY_POINTS], im[DISPLAY_POINTS];
  FFTTransform(&plan, signal, re, im);
  for (int k = 0; k < DISPLAY_POINTS; k++) {
    std::complex<double> sum = 0;
    for (int i = 0; i < DISPLAY_POINTS; i++) sum += (double)signal[i] * std::polar(1.0, -2.0 * M_PI * k * i / DISPLAY_POINTS);
    EXPECT_NEAR(re[k], sum.real(), 2e-3) << k;
    EXPECT_NEAR(im[k], sum.imag(), 2e-3) << k;
  }
}

struct Curve : WidgetFixture {
  uint32_t colour = 0xFF20C040;
  void Clear() { std::fill(headless.pixels.begin(), headless.pixels.end(), 0xFF000000u); }
  uint32_t At(int x, int y) { return headless.pixels[(size_t)y * headless.width + x]; }
};

TEST_F(Curve, DrawsTheLineWherePositiveValuesRise) {
  float curve[DISPLAY_POINTS];
  for (float &v : curve) v = 0.5f;
  Clear();
  DisplayDrawCurve(editor, 100, 100, 128, 64, 1.0f, 1.0f, curve, false, false, colour, false);
  // Half the range above the middle row 132: row 116.
  EXPECT_EQ(At(150, 116), colour);
  EXPECT_NE(At(150, 140), colour);
  EXPECT_NE(At(150, 140), 0xFF000000u) << "the glow below the zero row";
  EXPECT_EQ(At(99, 116), 0xFF000000u);
  EXPECT_EQ(At(228, 116), 0xFF000000u);
  // NaN counts as 0; the line then lies on the zero row.
  for (float &v : curve) v = NAN;
  Clear();
  DisplayDrawCurve(editor, 100, 100, 128, 64, 1.0f, 1.0f, curve, false, false, colour, false);
  EXPECT_EQ(At(150, 132), colour);
  // An area past the canvas's right or bottom edge draws nothing, even with its background.
  Clear();
  DisplayDrawCurve(editor, (int32_t)headless.width - 50, 100, 128, 64, 1.0f, 1.0f, curve, false, false, colour, false);
  DisplayDrawCurve(editor, 100, (int32_t)headless.height - 63, 128, 64, 1.0f, 1.0f, curve, true, false, colour, false);
  EXPECT_EQ(std::count(headless.pixels.begin(), headless.pixels.end(), 0xFF000000u), (long)headless.pixels.size());
  // An area ending on the canvas's last row stays inside it.
  DisplayDrawCurve(editor, 100, (int32_t)headless.height - 64, 128, 64, 1.0f, 1.0f, curve, true, false, colour, false);
  EXPECT_NE(At(150, (int)headless.height - 1), 0xFF000000u);
}

// Over its own background the painter works each row out once; the picture must be the one the
// pixel-by-pixel blending gives over the same background, for curves on both sides of zero.
TEST_F(Curve, OverItsBackgroundThePictureIsTheBlendedOne) {
  float curve[DISPLAY_POINTS];
  for (int i = 0; i < DISPLAY_POINTS; i++) curve[i] = 1.4f * sinf(0.09f * (float)i) + (i == 40 ? -3.0f : 0.0f);
  for (int32_t scale : {100, 150}) {
    Open(scale);
    for (bool unipolar : {false, true}) {
      Clear();
      DisplayDrawCurve(editor, 90, 80, 200, 120, 1.0f, 0.8f, curve, unipolar, true, colour, false);
      std::vector<uint32_t> fast = headless.pixels;
      Clear();
      UIDrawBlockScaled(&editor->canvas, 90, 80, 200, 120, uiState.palette[PAL_PREVIEW_BACKGROUND_NORMAL]);
      DisplayDrawCurve(editor, 90, 80, 200, 120, 1.0f, 0.8f, curve, unipolar, false, colour, false);
      EXPECT_EQ(fast, headless.pixels) << "scale " << scale << (unipolar ? ", unipolar" : ", bipolar");
    }
  }
}

TEST_F(Curve, SpectrumShowsTheBinOfATone) {
  float signal[DISPLAY_POINTS];
  for (int i = 0; i < DISPLAY_POINTS; i++) signal[i] = cosf(2.0f * (float)M_PI * 8 * i / DISPLAY_POINTS);
  Clear();
  DisplayDrawSpectrum(editor, 100, 100, 128, 64, 0.2f, 1.0f, signal, false, colour);
  // Bin 8 (power 64^2, shown as 0.2 ln 4096 - 1 = 0.66) fills points 32 to 35 at row 132 - 21; silent
  // bins lie at -0.99, near the bottom.
  int topRow = 0, quietRow = 0;
  for (int y = 100; y < 164; y++) {
    if (!topRow && At(133, y) == colour) topRow = y;
    if (!quietRow && At(150, y) == colour) quietRow = y;
  }
  EXPECT_GT(topRow, 0);
  EXPECT_EQ(topRow, 111);
  EXPECT_GT(quietRow, 150);
}

TEST_F(WidgetFixture, TooltipTextsOfTheEqualiser) {
  for (int p : {P_EQMidFrq, P_EQMidGn, P_EQMidWdh, P_EQLowFrq, P_EQLowGn, P_EQHiFrq, P_EQHiGn}) SetLive(p, 0.5f);
  char text[200];
  TooltipValueText(&ui->synth, P_EQLowFrq, text, sizeof text);
  EXPECT_STREQ(text, "0.0dB at 927Hz");
  TooltipValueText(&ui->synth, P_EQHiGn, text, sizeof text);
  EXPECT_STREQ(text, "0.0dB at 927Hz");
  TooltipValueText(&ui->synth, P_EQMidWdh, text, sizeof text);
  EXPECT_STREQ(text, "0.0dB at 1019Hz, width 50%");
  SetLive(P_EQMidGn, 1.0f);
  TooltipValueText(&ui->synth, P_EQMidFrq, text, sizeof text);
  EXPECT_STREQ(text, "20.0dB at 1019Hz, width 50%");
  char expected[200];
  ParameterFormatValue(&ui->synth, P_MstVol, expected, sizeof expected, false, ui->synth.liveParameters[P_MstVol]);
  TooltipValueText(&ui->synth, P_MstVol, text, sizeof text);
  EXPECT_STREQ(text, expected);
}

TEST_F(WidgetFixture, TooltipBoxSizeAndPlacement) {
  UIElement *element = Add(WidgetDialMessage, P_EQLowGn, 500, 300, 40, 40);
  UIRectangle box = TooltipBox(&ui->synth, P_EQLowGn, element);
  EXPECT_EQ(box.left, 400);
  EXPECT_EQ(box.top, 340);
  EXPECT_EQ(box.right - box.left, 240);
  EXPECT_EQ(box.bottom - box.top, 160);
  element->y = 600;
  EXPECT_EQ(TooltipBox(&ui->synth, P_EQLowGn, element).top, 440);
  element->x = 0;
  EXPECT_EQ(TooltipBox(&ui->synth, P_EQLowGn, element).left, 20);
  element->x = 1100;
  EXPECT_EQ(TooltipBox(&ui->synth, P_EQLowGn, element).left, uiState.designWidth - 240 - 20);
  element->x = 500, element->y = 300;
  box = TooltipBox(&ui->synth, P_AmpAtt, element);
  EXPECT_EQ(box.bottom - box.top, 80);
  bool described = parameterTable[P_MstVol].description && parameterTable[P_MstVol].description[0];
  EXPECT_EQ(TooltipBox(&ui->synth, P_MstVol, element).right - TooltipBox(&ui->synth, P_MstVol, element).left,
            described ? 180 : 120);
}

TEST_F(WidgetFixture, TooltipPaintsItsBoxAndCurveAndSkipsUnison) {
  UIElement *element = Add(WidgetDialMessage, P_EQLowGn, 500, 300, 40, 40);
  std::fill(headless.pixels.begin(), headless.pixels.end(), 0u);
  EditorHook(ui->synth.liveParameters, editor, ui, EDITOR_HOOK_VALUE_TOOLTIP, P_Osc1Voic, element);
  EditorHook(ui->synth.liveParameters, editor, ui, EDITOR_HOOK_VALUE_TOOLTIP, -1, element);
  EXPECT_EQ(std::count(headless.pixels.begin(), headless.pixels.end(), 0u), (long)headless.pixels.size());
  EditorHook(ui->synth.liveParameters, editor, ui, EDITOR_HOOK_VALUE_TOOLTIP, P_EQLowGn, element);
  // The box's fill and the curve's background inside it.
  EXPECT_NE(headless.pixels[(size_t)345 * headless.width + 405], 0u);
  uint32_t background = uiState.palette[PAL_PREVIEW_BACKGROUND_NORMAL];
  size_t curveArea = 0;
  for (int y = 365; y < 460; y++) {
    for (int x = 420; x < 620; x++) curveArea += headless.pixels[(size_t)y * headless.width + x] != background;
  }
  EXPECT_GT(curveArea, 200u) << "the response curve over its background";
}

// The fill leaves out the picture's area, which the picture's own background covers: no pixel of the
// box may keep what was under it, at any scale, for both pictures.
TEST_F(WidgetFixture, TooltipCoversItsWholeBoxAtEveryScale) {
  for (int32_t scale : {100, 125, 150, 175}) {
    Open(scale);
    for (int32_t parameter : {P_EQMidGn, P_AmpAtt, P_MstVol}) {
      UIElement *element = Add(WidgetDialMessage, (int16_t)parameter, 500, 300, 40, 40);
      UIRectangle box = TooltipBox(&ui->synth, parameter, element);
      std::fill(headless.pixels.begin(), headless.pixels.end(), 0xFF123456u);
      EditorHook(ui->synth.liveParameters, editor, ui, EDITOR_HOOK_VALUE_TOOLTIP, parameter, element);
      int32_t x0 = UIScaled(box.left), y0 = UIScaled(box.top);
      int32_t x1 = x0 + UIScaled(box.right - box.left), y1 = y0 + UIScaled(box.bottom - box.top);
      size_t kept = 0;
      for (int32_t y = y0; y < y1; y++) {
        for (int32_t x = x0; x < x1; x++) kept += headless.Pixel(x, y) == 0xFF123456u;
      }
      EXPECT_EQ(kept, 0u) << "scale " << scale << ", parameter " << parameter;
    }
  }
}

}  // namespace

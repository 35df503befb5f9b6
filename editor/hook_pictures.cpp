// The editor hook's pictures: the oscillator and scope pictures of the main page and the value
// tooltip of the parameter being dragged or stepped, with the equaliser's texts and curves
// (editor/hook_pictures.h).
#include <cmath>
#include <cstdio>

#include "editor/display.h"
#include "editor/hook_pictures.h"
#include "editor/widgets.h"
#include "engine/dispatch.h"
#include "engine/parameters.h"
#include "engine/status.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/text.h"

namespace {

// Paints the synthesizer's pictures over the main page: two oscillator curves, two stereo scopes
// and the tooltip of a parameter's value. For the tooltip, TooltipBox picks size and place,
// FillAround lays the ground and TooltipValueText writes the value; for the equaliser and the
// amplitude envelope a curve follows. Curves come from buffers in the synth's status, so without a
// status the tooltip has text only and the main pictures are skipped. The painting order matters,
// as each step covers the one before.
constexpr int32_t kTextCapacity = 200;
constexpr int32_t kEqualiserCurve = 3;
constexpr int32_t kAmpEnvelopeCurve = 2;

// These tests rely on the order of the parameter enum: a parameter inserted between the two ends
// would be treated as part of the group.
bool IsEqualiser(int32_t parameter) { return parameter >= P_EQMidFrq && parameter <= P_EQHiGn; }
bool IsAmpEnvelope(int32_t parameter) { return parameter >= P_AmpAtt && parameter <= P_AmpSus; }
bool HasText(const WideChar *text) { return text && text[0]; }

// Maps 0 to -20 dB, 0.5 to 0 dB and 1 to +20 dB.
float Gain(const float *live, int32_t parameter) { return 40.0f * live[parameter] - 20.0f; }
int32_t ShelfFrequency(const float *live, int32_t parameter) {
  // An exponential scale from 40 Hz at 0 to 21500 Hz at 1; 0.5 gives about 927 Hz.
  return (int32_t)(powf(537.5f, FiniteOrZero(live[parameter])) * 40.0f);
}

// The tooltip's fill, in pixels as the painters round them, except under a picture whose opaque
// background covers it afterwards: blending there would be undone at once, and it is most of the
// tooltip's cost.
void FillAround(Bitmap *canvas, UIRectangle box, UIRectangle picture, uint32_t colour) {
  int32_t x = UIScaled(box.left), y = UIScaled(box.top);
  int32_t right = x + UIScaled(box.right - box.left), bottom = y + UIScaled(box.bottom - box.top);
  // An empty picture, as passed for parameters without a curve, or a background that is not fully
  // opaque takes the single block below.
  bool covered = picture.right > picture.left && (uiState.palette[PAL_PREVIEW_BACKGROUND_NORMAL] >> 24) == 255;
  if (!covered) {
    UIDrawBlock(canvas, x, y, right - x, bottom - y, colour);
    return;
  }
  int32_t holeLeft = UIScaled(picture.left), holeTop = UIScaled(picture.top);
  int32_t holeRight = holeLeft + UIScaled(picture.right - picture.left);
  int32_t holeBottom = holeTop + UIScaled(picture.bottom - picture.top);
  // Full-width strips above and below, then the two sides between them. The four do not overlap,
  // so a translucent colour is blended just once everywhere.
  UIDrawBlock(canvas, x, y, right - x, holeTop - y, colour);
  UIDrawBlock(canvas, x, holeBottom, right - x, bottom - holeBottom, colour);
  UIDrawBlock(canvas, x, holeTop, holeLeft - x, holeBottom - holeTop, colour);
  UIDrawBlock(canvas, holeRight, holeTop, right - holeRight, holeBottom - holeTop, colour);
}

}  // namespace

// Each equaliser band shows its values together, whichever of them is being changed. The parameter
// must already be in range, as it indexes the live values.
void TooltipValueText(SynthInstance *synth, int32_t parameter, char *text, size_t size) {
  const float *live = synth->liveParameters;
  if (parameter == P_EQLowFrq || parameter == P_EQLowGn) {
    snprintf(text, size, "%.1fdB at %dHz", Gain(live, P_EQLowGn), (int)ShelfFrequency(live, P_EQLowFrq));
  } else if (parameter >= P_EQMidFrq && parameter <= P_EQMidWdh) {
    // The middle band's frequency rises 8.7 octaves from 50 Hz: 0 gives 50 Hz and 0.5 about 1019
    // Hz.
    snprintf(text, size, "%.1fdB at %dHz, width %d%%", Gain(live, P_EQMidGn),
             (int)(powf(2.0f, FiniteOrZero(live[P_EQMidFrq]) * 8.7f) * 50.0f), (int)(FiniteOrZero(live[P_EQMidWdh]) * 100.0f));
  } else if (parameter == P_EQHiFrq || parameter == P_EQHiGn) {
    snprintf(text, size, "%.1fdB at %dHz", Gain(live, P_EQHiGn), (int)ShelfFrequency(live, P_EQHiFrq));
  } else {
    ParameterFormatValue(synth, parameter, text, size, false, live[parameter]);
  }
}

UIRectangle TooltipBox(SynthInstance *synth, int32_t parameter, const UIElement *element) {
  const ParameterDescriptor &row = parameterTable[parameter];
  const DisplayKind &kind = displayKinds[ParameterResolveKind(synth, parameter)];
  bool described = HasText(row.description);
  // The first match decides the size, so an equaliser parameter keeps its 240 by 160 box even if
  // it has a description. The wrapped text is measured at width - 20, the width it is later drawn
  // with.
  int32_t width = IsEqualiser(parameter) ? 240 : described ? 180 : 120;
  int32_t height = IsEqualiser(parameter)     ? 160
                   : IsAmpEnvelope(parameter) ? 80
                   : described                ? UIMeasureStringWrapped(row.description, width - 20, 0) + 25
                   : HasText(kind.hint)       ? 40
                                              : 20;
  int32_t left = element->x + element->width / 2 - width / 2;
  // The left limit is applied last and so wins. A 120 wide box over an element at x 0 with width
  // 40 would start at -40 and is moved to 20.
  if (left > uiState.designWidth - width - 20) left = uiState.designWidth - width - 20;
  if (left < 20) left = 20;
  // Goes below the element only if 30 units stay free beneath the box, else above. With a design
  // height of 600, an element at y 500 of height 40 and a box of 40 need 610, so the top becomes
  // 460.
  int32_t top = element->y + element->height + height + 30 <= uiState.designHeight ? element->y + element->height
                                                                                   : element->y - height;
  return {left, left + width, top, top + height};
}

void EditorPaintValueTooltip(EditorState *editor, MyPlugin *ui, int32_t parameter, const UIElement *element) {
  // Guards the table lookups made from here on, as TooltipBox and TooltipValueText do not check
  // the index. The two oscillator voice parameters get no tooltip.
  if (!element || parameter < 0 || parameter >= PARAMETER_COUNT || parameter == P_Osc1Voic || parameter == P_Osc2Voic) {
    return;
  }
  SynthInstance *synth = &ui->synth;
  Bitmap *canvas = &editor->canvas;
  UIRectangle box = TooltipBox(synth, parameter, element);
  int32_t left = box.left, top = box.top, width = box.right - box.left, height = box.bottom - box.top;
  const float *curve = synth->status ? synth->status->displayCurve : nullptr;
  UIRectangle picture = {};
  // These rectangles must match the ones given to DisplayDrawCurve below, since FillAround leaves
  // them unpainted: top + 25 to top + height - 15 is the height - 40 used there.
  if (curve && IsEqualiser(parameter)) picture = {left + 20, left + width - 20, top + 25, top + height - 15};
  else if (curve && IsAmpEnvelope(parameter)) picture = {left + width / 2 - 38, left + width / 2 + 38, top + 25, top + height - 15};
  FillAround(canvas, box, picture, uiState.palette[PAL_DRAG_OVERLAY_FILL]);
  UIDrawBorderScaled(canvas, left, top, width, height, uiState.palette[PAL_DRAG_OVERLAY_BORDER], 1);
  char text[kTextCapacity];
  TooltipValueText(synth, parameter, text, sizeof text);
  UIRectangle clip;
  const UIRectangle *clipping = WidgetTextClip(editor, &clip);
  uint32_t colour = uiState.palette[PAL_TXT_DEFAULT];
  UIDrawString(canvas, text, left, top, width, 20, colour, UI_ALIGN_CENTRE, 0, clipping);
  const DisplayKind &kind = displayKinds[ParameterResolveKind(synth, parameter)];
  if (HasText(kind.hint)) UIDrawStringWide(canvas, kind.hint, left, top + 15, width, 20, colour, UI_ALIGN_CENTRE, 0, clipping);
  const WideChar *description = parameterTable[parameter].description;
  if (HasText(description)) {
    UIDrawStringWide(canvas, description, left + 10, top + 18, width - 20, height, uiState.palette[PAL_TXT_DRAG_OVERLAY_SECONDARY],
                     UI_ALIGN_WRAPPED, 0, clipping);
  }
  // Without a curve buffer the picture stayed empty, so the ground is already filled in full and
  // the text completes the tooltip.
  if (!curve) return;
  if (IsEqualiser(parameter)) {
    // Dispatched just before drawing, because both kinds of curve are drawn from the same
    // displayCurve buffer.
    SynthDispatchDisplayCurve(synth, kEqualiserCurve);
    DisplayDrawCurve(editor, left + 20, top + 25, width - 40, height - 40, 1.0f, 1.0f, curve, false, true,
                     uiState.palette[PAL_PREVIEW], false);
  } else if (IsAmpEnvelope(parameter)) {
    SynthDispatchDisplayCurve(synth, kAmpEnvelopeCurve);
    DisplayDrawCurve(editor, left + width / 2 - 38, top + 25, 76, height - 40, 1.0f, 1.0f, curve, true, true,
                     uiState.palette[PAL_PREVIEW], false);
  }
}

void EditorPaintMainPictures(EditorState *editor, MyPlugin *ui) {
  const SynthStatus *status = ui->synth.status;
  if (editor->currentPage != 0 || !status) return;
  uint32_t colour = uiState.palette[PAL_PREVIEW];
  Bitmap *canvas = &editor->canvas;
  // The oscillator pictures stay while the sample selection is open; any other popup suppresses
  // them.
  if (!editor->popup || editor->popupId == EDITOR_POPUP_SAMPLE_SELECT) {
    const int32_t tops[2] = {129, 326};
    for (int32_t i = 0; i < 2; i++) {
      UIDrawDitheredPanel(canvas, 421, tops[i], 109, 65);
      DisplayDrawCurve(editor, 421, tops[i], 109, 65, 1.6f, 1.0f, status->sourcePictures[i], false, false, colour, false);
    }
  }
  // The scopes are left out under every popup, the sample selection included.
  if (editor->popup) return;
  const float(*scopes[2])[STATUS_PICTURE_SIZE] = {status->preEffectScope, status->postEffectScope};
  const int32_t lefts[2] = {817, 919};
  for (int32_t i = 0; i < 2; i++) {
    // One panel serves both channels: drawn inside the inner loop, it would cover the first
    // channel's curve.
    UIDrawDitheredPanel(canvas, lefts[i], 372, 90, 42);
    for (int32_t channel = 0; channel < 2; channel++) {
      DisplayDrawCurve(editor, lefts[i], 372, 90, 42, 0.8f, 0.5f, scopes[i][channel], false, false, colour, false);
    }
  }
}

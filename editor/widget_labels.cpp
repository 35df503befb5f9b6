// The elements drawn only in high contrast (group frames, labels, titles), the resize pad, and the
// polyphony display (editor/widgets.h).
#include <cstdio>

#include "editor/widgets.h"
#include "engine/parameters.h"
#include "engine/status.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Draws text and frames that appear only in high contrast, and a display of sounding voices
// against the allowed maximum. Group, label and title handlers draw directly from their message,
// differing in text style and hit behaviour. The polyphony display instead builds on
// WidgetBaseMessage, whose paint and activation messages come back to it to draw the count and
// open the menu.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFFAAAAAA;
// Both the upper limit and the fallback for an unusable setting; the "0/32" text shown without an
// instance must agree with it.
constexpr int32_t kMaximumVoices = 32;

int32_t Alignment(const UIElement *element) {
  return element->flags & UI_ELEMENT_LABEL_ALT_POS ? UI_ALIGN_CENTRE : UI_ALIGN_LEFT;
}

// The label is marked as not hittable even outside high contrast, where it is invisible.
void PaintLabel(EditorState *editor, UIElement *element, int32_t style) {
  element->flags |= UI_ELEMENT_NO_HIT;
  if (!uiState.highContrast) return;
  UIDrawString(&editor->canvas, element->labelOverride, element->x, element->y, element->width, 1,
               UIColourFromABGR(kWhite), Alignment(element), style, nullptr);
}

}  // namespace

// Mono overrides the stored maximum. Otherwise indices 2 to 32 are taken as they are, so 8 gives
// 8, while 1 or 33 gives 32.
int32_t PolyphonyMaximum(const float *live) {
  if (live[P_MstMono] > 0.5f) return 1;
  int32_t index = ParameterOptionIndex(FiniteOrZero(live[P_MaxPoly]));
  return index >= 2 && index <= kMaximumVoices ? index : kMaximumVoices;
}

// A missing status counts as 0 voices. The longest possible text needs 15 bytes with its
// terminator, so the caller's 16 are enough.
void PolyphonyText(const MyPlugin *ui, char *buffer, size_t size) {
  if (!ui) {
    snprintf(buffer, size, "0/32");
    return;
  }
  const SynthStatus *status = ui->synth.status;
  int32_t active = status ? StatusGet(status->voiceCount) : 0;
  snprintf(buffer, size, "%d/%d", (int)active, (int)PolyphonyMaximum(ui->synth.liveParameters));
}

// The role is answered in either contrast mode, though the frame is drawn in only one. Unlike
// labels and titles, a group does not mark itself as not hittable.
UI_HANDLER(WidgetHighContrastGroupMessage) {
  (void)synth, (void)ui;
  if (message == UI_MSG_ROLE && data) *static_cast<int32_t *>(data) = UI_ROLE_GROUP;
  if (message != UI_MSG_PAINT || !uiState.highContrast) return;
  UIDrawBorderScaled(&editor->canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(kWhite), 1);
  UIDrawString(&editor->canvas, element->labelOverride, element->x + 8, element->y + 11, element->width - 16, 1,
               UIColourFromABGR(kWhite), Alignment(element), 1, nullptr);
}

UI_HANDLER(WidgetHighContrastLabelMessage) {
  (void)synth, (void)ui, (void)data;
  // Set on whichever message arrives first, so it does not depend on a paint having happened.
  element->flags |= UI_ELEMENT_NO_HIT;
  if (message == UI_MSG_PAINT) PaintLabel(editor, element, 0);
}

UI_HANDLER(WidgetHighContrastTitleMessage) {
  (void)synth, (void)ui, (void)data;
  element->flags |= UI_ELEMENT_NO_HIT;
  if (message == UI_MSG_PAINT) PaintLabel(editor, element, 2);
}

// Ignores every message, so the pad itself neither paints nor reacts.
UI_HANDLER(WidgetResizePadMessage) { (void)synth, (void)editor, (void)ui, (void)element, (void)message, (void)data; }

UI_HANDLER(WidgetPolyphonyMessage) {
  // For a paint the base sends a custom paint back to this handler, which draws in the nested
  // call. The base ignores that message, so the nesting ends there.
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  // In high contrast an override turns the display into a plain labelled button without the voice
  // count.
  bool labelled = uiState.highContrast && element->labelOverride;
  Bitmap *canvas = &editor->canvas;
  switch (message) {
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = UI_ROLE_CHOOSER;
      break;
    case UI_MSG_CUSTOM_PAINT: {
      if (labelled) {
        UIDrawBlockScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(0xFF000000));
        UIDrawBorderScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(0xFF00FF00), 1);
        UIDrawString(canvas, element->labelOverride, element->x, element->y, element->width, element->height,
                     UIColourFromABGR(element->disabled ? kGrey : kWhite), UI_ALIGN_CENTRE, 0, nullptr);
        break;
      }
      char text[16];
      PolyphonyText(ui, text, sizeof text);
      // The background is repainted under the text so that a changed count does not overlap the
      // old digits. Page and canvas use the same coordinates, so the element's position also
      // selects the part of the picture.
      if (uiState.highContrast) {
        UIDrawBlockScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(0xFF000000));
      } else if (SkinImage *page = SkinImageGet(SKIN_PageMain)) {
        UIDrawImagePart(canvas, page, element->x, element->y, element->width, element->height);
      }
      UIRectangle clip;
      // Leaves 4 units free on the left and 15 on the right: a 60 unit wide element has its text
      // centred between 4 and 45.
      UIDrawString(canvas, text, element->x + 4, element->y, element->width - 19, element->height,
                   uiState.palette[PAL_TXT_DEFAULT], UI_ALIGN_CENTRE, 0, WidgetTextClip(editor, &clip));
      break;
    }
    case UI_MSG_ACTIVATE:
      if (ui) EditorMenuShow(ui, element, PolyphonyMenuItems, PolyphonyMenuCallback, nullptr);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (data && !labelled) {
        UIPressedRectangle *overlay = static_cast<UIPressedRectangle *>(data);
        // Keeps a 1 unit border clear of the overlay. A labelled button leaves the base's
        // rectangle, which covers it fully.
        overlay->dx = 1, overlay->dy = 1, overlay->width = element->width - 2, overlay->height = element->height - 2;
      }
      break;
    default:
      break;
  }
}

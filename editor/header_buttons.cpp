// The header bar's buttons and the popups' close buttons: the patch menu button with the patch name
// display, previous and next patch, the bypass buttons, the pitch-bend button, the tuning badge and
// the two links (editor/editor.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/pickers.h"
#include "editor/widgets.h"
#include "engine/parameters.h"
#include "engine/status.h"
#include "host/platform.h"
#include "instance/patch_name.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Turns element messages into the behaviour of the header bar's buttons and links and of the
// popups' close buttons. Most exported handlers only forward to one function per family, with a
// flag, an enum value or an address function that picks the variant. Those functions answer
// queries such as role, tooltip and pressed rectangle by writing through the untyped data pointer,
// so each cast has to match its message. Activation leads out of here, to the menus, to
// ParameterSet, to the patch stepping or to the platform's URL opener. What must last between
// messages is kept in the editor state and the element, not here.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// PatchDisplayText prints the three numbers in this order, so these values read v1.1.31.
constexpr int32_t kVersion[3] = {1, 1, 31};
// In design units. The category block runs from x + 5 to x + 31 and the name starts at x + 36, so
// a wider block needs that offset, and the width w - 42 that goes with it, moved too.
constexpr int32_t kCategoryWidth = 26;

// The role is written as an int32_t; a null data pointer is ignored here, so the callers pass
// theirs unchecked.
void SetRole(void *data, int32_t role) {
  if (data) *static_cast<int32_t *>(data) = role;
}

// The format must take exactly one string, as text is the only argument. A text longer than the
// query's buffer is cut and still terminated; without a buffer or a size nothing is written.
void AnswerTooltip(void *data, const char *format, const char *text) {
  UITooltipQuery *query = static_cast<UITooltipQuery *>(data);
  if (query && query->buffer && query->size) snprintf(query->buffer, query->size, format, text);
}

// Does not test the pointer: each caller checks data before it writes through the result.
UIPressedRectangle *Overlay(void *data) { return static_cast<UIPressedRectangle *>(data); }

// The index is checked before the array is read, so an element without a valid parameter counts as
// off, as does a missing ui. The comparison is strict: a value equal to the threshold is not above
// it.
bool LiveAbove(const MyPlugin *ui, const UIElement *element, float threshold) {
  int32_t parameter = element->parameter;
  return ui && parameter >= 0 && parameter < PARAMETER_COUNT && ui->synth.liveParameters[parameter] > threshold;
}

// The bypass buttons' activation: 1 when the value is below 0.5, else 0.
void ToggleParameter(MyPlugin *ui, const UIElement *element) {
  // An element whose parameter lies outside 0 to PARAMETER_COUNT - 1 changes nothing.
  int32_t parameter = element->parameter;
  if (!ui || parameter < 0 || parameter >= PARAMETER_COUNT) return;
  ParameterSet(ui, parameter, ui->synth.liveParameters[parameter] < 0.5f ? 1.0f : 0.0f);
}

void DrawSkinImage(EditorState *editor, uint32_t index, int32_t x, int32_t y) {
  // When the lookup gives null nothing is drawn, and what is already on the canvas stays visible.
  if (SkinImage *image = SkinImageGet(index)) UIDrawImage(&editor->canvas, image, x, y, true);
}

// Accepts plain ASCII capitals only, whatever the locale, so digits and accented letters never
// form a category prefix.
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The name, or the version text while the start-up patch has never been hovered.
void PatchDisplayText(EditorState *editor, MyPlugin *ui, UIElement *element, char *text, size_t size) {
  // The name may be missing, with or without a ui; it is replaced before strcmp, which must not be
  // given null.
  const char *name = ui ? PatchGetName(ui) : nullptr;
  if (!name) name = "";
  // Being over the display counts only while pickerParameter is -1.
  bool hovered = editor->hovered == element && editor->pickerParameter == -1;
  // A latch: nothing here clears it. Once a hover or another patch has set it, returning to the
  // patch named init still shows that name and not the version.
  if (hovered || strcmp(name, "init") != 0) editor->nameShown = 1;
  if (editor->nameShown) snprintf(text, size, "%s", name);
  else snprintf(text, size, "(d[-_-]b) // v%d.%d.%d", (int)kVersion[0], (int)kVersion[1], (int)kVersion[2]);
}

// Splits a name that starts with two capitals and a space: "BA Deep" gives a block with "BA" and,
// from text + 3, the name "Deep". Any other name is drawn whole from x + 6.
void PaintPatchDisplay(EditorState *editor, MyPlugin *ui, UIElement *element) {
  Bitmap *canvas = &editor->canvas;
  int32_t x = element->x, y = element->y, w = element->width, h = element->height;
  if (uiState.highContrast) UIDrawBlockScaled(canvas, x, y, w, h, UIColourFromABGR(kWhite));
  char text[128];
  PatchDisplayText(editor, ui, element, text, sizeof text);
  // The clip element has to be set before WidgetTextClip is asked and cleared once the text is
  // drawn; an early return in between would leave it set for later painting. The local clip must
  // live as long as clipping, which may point at it.
  EditorSetTextClipElement(editor, element);
  UIRectangle clip;
  const UIRectangle *clipping = WidgetTextClip(editor, &clip);
  // The tests run left to right and stop at the terminator, so a name of one letter or none is
  // never examined past its end.
  if (IsCapital(text[0]) && IsCapital(text[1]) && text[2] == ' ') {
    UIDrawRoundedBlockScaled(canvas, x + 5, y + 5, kCategoryWidth, h - 10, uiState.palette[PAL_PATCH_DISPLAY_CATEGORY], 3);
    char letters[3] = {text[0], text[1], 0};
    UIDrawString(canvas, letters, x + 5, y, kCategoryWidth, h, uiState.palette[PAL_TXT_PATCH_DISPLAY_CATEGORY],
                 UI_ALIGN_CENTRE, 0, clipping);
    // 36 + (w - 42) ends 6 units short of the right edge, the same margin the undivided name keeps
    // below.
    UIDrawString(canvas, text + 3, x + 36, y, w - 42, h, uiState.palette[PAL_TXT_PATCH_DISPLAY], UI_ALIGN_LEFT, 1, clipping);
  } else {
    UIDrawString(canvas, text, x + 6, y, w - 12, h, uiState.palette[PAL_TXT_PATCH_DISPLAY], UI_ALIGN_LEFT, 1, clipping);
  }
  EditorClearTextClipElement(editor);
}

// The high-contrast previous and next buttons: the bordered box and a triangle pointing up or down.
void PaintStepButton(EditorState *editor, UIElement *element, bool up) {
  // In the other skins this paints nothing, so the canvas keeps what it had at the button's place.
  if (!uiState.highContrast) return;
  WidgetPaintLabelledBox(editor, element, nullptr);
  // The triangle's corner lies 13 units in from the right edge and 3 above the middle. For a
  // button at y 100 with height 20, f is 107 and the triangle spans 108 to 113.
  int32_t g = element->x + element->width - 13, f = element->y + element->height / 2 - 3;
  const int32_t upward[6] = {g + 3, f + 1, g, f + 6, g + 6, f + 6};
  const int32_t downward[6] = {g + 3, f + 6, g, f + 1, g + 6, f + 1};
  const int32_t *units = up ? upward : downward;
  float points[6];
  // The polygon takes pixels, unlike the Scaled painters, so the percentage is applied here.
  // Multiplying before dividing keeps the precision: 101 units at scale 150 give 15150 / 100 =
  // 151.
  for (int32_t i = 0; i < 6; i++) points[i] = (float)(units[i] * uiState.scale / 100);
  UIDrawPolygon(&editor->canvas, points, 3, uiState.palette[PAL_WIDGET_BUTTON_ICON]);
}

// The patch menu button and the previous and next patch buttons: one behaviour, three faces.
enum class PatchButton { Menu, Previous, Next };

void PatchButtonMessage(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                        void *data, PatchButton which) {
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  bool menu = which == PatchButton::Menu;
  switch (message) {
    case UI_MSG_ROLE:
      SetRole(data, UI_ROLE_BUTTON);
      break;
    case UI_MSG_ACTIVATE:
      if (ui && menu) PatchMenuShow(ui, element);
      else if (ui) PatchStep(ui, which == PatchButton::Next);
      break;
    case UI_MSG_RIGHT_UP:
      // The right click opens the same MIDI-learn menu on all three buttons, the patch menu button
      // included.
      if (ui) PatchStepShowMIDILearnMenu(ui, element);
      break;
    case UI_MSG_CUSTOM_PAINT:
      if (menu) PaintPatchDisplay(editor, ui, element);
      else PaintStepButton(editor, element, which == PatchButton::Previous);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      // The menu button changes only the colour and keeps the rectangle it was handed. The step
      // buttons replace the whole record, starting 3 units down, except in high contrast, where
      // theirs is left as it came.
      if (data && menu) {
        Overlay(data)->colour = uiState.palette[PAL_BUTTON_PRESSED_OVERLAY_LIGHTER];
      } else if (data && !uiState.highContrast) {
        *Overlay(data) = {0, 3, element->width, element->height - 3, uiState.palette[PAL_BUTTON_PRESSED_OVERLAY_LIGHTER], 0};
      }
      break;
    case UI_MSG_TOOLTIP:
      // The patch name needs a ui, so without one the menu button leaves the query unanswered; the
      // step buttons' texts are fixed.
      if (menu && ui) AnswerTooltip(data, "Loaded patch: %s", PatchGetName(ui));
      else if (!menu) AnswerTooltip(data, "%s", which == PatchButton::Next ? "Next patch" : "Previous patch");
      break;
    default:
      break;
  }
}

// The bypass buttons toggle their parameter; only the effects one paints (the page shows the other).
void BypassButtonMessage(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                         void *data, bool effects) {
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  bool on = LiveAbove(ui, element, 0.5f);
  switch (message) {
    case UI_MSG_ROLE:
      SetRole(data, UI_ROLE_TOGGLE);
      break;
    case UI_MSG_ACTIVATE:
      ToggleParameter(ui, element);
      break;
    case UI_MSG_CUSTOM_PAINT:
      if (!effects) break;
      // Set while painting, so the flag is in place only after the first paint; repeating it on
      // later paints changes nothing.
      element->flags |= UI_ELEMENT_OWN_RIGHT_CLICK;
      // High contrast fills the box in green for on and black for off. Otherwise the two states
      // have separate pictures, and the one for on is placed 3 units further up and left.
      if (uiState.highContrast) WidgetPaintFilledBox(editor, element, "Bypass FX", on ? 0xFF007F00 : 0xFF000000);
      else if (on) DrawSkinImage(editor, SKIN_BypassFXOn, element->x - 3, element->y - 3);
      else DrawSkinImage(editor, SKIN_BypassFXOff, element->x, element->y);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      // The fixed header rectangle fits the skin's picture; the high-contrast effects box keeps
      // the rectangle it was handed.
      if (data && !(effects && uiState.highContrast)) WidgetHeaderButtonOverlay(Overlay(data));
      break;
    case UI_MSG_TOOLTIP:
      AnswerTooltip(data, effects ? "Bypass FX: %s" : "Bypass sequencer: %s", on ? "on" : "off");
      break;
    default:
      break;
  }
}

// The close buttons: both close the popup; the first paints nothing at all.
void CloseButtonMessage(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                        void *data, bool paints) {
  // Here the base handler is not called up front: a message with its own case ends in that case,
  // except paint on the second button. Whatever WidgetBaseMessage does on activation, role or
  // tooltip therefore does not happen for these buttons.
  switch (message) {
    case UI_MSG_PAINT:
      if (paints) WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
    case UI_MSG_ROLE:
      SetRole(data, UI_ROLE_BUTTON);
      break;
    case UI_MSG_TOOLTIP:
      AnswerTooltip(data, "%s", "Close popup");
      break;
    case UI_MSG_ACTIVATE:
      EditorShowPopup(editor, EDITOR_POPUP_NONE);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (data) Overlay(data)->cornerRadius = 2;
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

// The links: a hand over them, and their address opened on activation.
void LinkMessage(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                 void *data, WideChar *(*address)()) {
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  switch (message) {
    case UI_MSG_ROLE:
      SetRole(data, UI_ROLE_LINK);
      break;
    case UI_MSG_POINTER_QUERY:
      if (data) static_cast<UIPointerInfo *>(data)->result = 2;
      break;
    case UI_MSG_ACTIVATE:
      // The address is fetched anew for each activation and tooltip, so a changed setting takes
      // effect at once. The returned text belongs to this function and is freed even when it is
      // empty and not opened.
      if (WideChar *text = address()) {
        if (text[0]) PlatformOpenURL(text);
        free(text);
      }
      break;
    case UI_MSG_TOOLTIP:
      if (WideChar *text = address()) {
        // A second allocation with its own free; if the conversion fails, the tooltip stays
        // unanswered and free accepts the null.
        char *narrow = WideStringToNarrow(text, -1);
        if (narrow) AnswerTooltip(data, "%s", narrow);
        free(narrow);
        free(text);
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Gives the position, size and corner radius and leaves the colour as it was. The bypass buttons
// here and the settings button in editor/header_menus.cpp share it, so a change moves the overlay
// of all of them.
void WidgetHeaderButtonOverlay(UIPressedRectangle *overlay) {
  overlay->dx = 2, overlay->dy = 5, overlay->width = 74, overlay->height = 21, overlay->cornerRadius = 2;
}

UI_HANDLER(WidgetClosePopupButtonMessage) { CloseButtonMessage(synth, editor, ui, element, message, data, false); }

UI_HANDLER(WidgetClosePopupButton2Message) { CloseButtonMessage(synth, editor, ui, element, message, data, true); }

UI_HANDLER(WidgetPatchMenuButtonMessage) {
  PatchButtonMessage(synth, editor, ui, element, message, data, PatchButton::Menu);
}

UI_HANDLER(WidgetPreviousPatchButtonMessage) {
  PatchButtonMessage(synth, editor, ui, element, message, data, PatchButton::Previous);
}

UI_HANDLER(WidgetNextPatchButtonMessage) {
  PatchButtonMessage(synth, editor, ui, element, message, data, PatchButton::Next);
}

UI_HANDLER(WidgetBypassFXButtonMessage) { BypassButtonMessage(synth, editor, ui, element, message, data, true); }

UI_HANDLER(WidgetBypassSequencerButtonMessage) {
  BypassButtonMessage(synth, editor, ui, element, message, data, false);
}

UI_HANDLER(WidgetPitchBendButtonMessage) {
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  // High contrast alone is not enough: without a label override the button still paints its skin
  // picture and keeps the default corner radius.
  bool labelled = uiState.highContrast && element->labelOverride;
  switch (message) {
    case UI_MSG_ROLE:
      SetRole(data, UI_ROLE_BUTTON);
      break;
    case UI_MSG_ACTIVATE:
      // The two functions belong together: the callback runs this same item list through
      // EditorMenuRun.
      if (ui) EditorMenuShow(ui, element, PitchBendRangeMenuItems, PitchBendRangeMenuCallback, nullptr);
      break;
    case UI_MSG_CUSTOM_PAINT:
      if (labelled) WidgetPaintLabelledBox(editor, element, element->labelOverride);
      else DrawSkinImage(editor, SKIN_PitchBendButton, element->x - 4, element->y);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (data && !labelled) Overlay(data)->cornerRadius = 3;
      break;
    default:
      break;
  }
}

UI_HANDLER(WidgetInfoTextMessage) {
  (void)synth;
  if (message == UI_MSG_ROLE) SetRole(data, 3);
  // The base handler is never called here, so apart from the role only a paint has an effect, and
  // that only while the status reports a tuning connection. The status pointer is tested before it
  // is read.
  if (message != UI_MSG_PAINT || !ui || !ui->synth.status || !StatusGet(ui->synth.status->tuningConnected)) return;
  (void)element;
  // Placed from the design size, near the bottom right corner, so moving the element does not move
  // the badge.
  DrawSkinImage(editor, SKIN_MTSESPBadge, uiState.designWidth - 30, uiState.designHeight - 26);
}

UI_HANDLER(WidgetWebsiteLinkMessage) { LinkMessage(synth, editor, ui, element, message, data, EditorWebsiteAddress); }

UI_HANDLER(WidgetChatLinkMessage) { LinkMessage(synth, editor, ui, element, message, data, EditorChatAddress); }

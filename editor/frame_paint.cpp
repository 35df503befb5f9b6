// The paint sequence of one frame and its overlays (editor/frame.h).
#include <cstdint>
#include <cstdlib>

#include "editor/display.h"
#include "editor/editor.h"
#include "editor/frame.h"
#include "editor/frame_scale.h"
#include "editor/tutorial.h"
#include "engine/status.h"
#include "runtime/settings.h"
#include "runtime/wide_string.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

constexpr uint32_t kHighContrastBackground = 0xFF000000;
constexpr int32_t kTextStyleOverlay = 1;
constexpr int32_t kTextStyleRemoveAssign = 0;
constexpr float kPreviewRange = 0.8f;
constexpr float kPreviewGain = 0.25f;
constexpr float kPreviewOpacity = 0.5f;

// The design area at the current scale, limited to the canvas, dimmed with a palette entry.
void DimDesignArea(EditorState *editor, uint32_t paletteEntry) {
  // A design width of 900 at a scale of 150 needs 1350 pixels; on a canvas of 1280 the block stops
  // at 1280. The products are 64 bits wide to avoid overflow.
  int64_t width = (int64_t)uiState.designWidth * uiState.scale / 100;
  int64_t height = (int64_t)uiState.designHeight * uiState.scale / 100;
  if (width > editor->canvas.width) width = editor->canvas.width;
  if (height > editor->canvas.height) height = editor->canvas.height;
  UIDrawBlock(&editor->canvas, 0, 0, (int32_t)width, (int32_t)height, uiState.palette[paletteEntry]);
}

// One line of an overlay, centred across the design width at `dy` units from its middle.
void OverlayLine(EditorState *editor, const char *text, int32_t dy) {
  UIRectangle clip;
  const UIRectangle *clipping = nullptr;
  if (UIElement *element = editor->textClip) {
    // The rectangle holds edges in the order left, right, top, bottom, not a position and a size.
    clip = {element->x, element->x + element->width, element->y, element->y + element->height};
    clipping = &clip;
  }
  // With a design height of 600, a `dy` of -50 puts the line at 250. Lines are 30 units high, so
  // the callers' offsets of -50 and -20 stack without overlapping.
  UIDrawString(&editor->canvas, text, 0, uiState.designHeight / 2 + dy, uiState.designWidth, 30,
               uiState.palette[PAL_TXT_DEFAULT], UI_ALIGN_CENTRE, kTextStyleOverlay, clipping);
}

void PaintBackground(EditorState *editor) {
  Bitmap *canvas = &editor->canvas;
  if (uiState.highContrast) {
    // Counted in 64 bits, and over the whole canvas rather than the design area. The pixels are
    // taken as one run with no gap between rows.
    uint64_t count = (uint64_t)canvas->width * canvas->height;
    for (uint64_t i = 0; i < count; i++) canvas->pixels[i] = kHighContrastBackground;
    return;
  }
  UIDrawImageOpaque(canvas, SkinImageGet(editor->currentPage == 1 ? SKIN_PageEffects : SKIN_PageMain), 0, 0);
}

// A learned controller becomes the patch-step controller of the armed action.
void TakeLearnedController(MyPlugin *ui, uint8_t action, uint8_t controller) {
  if (action == MIDI_LEARN_PRIOR_PATCH) {
    pluginSettings.priorPatchController.store(controller);
    SettingsSetInteger(kSettingMIDILearnCCForPriorPatch, controller);
  } else if (action == MIDI_LEARN_NEXT_PATCH) {
    pluginSettings.nextPatchController.store(controller);
    SettingsSetInteger(kSettingMIDILearnCCForNextPatch, controller);
  }
  // The popup is closed and the action cleared once the controller is stored, so EditorPaint can
  // go on to draw the normal frame in the same call.
  EditorShowPopup(&ui->editor, EDITOR_POPUP_NONE);
  ui->midiLearnAction.store(MIDI_LEARN_NONE);
}

void PaintPicker(EditorState *editor, MyPlugin *ui) {
  // The click targets are drawn after the dimming, so they stand out against the darkened page.
  DimDesignArea(editor, PAL_MOD_DEST_SEL_BACKGROUND);
  UIDrawClickTargets(&ui->synth, editor, ui, editor->mainList);
  int32_t picker = editor->pickerParameter;
  UIElement *element = editor->pickerElement;
  // The range test must come first, because it guards the array access after it. A live value of 0
  // means nothing is assigned, so there is nothing to remove and no box.
  if (picker >= PARAMETER_COUNT || ui->synth.liveParameters[picker] == 0.0f || !element ||
      !UIElementIsVisible(&ui->synth, editor, element)) {
    return;
  }
  const UIRemoveArea &area = editor->pickerRemoveArea;
  UIDrawBlockScaled(&editor->canvas, area.x, area.y, area.width, 20, uiState.palette[PAL_REMOVE_ASSIGN_FILL]);
  UIDrawBorderScaled(&editor->canvas, area.x, area.y, area.width, 20, uiState.palette[PAL_REMOVE_ASSIGN_BORDER], 1);
  UIDrawString(&editor->canvas, "Remove assign", area.x, area.y, area.width, 20, uiState.palette[PAL_TXT_DEFAULT],
               UI_ALIGN_CENTRE, kTextStyleRemoveAssign, nullptr);
}

// The preview areas of the current page show the output scope, as a waveform or as harmonic levels,
// each over its own background so that a partial paint leaves no trace of the previous frame.
void PaintPreviews(EditorState *editor, const SynthStatus *status) {
  if (!status) return;
  for (const PreviewConfiguration &area : editor->previews) {
    if (area.width <= 0 || area.height <= 0) continue;
    DisplayDrawPreview(editor, &area, status->postEffectScope[0], true, kPreviewRange, kPreviewGain, kPreviewOpacity,
                       0.0f);
  }
}

}  // namespace

void EditorPaint(SynthInstance *synth, EditorState *editor, MyPlugin *ui, bool partial) {
  Bitmap *canvas = &editor->canvas;
  if (!editor->initialised || !canvas->pixels || canvas->width == 0 || canvas->height == 0) return;
  EditorUpdateScale(editor);

  SynthStatus *status = synth->status;
  uint8_t voicesActive = status ? StatusGet(status->voicesActive) : 0;
  // These states draw over the page or change it widely, so they turn a partial request into a
  // full paint. The voice count of the previous frame is included so that the frame after the last
  // voice ends is full too: 3 then 0 is still full, 0 then 0 may be partial.
  bool full = editor->dragged || editor->pressed || editor->pickerParameter >= 0 || editor->fileDragActive ||
              voicesActive || editor->voicesActive || editor->tutorialStep;
  editor->voicesActive = voicesActive;
  partial = partial && !full;
  if (!partial) PaintBackground(editor);

  if (uint8_t action = ui->midiLearnAction.load()) {
    uint8_t controller = ui->learnedController.load();
    if (!controller) {
      // A partial frame has no fresh background, and dimming again would land on the already
      // dimmed picture. The overlay of the last full paint simply stays.
      if (partial) return;
      DimDesignArea(editor, PAL_POPUP_STRONG_BACKGROUND);
      OverlayLine(editor, "Press a button on your MIDI controller to assign it to the action.", -50);
      OverlayLine(editor, "(Click anywhere to cancel.)", -20);
      return;
    }
    TakeLearnedController(ui, action, controller);
  }

  if (editor->popupId == EDITOR_POPUP_BLANK) {
    // An armed MIDI learn has returned above, so the blank popup here belongs to the bank job.
    // Once the job has ended, the popup closes and the frame is painted on as usual.
    if (EditorPollBackgroundJob(ui)) {
      EditorShowPopup(editor, EDITOR_POPUP_NONE);
    } else {
      if (partial) return;
      DimDesignArea(editor, PAL_POPUP_STRONG_BACKGROUND);
      OverlayLine(editor, "Please wait...", -50);
      if (editor->backgroundJobText) {
        // The narrow copy belongs to this function and is freed once drawn.
        char *text = WideStringToNarrow(editor->backgroundJobText, -1);
        OverlayLine(editor, text, -20);
        free(text);
      }
      return;
    }
  }
  if (editor->popupId != EDITOR_POPUP_SAMPLE_IMPORT && status) StatusSet(status->importMarker, 0);

  UIDrawElements(synth, editor, ui, editor->mainList, partial);
  EditorHook(editor->parameters, editor, ui, EDITOR_HOOK_MAIN_PICTURES, partial, nullptr);
  PaintPreviews(editor, status);
  if (!partial && editor->pickerParameter >= 0) PaintPicker(editor, ui);
  if (!partial && editor->popupId != EDITOR_POPUP_NONE) {
    // The page's own drawing comes first and its elements go on top. Both follow the main page, so
    // the popup covers it.
    if (editor->popup && editor->popup->draw) editor->popup->draw(ui, editor->parameters, editor);
    UIDrawElements(synth, editor, ui, editor->popupList, false);
  }
  // No test for `partial` is needed here or for the file drag below, since both states have
  // already forced a full paint.
  if (editor->tutorialStep) TutorialPaint(editor, ui);
  if (!partial) {
    if (UIElement *dragged = editor->dragged) {
      // At most one of the three is shown: the value of a dragged element wins over that of one
      // stepped by key, and the pressed element's overlay comes last. A key-stepped value is
      // hidden while a popup is open.
      EditorHook(editor->parameters, editor, ui, EDITOR_HOOK_VALUE_TOOLTIP, dragged->parameter, dragged);
    } else if (editor->popupId == EDITOR_POPUP_NONE && editor->keyStepped) {
      EditorHook(editor->parameters, editor, ui, EDITOR_HOOK_VALUE_TOOLTIP, editor->keyStepped->parameter,
                 editor->keyStepped);
    } else if (editor->pressed) {
      // This message carries no pointer record, so its handlers must not read one.
      UIElementSend(synth, editor, ui, editor->pressed, UI_MSG_PRESSED_OVERLAY, nullptr);
    }
  }
  if (editor->fileDragActive) {
    DimDesignArea(editor, PAL_POPUP_MEDIUM_BACKGROUND);
    // With a popup open, only its own elements are offered as drop targets.
    UIDrawDropTargetHints(synth, editor, ui, editor->popupId != EDITOR_POPUP_NONE ? editor->popupList : editor->mainList);
  }
}

void EditorPaintIfDirty(MyPlugin *ui) {
  if (!ui->editor.dirty) return;
  // Cleared first, so that a repaint asked for during this one is not lost.
  ui->editor.dirty = 0;
  // Before a canvas exists this paints nothing although the flag is already cleared;
  // EditorSetCanvas raises it again.
  EditorPaint(&ui->synth, &ui->editor, ui, false);
}

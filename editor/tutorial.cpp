// The tutorial player: reading a step from the pack, showing it (patch reset, page, tabs, popup, the
// text box and the overlay's buttons), moving between steps and the Help menu (editor/tutorial.h).
#include "editor/tutorial.h"

#include <cstdlib>
#include <cstring>

#include "editor/samples.h"
#include "editor/widgets.h"
#include "instance/patch.h"
#include "instance/patch_recent.h"
#include "runtime/factory_files.h"
#include "runtime/natural_order.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

constexpr int32_t kDesignWidth = 1104, kDesignHeight = 696;
// The box layout keeps this distance from the design's borders, so text ends by x = 1104 - 60 =
// 1044 and is placed under the highlight only if it ends by y = 696 - 60 = 636.
constexpr int32_t kEdge = 60;
constexpr int32_t kMargin = 12;
constexpr int32_t kTextWidth = 250;
constexpr int32_t kTextStyle = 0;
constexpr int32_t kCornerRadius = 3;
constexpr int32_t kItemsPerColumn = 31;
constexpr uint32_t kDisabledOpacity = 79;
constexpr const char *kFolder = "tutorials/";

int64_t Clamp(int64_t value, int64_t low, int64_t high) { return value < low ? low : value > high ? high : value; }

// Reads little-endian whatever the host's byte order or the pointer's alignment: byte 7 goes in
// first and is shifted highest. The bytes 01 02 followed by six zeros give 0x0201 = 513.
uint64_t ReadU64(const uint8_t *bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; i--) value = value << 8 | bytes[i];
  return value;
}

bool ReadCurrentResource(const EditorState *editor, int64_t index, TutorialStep *step) {
  // Callers also ask for the index after the current one; the false returned past the last step is
  // how they learn that no next step exists.
  if (index < 0 || index >= editor->tutorialStepCount) return false;
  uint64_t row = editor->tutorialResource;
  const uint8_t *data = ResPackGetResource(row);
  return data && TutorialReadStep(data, factoryFiles[row].size, index, step);
}

bool IsSlotElement(const UIElement *element) { return element->handler == WidgetSampleSlotMessage; }

// Searches depth first and returns the first slot element, or null for a null list or a page
// without one.
UIElement *FindSlotElement(UIElementList *list) {
  for (uint64_t i = 0; list && i < list->count; i++) {
    UIElement *element = list->items[i];
    if (IsSlotElement(element)) return element;
    if (UIElement *inside = FindSlotElement(element->children)) return inside;
  }
  return nullptr;
}

// Opens the step's popup through the page's own opener.
void OpenPopup(MyPlugin *ui, EditorState *editor, int32_t popupId) {
  switch (popupId) {
    case EDITOR_POPUP_SAMPLE_SELECT:
      // A null result is allowed: the picker then opens for the slot and configuration it had
      // before.
      SamplePickerOpen(ui, editor, FindSlotElement(editor->mainList));
      break;
    case EDITOR_POPUP_SAMPLE_IMPORT:
      SampleImportPopupOpen(editor);
      break;
    case EDITOR_POPUP_PATCH_BROWSER:
      PatchBrowserOpen(ui);
      break;
    default:
      EditorShowPopup(editor, popupId);
      break;
  }
}

// Steps 1 to 6 of showing a step; true when the step waits for the popup it has just opened.
bool ShowStepContent(MyPlugin *ui, EditorState *editor, const TutorialStep *step, const TutorialStep *next) {
  UIElementDestroyChildren(editor->tutorialList, editor);
  // The copy is allocated once, reused for later steps and freed by TutorialEnd; a non-null
  // pointer is also what marks a tutorial as running.
  if (!editor->tutorialStep) editor->tutorialStep = (TutorialStep *)malloc(sizeof(TutorialStep));
  // False ends the loop in TutorialShowStep, which then finds no step and adds no overlay.
  if (!editor->tutorialStep) return false;
  *editor->tutorialStep = *step;
  editor->tutorialStep->text[kTutorialTextSize - 1] = 0;
  if (step->flags & TUTORIAL_RESET_PATCH) {
    // The current patch goes to the recent ones before the initial patch replaces it.
    PatchPushRecent(ui);
    PatchLoadInitial(ui);
  }
  // The last step waits for nothing.
  bool waits = next && (step->flags & TUTORIAL_WAIT_FOR_POPUP);
  editor->tutorialAwaitedPopup = waits ? next->popupId : 0;
  // Page and tabs are set before the popup opens, because EditorShowPopup rebuilds the page from
  // the editor's state.
  editor->currentPage = step->page;
  editor->tabSelection = step->tabMask;
  // EditorShowPopup ends with TutorialAdvanceIfWaiting. Without the hold, a step that waits for
  // the popup it opens would advance from inside this call and nest one step's display in another.
  TutorialHoldAdvance(editor);
  OpenPopup(ui, editor, step->popupId);
  // Lowered directly instead of through TutorialReleaseAdvance, which would itself advance; the
  // return value leaves that to the loop in TutorialShowStep.
  editor->tutorialShowing--;
  return waits && editor->popupId == editor->tutorialAwaitedPopup;
}

bool ArrowDisabled(const EditorState *editor, int32_t arrow) {
  // With 5 steps, the previous arrow is disabled at index 0 and the next arrow at index 4.
  return arrow < 0 ? editor->tutorialStepIndex <= 0 : editor->tutorialStepIndex >= editor->tutorialStepCount - 1;
}

UIElement *AddButton(EditorState *editor, int32_t x, int32_t y, int32_t width, int32_t height, UIMessageHandler handler,
                     bool disabled) {
  UIElement *element = EditorAddElement(editor->tutorialList, x, y, width, height, handler, 0);
  if (element) element->disabled = disabled;
  return element;
}

// Steps 7 and 8: the box beside the rectangle and the overlay's four elements.
void AddOverlay(EditorState *editor) {
  TutorialBox box = TutorialLayoutBox(editor->tutorialStep);
  editor->tutorialBox = box;
  // Centres the 21 unit high arrows on the text: with textTop 100 and textHeight 60 they start at
  // 120 and end at 141.
  int32_t arrowY = box.textTop + box.textHeight / 2 - 10;
  // The arrows stand 10 units from the text on either side: this one ends at box.x - 39 + 29 =
  // box.x - 10, the next one starts at box.x + 260, past the 250 wide text.
  AddButton(editor, box.x - 39, arrowY, 29, 21, WidgetTutorialPreviousButtonMessage, ArrowDisabled(editor, -1));
  AddButton(editor, box.x + 260, arrowY, 29, 21, WidgetTutorialNextButtonMessage, ArrowDisabled(editor, 1));
  if (UIElement *exit = AddButton(editor, 10, 10, 108, 21, WidgetTutorialExitButtonMessage, false)) {
    static const char kExit[] = "Exit Tutorial";
    // The label is kept in the list's own string storage. It is drawn only in high contrast, where
    // OverlayButton prefers a label to the image.
    exit->labelOverride = UIElementListStoreString(editor->tutorialList, kExit, sizeof kExit - 1);
  }
  // Covers the same rectangle as the background drawn by TutorialPaint, from box.x - 45 and 340
  // wide, so the two must be changed together.
  EditorAddElement(editor->tutorialList, box.x - 45, box.textTop - 10, 340, box.textHeight + 20, UIElementStaticMessage, 0);
}

// What the three overlay buttons and the Help button share: the base behaviour, role, image or
// high-contrast box, and the pressed overlay's corner.
// An arrow (-1 previous, 1 next, 0 none) is disabled at its end of the tutorial; the paint pass has
// just cleared the flag, so it is set again before each paint.
bool OverlayButton(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                   void *data, uint32_t image, int32_t pressedRadius, int32_t arrow = 0) {
  // Set before the base handler runs, so that it works with the current state. Buttons that pass
  // no arrow keep whatever flag they have.
  if (arrow) element->disabled = ArrowDisabled(editor, arrow);
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  switch (message) {
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_CUSTOM_PAINT:
      if (uiState.highContrast && element->labelOverride) {
        WidgetPaintHighContrastButton(editor, element, element->labelOverride);
      } else {
        UIDrawImageAlpha(&editor->canvas, SkinImageGet(image), element->x - 2, element->y - 1,
                         element->disabled ? kDisabledOpacity : 255);
      }
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (!uiState.highContrast) static_cast<UIPressedRectangle *>(data)->cornerRadius = pressedRadius;
      break;
    case UI_MSG_ACTIVATE:
      // True comes back only for the activation of an enabled element, so callers can hang their
      // action on the result and pass every message through.
      return !element->disabled;
    default:
      break;
  }
  return false;
}

void StepBy(MyPlugin *ui, EditorState *editor, int32_t delta) {
  // Without a running tutorial the index is left alone.
  if (!editor->tutorialStep) return;
  editor->tutorialStepIndex += delta;
  TutorialShowCurrentStep(ui, editor);
}

}  // namespace

// Returns -1 for data that is not a tutorial and 0 for a valid header with no steps; TutorialStart
// treats the two differently. The header must begin with the magic number followed by eight zero
// bytes.
int64_t TutorialStepCount(const uint8_t *data, uint64_t size) {
  if (!data || size < kTutorialHeaderSize) return -1;
  if (ReadU64(data) != kTutorialMagic || ReadU64(data + 8) != 0) return -1;
  // The division drops an incomplete step at the end of the data.
  uint64_t count = (size - kTutorialHeaderSize) / kTutorialStepSize;
  // The editor stores the count as int32_t, so larger values are capped.
  return count < INT32_MAX ? (int64_t)count : INT32_MAX;
}

bool TutorialReadStep(const uint8_t *data, uint64_t size, int64_t index, TutorialStep *step) {
  int64_t count = TutorialStepCount(data, size);
  // A count of -1 fails this test for every index, so invalid data needs no check of its own.
  if (index < 0 || index >= count) return false;
  memcpy(step, data + kTutorialHeaderSize + (uint64_t)index * kTutorialStepSize, sizeof *step);
  step->text[kTutorialTextSize - 1] = 0;
  return true;
}

TutorialBox TutorialLayoutBox(const TutorialStep *step) {
  TutorialBox box = {};
  // Sums are made in 64 bits, since position and size come from the resource and could overflow
  // 32.
  int64_t centre = (int64_t)step->x + step->width / 2;
  // A box that would pass the right border is set to 1104 - 310 = 794, so its text ends at 1044.
  // For x 900 and width 100 the centre is 950, and 950 + 125 = 1075 is too far. A centre of 100
  // gives -25, which the next line raises to 60.
  int64_t x = centre + kTextWidth / 2 > kDesignWidth - kEdge ? kDesignWidth - 310 : centre - kTextWidth / 2;
  box.x = (int32_t)(x < kEdge ? kEdge : x);
  box.margin = kMargin;
  box.textWidth = kTextWidth;
  WideChar *text = WideStringFromBytes(step->text, (int64_t)strnlen(step->text, kTutorialTextSize));
  box.textHeight = UIMeasureStringWrapped(text, kTextWidth, kTextStyle);
  free(text);
  int64_t bottom = (int64_t)step->y + step->height;
  // The box goes below the highlight if it fits, otherwise above. With text 40 high, a bottom of
  // 300 gives 312; a highlight from 500 to 600 would need 652, more than 636, so the top becomes
  // 500 - 40 - 12 = 448.
  int64_t top = bottom + box.textHeight + kMargin > kDesignHeight - kEdge ? (int64_t)step->y - box.textHeight - kMargin
                                                                          : bottom + kMargin;
  // A rectangle far outside the editor (a damaged resource) keeps the box's arithmetic in range.
  box.textTop = (int32_t)Clamp(top, -kDesignHeight, 2 * kDesignHeight);
  return box;
}

void TutorialShowMenu(MyPlugin *ui, UIElement *anchor) {
  size_t prefix = strlen(kFolder);
  MenuItem *items = (MenuItem *)calloc(factoryFileCount + 1, sizeof(MenuItem));
  if (!items) return;
  size_t count = 0;
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    const char *path = factoryFiles[row].path;
    // Skips files outside the folder and a path that is just the folder's name.
    if (strlen(path) <= prefix || strncmp(path, kFolder, prefix) != 0) continue;
    const WideChar *name = factoryFiles[row].displayName;
    WideChar *label = (WideChar *)malloc((WideStringLength(name) + 1) * sizeof(WideChar));
    // A label that can't be allocated costs only its own row.
    if (!label) continue;
    WideStringCopy(label, name);
    items[count].ownedLabel = label;
    // The tag carries the row number through the sort, and TutorialMenuSelected gets it back as
    // the chosen value.
    items[count++].tag = (int32_t)row;
  }
  SortMerge(items, count, sizeof(MenuItem), MenuItemCompareOwnedLabel);
  // Breaks belong to positions, so they are set after the sort: 70 tutorials get them at items 31
  // and 62.
  for (size_t i = kItemsPerColumn; i < count; i += kItemsPerColumn) items[i].columnBreak = 1;
  if (count) PlatformMenuShow2(ui, anchor, items, count, TutorialMenuSelected, nullptr, true, true);
  free(items);
}

void TutorialMenuSelected(MenuContext context) {
  // A negative choice means that no tutorial was picked.
  if (!context.ui || context.chosen < 0) return;
  TutorialStart(context.ui, &context.ui->editor, (uint64_t)context.chosen);
}

bool TutorialStart(MyPlugin *ui, EditorState *editor, uint64_t row) {
  if (row >= factoryFileCount) return false;
  int64_t count = TutorialStepCount(ResPackGetResource(row), factoryFiles[row].size);
  // Checked before TutorialEnd, so a row that holds no tutorial leaves a running one untouched.
  if (count < 0) return false;
  // A tutorial without steps shows nothing; one that was running ends.
  TutorialEnd(editor);
  if (count == 0) return true;
  // Resource, count and index must all be set before the first step is shown, because
  // ReadCurrentResource works from them.
  editor->tutorialResource = (uint32_t)row;
  editor->tutorialStepCount = (int32_t)count;
  editor->tutorialStepIndex = 0;
  TutorialShowCurrentStep(ui, editor);
  return true;
}

void TutorialShowStep(MyPlugin *ui, EditorState *editor, const TutorialStep *step, const TutorialStep *next) {
  // Works on copies, as the loop below replaces both steps while it moves on.
  TutorialStep shown = *step, after = {};
  bool hasNext = next != nullptr;
  if (hasNext) after = *next;
  // A step that waits for the popup it opens gives way to the next one; each is laid out only once
  // the moving on has stopped.
  while (ShowStepContent(ui, editor, &shown, hasNext ? &after : nullptr)) {
    // If step 2 waits for the popup it opened itself, the index becomes 3 and step 3 is shown in
    // its place. The loop ends at the last step at the latest, since without a next step nothing
    // waits.
    editor->tutorialStepIndex++;
    shown = after;
    hasNext = ReadCurrentResource(editor, editor->tutorialStepIndex + 1, &after);
  }
  if (editor->tutorialStep) AddOverlay(editor);
  editor->hovered = nullptr;
  editor->dirty = 1;
}

void TutorialShowCurrentStep(MyPlugin *ui, EditorState *editor) {
  TutorialStep step, next;
  // When the step can't be read, the display stays as it was.
  if (!ReadCurrentResource(editor, editor->tutorialStepIndex, &step)) return;
  bool hasNext = ReadCurrentResource(editor, editor->tutorialStepIndex + 1, &next);
  TutorialShowStep(ui, editor, &step, hasNext ? &next : nullptr);
}

void TutorialEnd(EditorState *editor) {
  free(editor->tutorialStep);
  // Clearing the pointer stops painting, stepping and advancing, which all test it. A second call
  // does no harm, but the tutorial list must still exist, so EditorDestroy calls this before it
  // destroys the element tree.
  editor->tutorialStep = nullptr;
  editor->tutorialAwaitedPopup = 0;
  UIElementDestroyChildren(editor->tutorialList, editor);
  editor->dirty = 1;
}

void TutorialAdvanceIfWaiting(EditorState *editor) {
  const TutorialStep *step = editor->tutorialStep;
  // A raised hold counter blocks the advance; TutorialReleaseAdvance tries again once it has been
  // lowered.
  if (editor->tutorialShowing || !step || !(step->flags & TUTORIAL_WAIT_FOR_POPUP)) return;
  if (editor->popupId != editor->tutorialAwaitedPopup) return;
  // The last step has nothing to move on to and stays.
  if (editor->tutorialStepIndex + 1 >= editor->tutorialStepCount) return;
  editor->tutorialStepIndex++;
  TutorialShowCurrentStep(editor->ui, editor);
}

void TutorialHoldAdvance(EditorState *editor) { editor->tutorialShowing++; }

void TutorialReleaseAdvance(EditorState *editor) {
  // Holds nest, and each needs its own release; the test keeps a surplus release from wrapping the
  // counter. A popup that was opened during the hold is noticed by the call below.
  if (editor->tutorialShowing) editor->tutorialShowing--;
  TutorialAdvanceIfWaiting(editor);
}

void TutorialPaint(EditorState *editor, MyPlugin *ui) {
  const TutorialStep *step = editor->tutorialStep;
  if (!step) return;
  Bitmap *canvas = &editor->canvas;
  uint32_t dim = uiState.palette[PAL_POPUP_MEDIUM_BACKGROUND];
  // The highlight limited to the design area, so that the four bands never overlap or overflow.
  int32_t left = (int32_t)Clamp(step->x, 0, kDesignWidth), top = (int32_t)Clamp(step->y, 0, kDesignHeight);
  // Using left as the lower limit keeps the highlight's width from going negative, even for a step
  // that lies outside the design area.
  int32_t right = (int32_t)Clamp((int64_t)step->x + step->width, left, kDesignWidth);
  int32_t bottom = (int32_t)Clamp((int64_t)step->y + step->height, top, kDesignHeight);
  // Four bands darken all but the highlight: two across the full width above and below, two beside
  // it at its own height. A highlight at 100, 200 of 300 by 50 leaves x 100 to 400 and y 200 to
  // 250 clear.
  UIDrawBlockScaled(canvas, 0, 0, kDesignWidth, top, dim);
  UIDrawBlockScaled(canvas, 0, bottom, kDesignWidth, kDesignHeight - bottom, dim);
  UIDrawBlockScaled(canvas, 0, top, left, bottom - top, dim);
  UIDrawBlockScaled(canvas, right, top, kDesignWidth - right, bottom - top, dim);
  const TutorialBox &box = editor->tutorialBox;
  // The extra 39 units on each side make room for the arrows: the width is 12 + 250 + 78 = 340,
  // starting at box.x - 45.
  UIDrawRoundedBlockScaled(canvas, box.x - box.margin / 2 - 39, box.textTop - box.margin / 2 - 4,
                           box.margin + box.textWidth + 78, box.margin + box.textHeight + 8,
                           uiState.palette[PAL_MENU_BACKGROUND], kCornerRadius);
  UIDrawString(canvas, step->text, box.x, box.textTop - 1, box.textWidth, box.textHeight + box.margin,
               uiState.palette[PAL_TXT_MENU], UI_ALIGN_WRAPPED, kTextStyle, nullptr);
  // Drawn last, so that the buttons lie on top of the dimming and the box.
  UIDrawElements(&ui->synth, editor, ui, editor->tutorialList, false);
}

UI_HANDLER(WidgetTutorialPreviousButtonMessage) {
  if (OverlayButton(synth, editor, ui, element, message, data, SKIN_TutorialLeft, 2, -1)) StepBy(ui, editor, -1);
}

UI_HANDLER(WidgetTutorialNextButtonMessage) {
  if (OverlayButton(synth, editor, ui, element, message, data, SKIN_TutorialRight, 2, 1)) StepBy(ui, editor, 1);
}

UI_HANDLER(WidgetTutorialExitButtonMessage) {
  if (OverlayButton(synth, editor, ui, element, message, data, SKIN_TutorialExit, 2)) TutorialEnd(editor);
}

UI_HANDLER(WidgetHelpButtonMessage) {
  // The Help button passes no arrow, so its disabled flag isn't tied to the tutorial's position.
  if (OverlayButton(synth, editor, ui, element, message, data, SKIN_HelpButton, 12)) TutorialShowMenu(ui, element);
}

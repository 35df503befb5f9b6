// Tutorials: a sequence of steps stored as one file of the resource pack ("tutorials/<name>", the name
// being its Help menu label). Each step brings the editor to a page, tab set and popup, dims all but
// one rectangle and shows a short text in a box beside it with "previous" and "next" arrows and an
// "Exit Tutorial" button. A step may reset the patch first, and may wait for the user to open the
// popup that the next step shows: the tutorial then moves on by itself.
//
// Resource, little-endian: u64 magic, u64 0, then (size - 16) / 336 steps of the record below.
// UI thread only; the resource is read in place from the pack, the step on show is a copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/editor.h"

constexpr uint64_t kTutorialMagic = 0x5C3592FD8D2A0BFCull;
constexpr uint64_t kTutorialHeaderSize = 16;
constexpr uint64_t kTutorialStepSize = 336;
constexpr size_t kTutorialTextSize = 296;  // its last byte is always taken as 0

enum TutorialStepFlag : uint8_t {
  TUTORIAL_RESET_PATCH = 1,     // push the patch to the recent patches and load the initial patch first
  TUTORIAL_WAIT_FOR_POPUP = 2,  // go on to the next step when its popup opens
};

// One step as stored (336 bytes).
struct TutorialStep {
  int32_t page;      // 0 main, 1 effects
  int32_t popupId;   // 0 none, -2 to -8 a popup page; any other value is only stored as the popup id
  uint32_t tabMask;  // the editor's tab selection
  uint32_t reserved;
  int32_t x, y, width, height;  // the highlight rectangle (units)
  char text[kTutorialTextSize];
  uint8_t flags;  // TutorialStepFlag
  uint8_t reserved2[7];
};
static_assert(sizeof(TutorialStep) == kTutorialStepSize, "a tutorial step is 336 bytes");

// The number of steps of a resource, or -1 when it does not begin with the magic and a zero word.
int64_t TutorialStepCount(const uint8_t *data, uint64_t size);
// Copies step `index` of a resource (its text's last byte set to 0); false when out of range.
bool TutorialReadStep(const uint8_t *data, uint64_t size, int64_t index, TutorialStep *step);

// The text box beside a step's rectangle at the current UI scale (design area 1104 x 696 units).
TutorialBox TutorialLayoutBox(const TutorialStep *step);

// The Help menu: the pack's tutorials by label; its completion starts the chosen one (the tag is a row
// of the factory file table; a row out of the table or without the magic is ignored).
void TutorialShowMenu(MyPlugin *ui, UIElement *anchor);
void TutorialMenuSelected(MenuContext context);
// Starts the tutorial of a pack row at its first step; false (nothing changed) when it is none.
bool TutorialStart(MyPlugin *ui, EditorState *editor, uint64_t row);
// Shows one step (`next` is the step after it, or null for the last one). A step that waits for the
// popup it opens itself moves on at once, in the same call.
void TutorialShowStep(MyPlugin *ui, EditorState *editor, const TutorialStep *step, const TutorialStep *next);
// Shows the step at the current index, when it is in range.
void TutorialShowCurrentStep(MyPlugin *ui, EditorState *editor);
// Ends the tutorial: the step copy is freed and the overlay's elements destroyed.
void TutorialEnd(EditorState *editor);

// Called by every popup opener once its popup is open: when the step on show waits for this popup,
// the tutorial moves on. Openers that do more after EditorShowPopup hold the advance while they work
// and release it at the end, which runs the check.
void TutorialAdvanceIfWaiting(EditorState *editor);
void TutorialHoldAdvance(EditorState *editor);
void TutorialReleaseAdvance(EditorState *editor);

// The frame's paint of a shown step: the dimming around its rectangle, the box, the text and the
// overlay's buttons.
void TutorialPaint(EditorState *editor, MyPlugin *ui);

UI_HANDLER(WidgetTutorialPreviousButtonMessage);
UI_HANDLER(WidgetTutorialNextButtonMessage);
UI_HANDLER(WidgetTutorialExitButtonMessage);

// The paint sequence: full and partial frames, each overlay, the high-contrast background, the focus
// ring, and nothing drawn where there is nothing to draw on.
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "editor/frame.h"
#include "engine/parameters.h"
#include "host/platform.h"
#include "runtime/settings.h"
#include "runtime/thread.h"
#include "tests/editor/editor_fixture.h"
#include "ui/palette.h"

namespace {

// Fills the canvas with a sentinel colour, paints, and looks at which pixels changed and to what.
// headless.Paint(true) asks for a partial paint, which leaves the page background alone unless
// something such as playing voices or an overlay makes it full. An untouched sentinel therefore
// tells the two kinds apart. Overlay tests first make the dimming colour opaque, so that text and
// borders stand out against a known backdrop. Several tests change fields of the editor or plugin
// directly and then let a paint, a timer tick or a poll act on them.
constexpr uint32_t kSentinel = 0xFF123456;
// Differs from kSentinel, so a dimmed pixel cannot be taken for one that was never painted.
constexpr uint32_t kOpaqueDim = 0xFF101010;

struct Paint : EditorFixture {
  // Writes into the canvas itself, so it has to come before the paint under test.
  void Fill(uint32_t colour) { std::fill(headless.pixels.begin(), headless.pixels.end(), colour); }
  uint32_t At(uint32_t x, uint32_t y) { return headless.Pixel(x, y); }
  // Pixels of rows [top, bottom) in canvas pixels that are not `colour`.
  int Differing(uint32_t top, uint32_t bottom, uint32_t colour) {
    int count = 0;
    for (uint32_t y = top; y < bottom; y++) {
      for (uint32_t x = 0; x < headless.width; x++) count += At(x, y) != colour;
    }
    return count;
  }
  // The same, leaving out the main page's oscillator and scope pictures (at 100 %), which every paint
  // of the main page redraws.
  int DifferingOutsidePictures(uint32_t colour) {
    // Each box is x, y, width and height; right and bottom edges are exclusive, so the first one
    // covers columns 421 to 529.
    const uint32_t boxes[4][4] = {{421, 129, 109, 65}, {421, 326, 109, 65}, {817, 372, 90, 42}, {919, 372, 90, 42}};
    int count = 0;
    for (uint32_t y = 0; y < headless.height; y++) {
      for (uint32_t x = 0; x < headless.width; x++) {
        bool inside = false;
        for (const auto &b : boxes) inside |= x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[3];
        count += !inside && At(x, y) != colour;
      }
    }
    return count;
  }
  // Makes a dimming colour opaque, so that what an overlay draws over it stands out.
  void Opaque(uint32_t entry) { uiState.palette[entry] = kOpaqueDim; }
  // The overlay's two text boxes, in pixels at 100 %.
  uint32_t FirstLine() { return (uint32_t)(uiState.designHeight / 2 - 50); }
  // Thirty pixels below the first line: a design height of 696 would put them at 298 and 328.
  uint32_t SecondLine() { return (uint32_t)(uiState.designHeight / 2 - 20); }
};

TEST_F(Paint, NothingIsDrawnBeforeSetUpWithoutCanvasOrAtZeroSize) {
  Fill(kSentinel);
  editor->initialised = 0;
  headless.Paint();
  EXPECT_EQ(Differing(0, headless.height, kSentinel), 0);
  // Restored so that the paints below are stopped by their canvas alone: zero width, zero height,
  // then no pixels.
  editor->initialised = 1;

  EditorSetCanvas(ui, headless.pixels.data(), 0, headless.height);
  headless.Paint();
  EditorSetCanvas(ui, headless.pixels.data(), headless.width, 0);
  headless.Paint();
  EditorSetCanvas(ui, nullptr, headless.width, headless.height);
  headless.Paint();
  // One check covers the three canvases, since the sentinel was never filled in again.
  EXPECT_EQ(Differing(0, headless.height, kSentinel), 0);
}

TEST_F(Paint, AFullPaintCopiesThePageBackgroundAndAPartialOneLeavesIt) {
  Fill(kSentinel);
  headless.Paint(true);
  EXPECT_EQ(DifferingOutsidePictures(kSentinel), 0) << "a partial paint draws no background";
  EXPECT_GT(Differing(0, headless.height, kSentinel), 0) << "but it redraws the pictures";
  headless.Paint(false);
  std::vector<uint32_t> mainPage = headless.pixels;
  EXPECT_EQ(At(5, 5) >> 24, 0xFFu);
  editor->currentPage = 1;
  headless.Paint(false);
  // The other page has its own background, so the whole pictures differ.
  EXPECT_NE(headless.pixels, mainPage);

  // Voices that play, or played at the last paint, make a partial paint full.
  Fill(kSentinel);
  // Set by hand in place of a sounding synth; the partial paint that follows must then draw the
  // background too.
  ui->status.voicesActive = 1;
  headless.Paint(true);
  EXPECT_NE(At(5, 5), kSentinel);
  ui->status.voicesActive = 0;
  Fill(kSentinel);
  headless.Paint(true);
  EXPECT_NE(At(5, 5), kSentinel) << "once more after the voices stopped";
  Fill(kSentinel);
  headless.Paint(true);
  // The extra full paint is spent, so the background stays untouched again.
  EXPECT_EQ(At(5, 5), kSentinel);
}

TEST_F(Paint, HighContrastPaintsTheWholeCanvasBlack) {
  Fill(kSentinel);
  uiState.highContrast = 1;
  headless.Paint();
  // The flag is global and would reach later tests, so it is cleared before the check.
  uiState.highContrast = 0;
  EXPECT_EQ(DifferingOutsidePictures(0xFF000000), 0);
}

TEST_F(Paint, MIDILearnWaitsWithItsTwoLinesAndCancelsNothingOnAPartialPaint) {
  Opaque(PAL_POPUP_STRONG_BACKGROUND);
  // Set before the popup opens, so that the blank page has something to wait for.
  ui->midiLearnAction.store(MIDI_LEARN_PRIOR_PATCH);
  EditorShowPopup(editor, EDITOR_POPUP_BLANK);
  Fill(kSentinel);
  headless.Paint(true);
  EXPECT_EQ(Differing(0, headless.height, kSentinel), 0);
  headless.Paint(false);
  // Text may appear only in the two bands. Rows above the first, and from 30 below the start of
  // the second, keep the plain backdrop.
  EXPECT_EQ(Differing(0, FirstLine(), kOpaqueDim), 0);
  EXPECT_GT(Differing(FirstLine(), SecondLine(), kOpaqueDim), 100);
  EXPECT_GT(Differing(SecondLine(), SecondLine() + 30, kOpaqueDim), 50);
  EXPECT_EQ(Differing(SecondLine() + 30, headless.height, kOpaqueDim), 0);
}

TEST_F(Paint, ALearnedControllerBecomesTheStepControllerAndItsSetting) {
  ui->midiLearnAction.store(MIDI_LEARN_NEXT_PATCH);
  EditorShowPopup(editor, EDITOR_POPUP_BLANK);
  // Stands in for the controller number that arrives while the editor waits.
  ui->learnedController.store(33);
  ui->status.idle = 1;
  EXPECT_TRUE(EditorTimerTick(ui));
  // The tick has to update the value in use and the stored setting alike, then end the waiting and
  // close the page.
  EXPECT_EQ(pluginSettings.nextPatchController.load(), 33);
  EXPECT_EQ(SettingsGetInteger(kSettingMIDILearnCCForNextPatch), 33);
  EXPECT_EQ(ui->midiLearnAction.load(), MIDI_LEARN_NONE);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
  EXPECT_FALSE(EditorTimerTick(ui)) << "nothing waits any more";
}

// Atomic, because the test thread writes it while the worker reads it.
std::atomic<bool> workerMayEnd;
void Worker(void *) {
  while (!workerMayEnd.load()) usleep(1000);
}

TEST_F(Paint, TheBusyPageWaitsForTheWorkerThenShowsItsMessage) {
  Opaque(PAL_POPUP_STRONG_BACKGROUND);
  // Has to be false before the thread starts, or the worker could end before the busy page is
  // painted.
  workerMayEnd = false;
  ASSERT_TRUE(ThreadStart(&ui->bankWorker.thread, Worker, nullptr));
  // The thread was started directly, so the flag that marks the job as running is set by hand.
  ui->bankWorker.started = 1;
  EditorShowPopup(editor, EDITOR_POPUP_BLANK);
  editor->backgroundJobText = WideStringFromBytes("Bank import in progress.", -1);  // the poll frees it
  headless.Paint();
  EXPECT_GT(Differing(FirstLine(), SecondLine(), kOpaqueDim), 50) << "Please wait...";
  EXPECT_GT(Differing(SecondLine(), SecondLine() + 30, kOpaqueDim), 50) << "the job's text";
  // Painting must not close the page while the worker still runs.
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_BLANK);

  // Placed before the worker may end, so that the poll which finds the thread finished also finds
  // the message.
  ui->workerMessage = strdup("No patches were found in the folder. The bank was not saved.");
  workerMayEnd = true;
  while (ThreadIsStarted(&ui->bankWorker.thread) && !EditorPollBackgroundJob(ui)) usleep(1000);
  EXPECT_EQ(editor->backgroundJobText, nullptr);
  EXPECT_EQ(ui->bankWorker.started, 0);
  // Once the error has been shown the message is gone, so it cannot appear twice.
  EXPECT_EQ(ui->workerMessage, nullptr);
  auto errors = TestPlatformCallsOf("DialogShowError");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0][0], "No patches were found in the folder. The bank was not saved.");
  headless.Paint();
  // With the job over the blank page has nothing left to wait for and is closed by the time of
  // this check.
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
}

TEST_F(Paint, ThePickerDimsThePageAndDrawsTheRemoveAreaOnlyForAnAssignment) {
  static RecordingElement record = {"D", Capture::None, 0, 0};
  Opaque(PAL_MOD_DEST_SEL_BACKGROUND);
  uiState.palette[PAL_REMOVE_ASSIGN_FILL] = 0xFF00FF00;
  uiState.palette[PAL_REMOVE_ASSIGN_BORDER] = 0xFFFF0000;
  editor->pickerParameter = P_LFO1Dest1;
  editor->pickerElement = Add(editor->mainList, &record, 10, 10, 10, 10);
  // At (500, 500) and 100 wide; the checks below show that it is 20 pixels high.
  editor->pickerRemoveArea = {500, 500, 100};
  headless.Paint();
  EXPECT_EQ(At(502, 503), kOpaqueDim) << "no assignment, no area";
  // Even this small non-zero value counts as an assignment and brings up the remove area.
  ui->synth.liveParameters[P_LFO1Dest1] = 3.0f / 65536.0f;
  headless.Paint(true);
  // Far from the area and still dimmed, although only a partial paint was asked for.
  EXPECT_EQ(At(5, 600), kOpaqueDim);
  EXPECT_EQ(At(500, 500), 0xFFFF0000u);
  // The last column and row of the area, 500 + 99 and 500 + 19, belong to its border; x = 600 lies
  // outside again.
  EXPECT_EQ(At(599, 519), 0xFFFF0000u);
  EXPECT_EQ(At(502, 503), 0xFF00FF00u);
  EXPECT_EQ(At(600, 519), kOpaqueDim);
}

TEST_F(Paint, DraggedFilesDimThePage) {
  Opaque(PAL_POPUP_MEDIUM_BACKGROUND);
  // The pair -1, -1 marks the start of a drag and -1, -2 its end.
  EditorDragOver(ui, -1, -1);
  headless.Paint(true);
  EXPECT_EQ(Differing(0, headless.height, kOpaqueDim), 0);
  EditorDragOver(ui, -1, -2);
  headless.Paint();
  EXPECT_NE(At(5, 5), kOpaqueDim);
}

TEST_F(Paint, TheFocusRingShowsOnlyWhenThePlatformSaysSo) {
  static RecordingElement record = {"F", Capture::None, 0, 0};
  editor->focused = Add(editor->mainList, &record, 100, 100, 40, 40);
  // The ring's colour is given in another channel order and converted to the canvas's before
  // comparing.
  uint32_t ring = UIColourFromABGR(0xFF0033FF);
  TestPlatformSetFocusRingVisible(false);
  headless.Paint();
  EXPECT_NE(At(99, 120), ring);
  TestPlatformSetFocusRingVisible(true);
  headless.Paint();
  EXPECT_EQ(At(99, 120), ring);
  // The element covers 100 to 139 both ways, so x = 99 and y = 140 are the pixels just outside:
  // the ring goes around it, not over it.
  EXPECT_EQ(At(120, 140), ring);
}

TEST_F(Paint, APressedElementGetsItsOverlayOnFullPaintsOnly) {
  static RecordingElement record = {"P", Capture::Press, 0, 0};
  Add(editor->mainList, &record, 100, 100, 40, 40);
  // No release follows, so the capture is still held during the paint.
  headless.Button(110, 110, EDITOR_BUTTON_LEFT, true);
  // Removes what the press logged, leaving only the messages of the paint.
  MessageLog().clear();
  headless.Paint(true);
  EXPECT_EQ(Log(), "P:4") << "a capture makes every paint full";
}

TEST_F(Paint, TheImportMarkerIsClearedUnlessTheImportPageIsOpen) {
  ui->status.importMarker = 1;
  EditorShowPopup(editor, EDITOR_POPUP_SAMPLE_IMPORT);
  headless.Paint();
  // The open import page keeps the marker; the first paint after it closes clears it.
  EXPECT_EQ(ui->status.importMarker, 1u);
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  headless.Paint();
  EXPECT_EQ(ui->status.importMarker, 0u);
}

TEST_F(Paint, PaintIfDirtyPaintsOnceForEachRequest) {
  Fill(kSentinel);
  EditorMarkDirty(ui);
  EditorPaintIfDirty(ui);
  EXPECT_NE(At(5, 5), kSentinel);
  Fill(kSentinel);
  // The paint before used up the request, so this call must draw nothing.
  EditorPaintIfDirty(ui);
  EXPECT_EQ(At(5, 5), kSentinel);
}

}  // namespace

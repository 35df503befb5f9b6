// The tutorial player: the pack's own tutorials played through every step in the headless editor by
// clicking their arrows, the Help menu, the resource reader's edges, the box layout, and steps that
// reset the patch or wait for a popup.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/samples.h"
#include "editor/tutorial.h"
#include "editor/widgets.h"
#include "engine/parameters.h"
#include "runtime/factory_files.h"
#include "tests/support/headless_editor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "ui/palette.h"

namespace {

// Plays tutorials in a headless editor and checks the step shown, its popup, its box and its
// arrows. Steps reach the player in two ways: TutorialStart loads a row of the factory file table,
// while TutorialShowStep is given steps built in the test, which must first set the step count
// that the arrows depend on. After each click the tests read the outcome from the shared editor
// state and look up the overlay's elements by their handler. The reader is tested apart from the
// editor, on byte strings laid out like a tutorial file.
constexpr int32_t kDesignWidth = 1104, kDesignHeight = 696;

// Returns indices into factoryFiles, the form in which TutorialStart takes a tutorial. The 10 is
// the length of "tutorials/", so the comparison covers just the folder prefix.
std::vector<uint32_t> TutorialRows() {
  std::vector<uint32_t> rows;
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    if (strncmp(factoryFiles[row].path, "tutorials/", 10) == 0) rows.push_back(row);
  }
  return rows;
}

// The step is zeroed first, so the text behind the terminator is 0 as well. snprintf cuts a text
// that is too long and still ends it with a 0.
TutorialStep Step(int32_t popupId, uint8_t flags, const char *text, int32_t x = 100, int32_t y = 100) {
  TutorialStep step = {};
  step.popupId = popupId;
  step.flags = flags;
  step.x = x, step.y = y, step.width = 50, step.height = 20;
  snprintf(step.text, sizeof step.text, "%s", text);
  return step;
}

// Builds a 16-byte header, the magic at 0 and a second word at 8, followed by the raw bytes of
// each step. The defaults give a valid header; a test passes another magic or a non-zero second
// word to have it refused.
std::string Resource(const std::vector<TutorialStep> &steps, uint64_t magic = kTutorialMagic, uint64_t second = 0) {
  std::string bytes(16, '\0');
  memcpy(&bytes[0], &magic, 8);
  memcpy(&bytes[8], &second, 8);
  for (const TutorialStep &step : steps) bytes.append(reinterpret_cast<const char *>(&step), sizeof step);
  return bytes;
}

// The folder is declared before the editor, so it is destroyed after it and still exists while the
// editor closes.
class TutorialTest : public testing::Test {
 protected:
  // HOME has to be set before Open, so that the editor already runs with the test's own folder. A
  // failed Open ends SetUp with a fatal failure, and the test body is then not run.
  void SetUp() override {
    // The patch resets go through the settings: they stay in a home of the test's own.
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
    TestPlatformReset();
    ASSERT_TRUE(editor.Open(100));
  }

  EditorState *state() { return editor.editor(); }
  UIElementList *overlay() { return state()->tutorialList; }
  // Returns the first overlay element with this handler, or null if there is none. Moving to
  // another step lays the overlay out anew, so fetch the element again after a click instead of
  // keeping the pointer.
  UIElement *Overlay(UIMessageHandler handler) {
    for (uint64_t i = 0; i < overlay()->count; i++) {
      if (overlay()->items[i]->handler == handler) return overlay()->items[i];
    }
    return nullptr;
  }
  // Sends real pointer input to the element's centre, so a disabled arrow gets its click too and
  // the editor has to ignore it. The point is worked out before the first event, because the click
  // may replace the element. Design units serve as pixels here, since the editor is opened at
  // scale 100.
  void Click(const UIElement *element) {
    int32_t x = element->x + element->width / 2, y = element->y + element->height / 2;
    editor.Move(x, y);
    editor.Button(x, y, EDITOR_BUTTON_LEFT, true);
    editor.Button(x, y, EDITOR_BUTTON_LEFT, false);
  }

  TempFolder home;
  HeadlessEditor editor;
};

}  // namespace

TEST_F(TutorialTest, EveryTutorialOfThePackPlaysThroughItsSteps) {
  std::vector<uint32_t> rows = TutorialRows();
  ASSERT_GE(rows.size(), 2u);
  for (uint32_t row : rows) {
    SCOPED_TRACE(factoryFiles[row].path);
    ASSERT_TRUE(TutorialStart(editor.ui, state(), row));
    int32_t count = state()->tutorialStepCount;
    EXPECT_GE(count, 6);
    // Collected over all steps: each tutorial must have at least one step that resets the patch
    // and one that waits for a popup.
    bool resets = false, waits = false;
    for (int32_t index = 0; index < count; index++) {
      SCOPED_TRACE("step " + std::to_string(index + 1));
      ASSERT_EQ(state()->tutorialStepIndex, index);
      const TutorialStep *step = state()->tutorialStep;
      ASSERT_NE(step, nullptr);
      resets |= (step->flags & TUTORIAL_RESET_PATCH) != 0;
      waits |= (step->flags & TUTORIAL_WAIT_FOR_POPUP) != 0;
      EXPECT_GT(strlen(step->text), 0u);
      EXPECT_EQ(state()->popupId, step->popupId);
      // The highlight and the box lie inside the editor.
      EXPECT_GE(step->x, 0);
      EXPECT_GE(step->y, 0);
      EXPECT_LE(step->x + step->width, kDesignWidth);
      EXPECT_LE(step->y + step->height, kDesignHeight);
      const TutorialBox &box = state()->tutorialBox;
      // The painted frame is wider than the text. With a margin of 12 and a text width of 250 it
      // starts at box.x - 45 and is 12 + 250 + 78 = 340 wide, so a box.x of 60 gives a frame from
      // 15 to 355.
      EXPECT_GE(box.x - box.margin / 2 - 39, 0);
      EXPECT_LE(box.x - box.margin / 2 - 39 + box.margin + box.textWidth + 78, kDesignWidth);
      EXPECT_GE(box.textTop - 10, 0);
      EXPECT_LE(box.textTop + box.textHeight + 10, kDesignHeight);
      // The text is painted in the box: the box's colour with text pixels over it.
      editor.Paint();
      uint32_t fill = uiState.palette[PAL_MENU_BACKGROUND];
      int32_t filled = 0, other = 0;
      for (int32_t y = box.textTop; y < box.textTop + box.textHeight; y++) {
        // Counts the pixels that have exactly the fill colour against all others. The fill must
        // outweigh the letters, yet some other pixels must exist, or no text was drawn.
        for (int32_t x = box.x; x < box.x + box.textWidth; x++) (editor.Pixel(x, y) == fill ? filled : other)++;
      }
      EXPECT_GT(filled, other);
      EXPECT_GT(other, 0);

      UIElement *previous = Overlay(WidgetTutorialPreviousButtonMessage), *next = Overlay(WidgetTutorialNextButtonMessage);
      ASSERT_NE(previous, nullptr);
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(previous->disabled, index == 0);
      EXPECT_EQ(next->disabled, index == count - 1);
      // The index check at the top of the next round proves that this click moved on by one. In
      // the last round the arrow is disabled and the index must stay.
      Click(next);
    }
    // The last step's arrow is disabled: only "Exit Tutorial" ends it.
    EXPECT_EQ(state()->tutorialStepIndex, count - 1);
    EXPECT_TRUE(resets);
    EXPECT_TRUE(waits);
    Click(Overlay(WidgetTutorialPreviousButtonMessage));
    EXPECT_EQ(state()->tutorialStepIndex, count - 2);
    Click(Overlay(WidgetTutorialExitButtonMessage));
    EXPECT_EQ(state()->tutorialStep, nullptr);
    EXPECT_EQ(overlay()->count, 0u);
    // Leaving the tutorial is checked for the step and the overlay alone, so the popup is closed
    // here to start the next tutorial without one.
    EditorShowPopup(state(), EDITOR_POPUP_NONE);
  }
}

TEST_F(TutorialTest, OpeningTheAwaitedPopupMovesOn) {
  // Row 0 stands for "not found". That works because row 0 is not a tutorial, which the test of
  // the menu tags relies on too.
  uint32_t row = 0;
  for (uint32_t r : TutorialRows()) {
    if (std::u32string(factoryFiles[r].displayName) == U"Making a First Sound") row = r;
  }
  ASSERT_NE(row, 0u);
  ASSERT_TRUE(TutorialStart(editor.ui, state(), row));
  while (!(state()->tutorialStep->flags & TUTORIAL_WAIT_FOR_POPUP)) Click(Overlay(WidgetTutorialNextButtonMessage));
  // The arrow was clicked until a step with the wait flag came up; that step is the reference for
  // the checks below.
  int32_t waiting = state()->tutorialStepIndex;
  EXPECT_EQ(state()->tutorialAwaitedPopup, EDITOR_POPUP_SAMPLE_SELECT);
  // Another popup does not; the sample slot's own opener does.
  EditorShowPopup(state(), EDITOR_POPUP_ABOUT);
  EditorShowPopup(state(), EDITOR_POPUP_NONE);
  EXPECT_EQ(state()->tutorialStepIndex, waiting);
  // Clicks at (386, 493), on the sample slot, so the popup opens by the user's route and not by a
  // direct call.
  editor.Move(288 + 98, 482 + 11);
  editor.Button(288 + 98, 482 + 11, EDITOR_BUTTON_LEFT, true);
  editor.Button(288 + 98, 482 + 11, EDITOR_BUTTON_LEFT, false);
  EXPECT_EQ(state()->popupId, EDITOR_POPUP_SAMPLE_SELECT);
  EXPECT_EQ(state()->tutorialStepIndex, waiting + 1);
  EXPECT_EQ(state()->tutorialStep->popupId, EDITOR_POPUP_SAMPLE_SELECT);
}

TEST_F(TutorialTest, HelpMenuListsTheTutorialsByLabel) {
  std::vector<uint32_t> rows = TutorialRows();
  // The answer is set before the click, because the menu is shown and answered while the click is
  // handled.
  TestPlatformAnswerMenu(1);
  editor.Move(1080, 24);
  editor.Button(1080, 24, EDITOR_BUTTON_LEFT, true);
  editor.Button(1080, 24, EDITOR_BUTTON_LEFT, false);
  auto menus = TestPlatformCallsOf("PlatformMenuShow2");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0][0], "Importing a Sample; Making a First Sound");
  EXPECT_EQ(menus[0][2], "1");  // tags: rows of the file table
  ASSERT_NE(state()->tutorialStep, nullptr);
  EXPECT_EQ(std::u32string(factoryFiles[state()->tutorialResource].displayName), U"Making a First Sound");
  EXPECT_EQ(state()->tutorialStepIndex, 0);
}

TEST_F(TutorialTest, MenuTagsOutsideTheTableOrWithoutTheMagicAreIgnored) {
  // The first three tags lie outside the table; 0 is a valid row whose file lacks the magic. The
  // casts give the list one signed type, as -1 needs.
  for (int32_t tag : {-1, (int32_t)factoryFileCount, (int32_t)factoryFileCount + 1000, 0}) {
    MenuContext context = {editor.ui, nullptr, tag, state(), editor.synth(), nullptr};
    TutorialMenuSelected(context);
    EXPECT_EQ(state()->tutorialStep, nullptr) << tag;
  }
}

// Bytes after the header count in whole steps: one step less a byte gives 0, two steps and three
// stray bytes give 2. A wrong magic, a non-zero second word or fewer than 16 bytes give -1, which
// keeps a bad file apart from an empty one.
TEST(TutorialReader, StepCounts) {
  std::string one = Resource({Step(0, 0, "one")});
  struct Case {
    std::string bytes;
    int64_t count;
  } cases[] = {
      {Resource({}), 0},
      {one, 1},
      {one.substr(0, one.size() - 1), 0},
      {Resource({Step(0, 0, "a"), Step(0, 0, "b")}) + "xyz", 2},
      {Resource({Step(0, 0, "a")}, kTutorialMagic + 1), -1},
      {Resource({Step(0, 0, "a")}, kTutorialMagic, 1), -1},
      {std::string(15, '\0'), -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TutorialStepCount(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size()), c.count);
  }
  // The text's last byte is always taken as 0.
  TutorialStep full = Step(0, 0, "");
  // Fills the text to its last byte with no terminator, so the reader has to supply it and one
  // character is lost.
  memset(full.text, 'x', sizeof full.text);
  std::string bytes = Resource({full});
  TutorialStep read;
  ASSERT_TRUE(TutorialReadStep(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), 0, &read));
  EXPECT_EQ(strlen(read.text), kTutorialTextSize - 1);
  // The resource holds one step, so index 1 is already past the end.
  EXPECT_FALSE(TutorialReadStep(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), 1, &read));
}

// The text is centred on the highlight and then kept inside the editor. A centre of 1000 would
// give 1000 - 125 = 875, which is held at 794; a centre of 100 would give -25, which becomes 60;
// 525 gives 400 unchanged. Below the highlight the text starts 12 under it: 560 + 10 + 12 = 582
// still fits, while 600 + 20 + 12 = 632 does not, so the text goes above.
TEST_F(TutorialTest, BoxLayout) {
  struct Case {
    int32_t x, y, width, height;
    int32_t boxX;
    bool above;
  } cases[] = {
      {975, 100, 50, 20, 794, false},  // centred at 1000
      {75, 100, 50, 20, 60, false},    // centred at 100
      {500, 600, 50, 20, 400, true},   // near the bottom: the text goes above
      {500, 560, 50, 10, 400, false},
  };
  for (const Case &c : cases) {
    TutorialStep step = Step(0, 0, "A short text that wraps onto a second line of the box, then a third one.", c.x, c.y);
    step.width = c.width, step.height = c.height;
    TutorialBox box = TutorialLayoutBox(&step);
    EXPECT_EQ(box.x, c.boxX) << c.x;
    EXPECT_EQ(box.margin, 12);
    EXPECT_EQ(box.textWidth, 250);
    EXPECT_GT(box.textHeight, 0);
    EXPECT_EQ(box.textTop, c.above ? c.y - box.textHeight - 12 : c.y + c.height + 12) << c.y;
  }
}

TEST_F(TutorialTest, OneStepHasBothArrowsDisabled) {
  // TutorialStart is bypassed, so the test sets the count and index itself. With index 0 of 1 the
  // step is both first and last.
  state()->tutorialStepCount = 1;
  state()->tutorialStepIndex = 0;
  TutorialStep only = Step(0, 0, "Only");
  TutorialShowStep(editor.ui, state(), &only, nullptr);
  ASSERT_EQ(overlay()->count, 4u);
  EXPECT_TRUE(Overlay(WidgetTutorialPreviousButtonMessage)->disabled);
  EXPECT_TRUE(Overlay(WidgetTutorialNextButtonMessage)->disabled);
  EXPECT_FALSE(Overlay(WidgetTutorialExitButtonMessage)->disabled);
  Click(Overlay(WidgetTutorialNextButtonMessage));
  EXPECT_STREQ(state()->tutorialStep->text, "Only");
}

// The first step opens the very popup it waits for, so its wait is met while it is being shown.
// The player then goes on to the second step within the same call.
TEST_F(TutorialTest, AStepWaitingForItsOwnPopupMovesOnAtOnce) {
  state()->tutorialStepCount = 2;
  state()->tutorialStepIndex = 0;
  TutorialStep first = Step(EDITOR_POPUP_ABOUT, TUTORIAL_WAIT_FOR_POPUP, "first");
  TutorialStep second = Step(EDITOR_POPUP_ABOUT, 0, "second");
  TutorialShowStep(editor.ui, state(), &first, &second);
  EXPECT_STREQ(state()->tutorialStep->text, "second");
  EXPECT_EQ(state()->tutorialStepIndex, 1);
  EXPECT_EQ(state()->popupId, EDITOR_POPUP_ABOUT);
  // One layout: the overlay holds the elements of the step shown, once.
  EXPECT_EQ(overlay()->count, 4u);
}

TEST_F(TutorialTest, AResetStepLoadsTheInitialPatch) {
  float initial = editor.ui->synth.liveParameters[P_FltCut];
  // Moves the value well away from its initial one, to the other side of 0.5, so that a reset that
  // did nothing would be noticed.
  ParameterSet(editor.ui, P_FltCut, initial > 0.5f ? 0.1f : 0.9f);
  state()->tutorialStepCount = 1;
  TutorialStep reset = Step(0, TUTORIAL_RESET_PATCH, "reset");
  TutorialShowStep(editor.ui, state(), &reset, nullptr);
  EXPECT_EQ(editor.ui->synth.liveParameters[P_FltCut], initial);
}

TEST_F(TutorialTest, StepsOpenTheirPopupsThroughThePagesOpeners) {
  state()->tutorialStepCount = 2;
  TutorialStep picker = Step(EDITOR_POPUP_SAMPLE_SELECT, 0, "picker");
  TutorialShowStep(editor.ui, state(), &picker, nullptr);
  ASSERT_EQ(state()->popupId, EDITOR_POPUP_SAMPLE_SELECT);
  // Moved by the slot's popup offset, as the slot opens it.
  ASSERT_GT(state()->popupList->count, 1u);
  EXPECT_EQ(state()->popupList->items[1]->x, 288 + 16);
  EXPECT_EQ(state()->popupList->items[1]->y, 100 + 113);
  TutorialStep import = Step(EDITOR_POPUP_SAMPLE_IMPORT, 0, "import");
  TutorialShowStep(editor.ui, state(), &import, nullptr);
  EXPECT_EQ(state()->popupId, EDITOR_POPUP_SAMPLE_IMPORT);
  // A popup id of 0 means no popup, so showing this step has to close the import popup left by the
  // step before.
  TutorialStep none = Step(0, 0, "none");
  TutorialShowStep(editor.ui, state(), &none, nullptr);
  EXPECT_EQ(state()->popupId, EDITOR_POPUP_NONE);
}

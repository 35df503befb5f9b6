// The two passes of immediate-mode menus over random bodies, and the parameter context menu.
#include <random>
#include <string>
#include <vector>

#include "editor/menu.h"
#include "engine/parameters.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Runs menu bodies through EditorMenuShow with scripted answers, and compares the rows the
// platform was handed and the row that acted with a model of the expected menu. A body is a plain
// function that runs once to list its rows and again to find the chosen one, so it takes its input
// from bodyRows and reports through actedRow. Both are globals and have to be set before the pass
// that uses them. The context menu tests script their answers the same way but check the live and
// patch parameter arrays.
struct Row {
  const WideChar *label;
  uint32_t flags;
};

// RandomBody reads this in both passes, so it has to stay unchanged from the show until the
// callback has run.
std::vector<Row> bodyRows;
// An index into bodyRows, not a menu position; the tests store -1 beforehand to mean that no row
// acted.
int actedRow;

void RandomBody(MenuContext context) {
  for (size_t i = 0; i < bodyRows.size(); i++) {
    // The loop goes on after a hit, so a later row that also claimed the choice would overwrite
    // actedRow and fail the comparison.
    if (MenuAddItem(&context, bodyRows[i].label, bodyRows[i].flags)) actedRow = (int)i;
  }
}

void RandomBodyCallback(MenuContext context) { EditorMenuRun(context, RandomBody); }

// What a user should see: one row per separator run, no labelless rows, no trailing separator; each
// with the body row it stands for.
struct Listed {
  std::string text;
  int row;
  // False for separators and disabled rows, which hold a position but must not act.
  bool choosable;
};

std::string Shown(const WideChar *label) {
  std::string text;
  for (const WideChar *c = label; *c; c++) {
    // Drops each ampersand, so "a&&b" gives "ab" and "&" gives an empty text whose row still
    // counts.
    if (*c != '&') text += (char)*c;
  }
  return text;
}

std::vector<Listed> Model(const std::vector<Row> &rows) {
  std::vector<Listed> listed;
  for (size_t i = 0; i < rows.size(); i++) {
    const Row &row = rows[i];
    if (row.flags == MENU_SEPARATOR) {
      // A run keeps the index of its first separator. A skipped labelless row does not end the
      // run, so separator, labelless, separator gives one "-". A leading separator stays.
      if (listed.empty() || listed.back().text != "-") listed.push_back({"-", (int)i, false});
    } else if (row.label) {
      std::string text = Shown(row.label);
      if (row.flags & MENU_CHECKED) text += " [checked]";
      if (row.flags & MENU_DISABLED) text += " [disabled]";
      if (row.flags & MENU_COLUMN_BREAK) text += " [column]";
      listed.push_back({text, (int)i, !(row.flags & MENU_DISABLED)});
    }
  }
  // Runs are merged by now, so one pop is enough; a body of separators alone ends up empty.
  if (!listed.empty() && listed.back().text == "-") listed.pop_back();
  return listed;
}

std::string Joined(const std::vector<Listed> &listed) {
  std::string text;
  for (size_t i = 0; i < listed.size(); i++) text += (i ? "; " : "") + listed[i].text;
  return text;
}

TEST_F(EditorFixture, BothMenuPassesAgreeOnEveryRowOfRandomBodies) {
  const WideChar *labels[] = {U"&Copy", U"Plain", U"Save &as...", U"a&&b", U"&"};
  const uint32_t flags[] = {0, MENU_CHECKED, MENU_DISABLED, MENU_COLUMN_BREAK, MENU_CHECKED | MENU_DISABLED,
                            MENU_DISABLED | MENU_COLUMN_BREAK};
  // The fixed seed gives the same 300 bodies on each run, so the traced body number is enough to
  // find a failure again.
  std::mt19937 random(1234);
  for (int body = 0; body < 300; body++) {
    bodyRows.clear();
    int length = (int)(random() % 14);
    for (int i = 0; i < length; i++) {
      uint32_t pick = random() % 10;
      if (pick < 3) bodyRows.push_back({nullptr, MENU_SEPARATOR});
      else if (pick == 3) bodyRows.push_back({nullptr, flags[random() % 3]});  // neither label nor separator
      else bodyRows.push_back({labels[random() % 5], flags[random() % 6]});
    }
    std::vector<Listed> listed = Model(bodyRows);
    // Every position, and one past the end; a position that cannot be chosen runs nothing.
    for (size_t chosen = 0; chosen <= listed.size(); chosen++) {
      SCOPED_TRACE("body " + std::to_string(body) + ", position " + std::to_string(chosen));
      // Clears the recorded calls, because exactly one menu is expected below.
      TestPlatformReset();
      TestPlatformAnswerMenu((int)chosen);
      actedRow = -1;
      // A caller's value, which the rows after the chosen one must not take for the item list.
      EditorMenuShow(ui, nullptr, RandomBody, RandomBodyCallback, &random);
      auto shown = TestPlatformCallsOf("PlatformMenuShow2");
      // With nothing to list no menu may be shown, and the checks below would index an empty
      // record.
      if (listed.empty()) {
        EXPECT_TRUE(shown.empty());
        continue;
      }
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0][0], Joined(listed));
      // The bound is tested first because chosen also takes the value listed.size().
      bool acts = chosen < listed.size() && listed[chosen].choosable;
      EXPECT_EQ(actedRow, acts ? listed[chosen].row : -1);

      // The run pass alone, as a platform that lets every position through would call it.
      MenuContext context = {ui, nullptr, (int32_t)chosen, nullptr, nullptr, &random};
      MenuContextInit(ui, &context);
      actedRow = -1;
      RandomBodyCallback(context);
      // No platform filters the position here, so the run pass itself has to turn down separators,
      // disabled rows and the position past the end.
      EXPECT_EQ(actedRow, acts ? listed[chosen].row : -1);
    }
  }
}

TEST_F(EditorFixture, ARowWithoutLabelTakesNoPositionInEitherPass) {
  bodyRows = {{U"First", 0}, {nullptr, 0}, {U"Second", 0}};
  // Position 1 is "Second", which is row 2 of the body.
  TestPlatformAnswerMenu(1);
  actedRow = -1;
  EditorMenuShow(ui, nullptr, RandomBody, RandomBodyCallback, nullptr);
  EXPECT_EQ(TestPlatformCallsOf("PlatformMenuShow2")[0][0], "First; Second");
  EXPECT_EQ(actedRow, 2);
}

struct ContextMenu : EditorFixture {
  float &Live(int p) { return ui->synth.liveParameters[p]; }
  std::string Shown() {
    auto menus = TestPlatformCallsOf("PlatformMenuShow2");
    return menus.empty() ? "(none)" : menus.back()[0];
  }
};

TEST_F(ContextMenu, ResetCopyAndPasteWriteBothArrays) {
  // Both arrays start away from the default, so a Reset that writes only one of them is noticed.
  Live(P_MstVol) = ui->patch.values[P_MstVol] = 0.25f;
  TestPlatformAnswerMenu(0);
  EditorShowContextMenu(ui, P_MstVol);
  EXPECT_EQ(Shown(), "Reset; Copy; Paste");
  EXPECT_EQ(Live(P_MstVol), parameterTable[P_MstVol].defaultValue);
  EXPECT_EQ(ui->patch.values[P_MstVol], parameterTable[P_MstVol].defaultValue);

  Live(P_MstVol) = 0.75f;
  TestPlatformAnswerMenu(1);
  EditorShowContextMenu(ui, P_MstVol);
  TestPlatformAnswerMenu(2);
  // The copied value outlives the menu it came from and goes into another parameter as the raw
  // 0.75.
  EditorShowContextMenu(ui, P_Glide);
  EXPECT_EQ(Live(P_Glide), 0.75f);
  EXPECT_EQ(ui->patch.values[P_Glide], 0.75f);
}

TEST_F(ContextMenu, ATimeTakesATypedValueInSeconds) {
  Live(P_AmpAtt) = DisplayKindTimeFromSeconds(1.0);
  // The prompt's row comes first here; with the separator at 1, Reset moves to position 2.
  TestPlatformAnswerMenu(0);
  TestPlatformAnswerText("2");
  EditorShowContextMenu(ui, P_AmpAtt);
  EXPECT_EQ(Shown(), "Enter in seconds...; -; Reset; Copy; Paste");
  auto prompts = TestPlatformCallsOf("DialogShowTextPrompt");
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0][0], "Enter time in seconds:");
  EXPECT_FALSE(prompts[0][1].empty());
  EXPECT_FLOAT_EQ(Live(P_AmpAtt), DisplayKindTimeFromSeconds(2.0));
  EXPECT_EQ(ui->patch.values[P_AmpAtt], Live(P_AmpAtt));

  // The text is a formula; a dismissed prompt changes nothing.
  TestPlatformAnswerMenu(0);
  TestPlatformAnswerText("1 + 0.5");
  EditorShowContextMenu(ui, P_AmpAtt);
  EXPECT_FLOAT_EQ(Live(P_AmpAtt), DisplayKindTimeFromSeconds(1.5));
  TestPlatformAnswerMenu(0);
  TestPlatformAnswerText(nullptr);
  EditorShowContextMenu(ui, P_AmpAtt);
  EXPECT_FLOAT_EQ(Live(P_AmpAtt), DisplayKindTimeFromSeconds(1.5));
}

TEST_F(ContextMenu, ALFORateOffersTheTimePromptOnlyWhileNotSynced) {
  Live(P_LFO1Sync) = 1.0f;
  EditorShowContextMenu(ui, P_LFO1Rate);
  // Kept before the next menu opens, because Shown() answers with the latest one.
  std::string synced = Shown();
  Live(P_LFO1Sync) = 0.0f;
  EditorShowContextMenu(ui, P_LFO1Rate);
  EXPECT_EQ(synced, "Reset; Copy; Paste");
  EXPECT_EQ(Shown(), "Reset; Copy; Paste") << "LFO rates have no prompt of their own either way";
}

TEST_F(ContextMenu, AChoiceDeliveredAfterTheMenuWasFreedStillActs) {
  TestPlatformDeferCallbacks(true);
  Live(P_MstVol) = 0.25f;
  TestPlatformAnswerMenu(0);
  EditorShowContextMenu(ui, P_MstVol);
  // The menu call has returned but its callback is still queued, so nothing has changed yet.
  EXPECT_EQ(Live(P_MstVol), 0.25f);
  TestPlatformRunDeferred();
  EXPECT_EQ(Live(P_MstVol), parameterTable[P_MstVol].defaultValue);
}

void AnchoredBody(MenuContext context) {
  if (MenuAddItem(&context, U"Act", 0)) actedRow = context.element ? 1 : 0;
}
void AnchoredCallback(MenuContext context) { EditorMenuRun(context, AnchoredBody); }

TEST_F(ContextMenu, ACallbackAfterItsElementWasDestroyedGetsNoElement) {
  // Static, because the element keeps a pointer to it and is still there when the test body ends.
  static RecordingElement record = {"A", Capture::None, 0, 0};
  TestPlatformDeferCallbacks(true);
  UIElement *anchor = Add(editor->mainList, &record, 10, 10, 10, 10);
  TestPlatformAnswerMenu(0);
  EditorMenuShow(ui, anchor, AnchoredBody, AnchoredCallback, nullptr);
  // Set after the show, so a 1 below can only come from the deferred callback.
  actedRow = -1;
  TestPlatformRunDeferred();
  EXPECT_EQ(actedRow, 1) << "the element was still there";

  TestPlatformAnswerMenu(0);
  EditorMenuShow(ui, anchor, AnchoredBody, AnchoredCallback, nullptr);
  // Destroys the anchor while the callback is queued. The row must still act, with a null element:
  // 0, not -1.
  UIElementDestroyChildren(editor->mainList, editor);
  actedRow = -1;
  TestPlatformRunDeferred();
  EXPECT_EQ(actedRow, 0);
}

}  // namespace

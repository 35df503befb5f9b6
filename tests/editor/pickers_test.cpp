// The hook's element kinds, the copy menus and actions, and the option menus with their results.
#include <string>
#include <vector>

#include "editor/pickers.h"
#include "tests/editor/widget_fixture.h"
#include "runtime/natural_order.h"
#include "ui/element_handlers.h"

namespace {

// Returns the text of the menu shown last, with items joined by "; ", a separator as "-" and a
// tick as " [checked]", or an empty string if no menu was shown. The tests below set the test
// platform's answer, send a message to a widget, and then compare this text and the parameter
// values. Some call the hook or a menu callback directly instead, to reach cases that a click
// would not.
std::string MenuShown() {
  auto calls = TestPlatformCallsOf("PlatformMenuShow2");
  return calls.empty() ? "" : calls.back()[0];
}

// One press of a copy button and its answer. The field which is the unit number given to the
// button, and tag is the menu answer, -1 for a dismissed menu. Each suffix is added to both
// prefixes, so "Osc1" and "Osc2" with "Vol" mean that Osc1Vol takes the value of Osc2Vol. No
// suffixes means that nothing may change.
struct CopyCase {
  int32_t which, tag;
  const char *into, *from;
  std::vector<std::string> suffixes;
};

class CopyAction : public WidgetFixture, public ::testing::WithParamInterface<CopyCase> {};

// Every parameter holds its own value, so any pair copied wrongly, or any extra write, shows in the diff.
TEST_P(CopyAction, CopiesExactlyTheUnitsParameters) {
  const CopyCase &c = GetParam();
  for (int i = 0; i < PARAMETER_COUNT; i++) SetLive(i, (float)(i + 1) / 200.0f);
  // The snapshot is taken before the press, and only the listed targets are altered in it; the
  // rest stays as the expectation for untouched parameters.
  std::vector<float> expected(ui->synth.liveParameters, ui->synth.liveParameters + PARAMETER_COUNT);
  for (const std::string &suffix : c.suffixes) {
    int into = ParameterFindByIdentifier((c.into + suffix).c_str());
    int from = ParameterFindByIdentifier((c.from + suffix).c_str());
    // An unknown identifier gives a negative index, which must not reach the vector below.
    ASSERT_GE(into, 0) << suffix;
    ASSERT_GE(from, 0) << suffix;
    expected[into] = expected[from];
  }
  UIElement *button = Add(WidgetCopyButtonMessage, -1, 100, 100, 60, 20, 0, (float)c.which);
  // The answer has to be set before the press, because the menu is shown and answered while the
  // message is handled.
  TestPlatformAnswerMenu(c.tag);
  Send(button, UI_MSG_ACTIVATE);
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    // Exact comparison is right here, since a copy does no arithmetic. Live and stored values are
    // both checked, so a change that reached just one of them fails.
    EXPECT_EQ(Live(i), expected[i]) << parameterTable[i].identifier;
    EXPECT_EQ(Stored(i), expected[i]) << parameterTable[i].identifier;
  }
}

const std::vector<std::string> kOscAll = {"Vol", "Pan", "Phas", "Coar", "Fine", "Det", "Ster", "Voic", "Wave", "Inv", "Rtrg"};
const std::vector<std::string> kOscPitch = {"Coar", "Fine"};
const std::vector<std::string> kOscUnison = {"Det", "Ster", "Voic"};
const std::vector<std::string> kEnvADSR = {"Att", "Dec", "Sus", "Rel"};
// Envelopes and LFOs share these suffixes, giving Env1Amt1 as well as LFO1Amt1.
const std::vector<std::string> kAssign = {"Amt1", "Amt2", "Dest1", "Dest2"};
const std::vector<std::string> kLFO = {"Rate", "Sync", "Fade", "Free", "Wave"};

// Each pair of units is tried in both directions, which would expose a swapped source and target.
// Oscillators have three menu entries, envelopes and LFOs two.
INSTANTIATE_TEST_SUITE_P(Cases, CopyAction,
                         ::testing::Values(CopyCase{1, 0, "Osc1", "Osc2", kOscAll}, CopyCase{1, 1, "Osc1", "Osc2", kOscPitch},
                                           CopyCase{1, 2, "Osc1", "Osc2", kOscUnison}, CopyCase{2, 0, "Osc2", "Osc1", kOscAll},
                                           CopyCase{2, 1, "Osc2", "Osc1", kOscPitch}, CopyCase{2, 2, "Osc2", "Osc1", kOscUnison},
                                           CopyCase{3, 0, "Env1", "Env2", kEnvADSR}, CopyCase{3, 1, "Env1", "Env2", kAssign},
                                           CopyCase{4, 0, "Env2", "Env1", kEnvADSR}, CopyCase{4, 1, "Env2", "Env1", kAssign},
                                           CopyCase{5, 0, "LFO1", "LFO2", kLFO}, CopyCase{5, 1, "LFO1", "LFO2", kAssign},
                                           CopyCase{6, 0, "LFO2", "LFO1", kLFO}, CopyCase{6, 1, "LFO2", "LFO1", kAssign},
                                           // Dismissed, or a button of no unit: nothing changes.
                                           CopyCase{1, -1, "Osc1", "Osc2", {}}, CopyCase{7, 0, "Osc1", "Osc2", {}}));

TEST_F(WidgetFixture, CopyMenusShowTheirTexts) {
  const char *expected[] = {
      "Copy all settings from Osc 2; Copy pitch settings from Osc 2; Copy unison settings from Osc 2",
      "Copy all settings from Osc 1; Copy pitch settings from Osc 1; Copy unison settings from Osc 1",
      "Copy ADSR from Mod Env 2; Copy assignments from Mod Env 2",
      "Copy ADSR from Mod Env 1; Copy assignments from Mod Env 1",
      "Copy LFO from LFO 2; Copy assignments from LFO 2",
      "Copy LFO from LFO 1; Copy assignments from LFO 1",
  };
  for (int which = 1; which <= 6; which++) {
    UIElement *button = Add(WidgetCopyButtonMessage, -1, 100, 100, 60, 20, 0, (float)which);
    Send(button, UI_MSG_ACTIVATE);
    EXPECT_EQ(MenuShown(), expected[which - 1]);
  }
  // The copy menu's own rules: '-' starts a group after a separator, '&' is dropped, checks by index.
  const WideChar *const texts[] = {U"&One", U"-Two", U"Th&ree"};
  // The check goes by index in the texts, not by shown row: "Three" is text 2 although the
  // separator moves it to row 3. The -1 entries are unused places.
  const int32_t checked[4] = {2, -1, -1, -1};
  WidgetShowCopyMenu(ui, nullptr, texts, 3, UnitCopyIntoOsc1Selected, nullptr, checked);
  EXPECT_EQ(MenuShown(), "One; -; Two; Three [checked]");
}

// The parameter says when the platform calls back: false during the show, true only when the
// deferred callbacks are run.
struct MenuOrder : WidgetFixture, ::testing::WithParamInterface<bool> {};

TEST_P(MenuOrder, NoteLengthsHaveTheirSeparatorsAndTheChoiceIsWritten) {
  TestPlatformDeferCallbacks(GetParam());
  UIElement *picker = Add(WidgetPickArpTimeMessage, P_ArpTime, 100, 100, 80, 20);
  // Option n is held as (n + 1) / 65536, so 3 / 65536 is option 2, the one ticked in the expected
  // text.
  SetLive(P_ArpTime, 3.0f / 65536);  // option 2
  std::vector<std::string> names;
  for (int i = 0; i < ARP_TIME_NAME_COUNT; i++) {
    std::string name;
    for (const WideChar *c = arpTimeNames[i]; *c; c++) name += (char)*c;
    names.push_back(name);
  }
  std::string expected;
  for (int i = 0; i < ARP_TIME_NAME_COUNT; i++) {
    std::string name = names[i];
    // A leading '-' is not part of the label but asks for a separator before it: "-1/1T" becomes
    // "-; 1/1T".
    if (name[0] == '-') expected += "-; ", name = name.substr(1);
    expected += name + (i == 2 ? " [checked]" : "") + (i + 1 < ARP_TIME_NAME_COUNT ? "; " : "");
  }
  EXPECT_NE(expected.find("-; 1/1T"), std::string::npos);
  EXPECT_NE(expected.find("-; 1/1D"), std::string::npos);
  // The item after the first separator is option 1/1T's.
  size_t index = 0;
  // The platform's answer counts rows, separators included. A name with '-' takes two rows, so the
  // counter moves past the separator before the index is taken, and once more for the item.
  for (int i = 0, shown = 0; i < ARP_TIME_NAME_COUNT; i++) {
    if (names[i][0] == '-') shown++;
    if (names[i] == "-1/1T") index = (size_t)shown;
    shown++;
  }
  TestPlatformAnswerMenu((int)index);
  Send(picker, UI_MSG_ACTIVATE);
  EXPECT_EQ(MenuShown(), expected);
  if (GetParam()) {
    // Until the deferred callback runs, the old choice must still stand.
    EXPECT_EQ(Live(P_ArpTime), 3.0f / 65536);
    TestPlatformRunDeferred();
  }
  int option = 0;
  for (int i = 0; i < ARP_TIME_NAME_COUNT; i++) {
    if (names[i] == "-1/1T") option = i;
  }
  // The written value comes from the option's own number, not from the row that was answered,
  // which is higher by the separators above it.
  EXPECT_EQ(Live(P_ArpTime), (float)(option + 1) / 65536);
  EXPECT_EQ(Stored(P_ArpTime), Live(P_ArpTime));
  // The setting belongs to the test platform and not to this fixture, so it is switched off for
  // the tests that follow.
  TestPlatformDeferCallbacks(false);
}

INSTANTIATE_TEST_SUITE_P(Orders, MenuOrder, ::testing::Values(false, true));

TEST_F(WidgetFixture, ModulationSourcesAreSortedNaturallyAndMinusOneWritesNothing) {
  int16_t source = (int16_t)ParameterFindByIdentifier("MtxSrc1");
  ASSERT_GE(source, 0);
  UIElement *picker = Add(WidgetPickModSourceMessage, source, 100, 100, 80, 20);
  SetLive(source, 0.0f);
  Send(picker, UI_MSG_ACTIVATE);
  std::string shown = MenuShown();
  std::vector<std::string> items;
  // Splits the text at "; ". The last item ends at the size of the text, so the next start lies
  // two beyond it and the loop stops.
  for (size_t start = 0; start <= shown.size();) {
    size_t end = shown.find("; ", start);
    if (end == std::string::npos) end = shown.size();
    items.push_back(shown.substr(start, end - start));
    start = end + 2;
  }
  // The count also shows that the sorted menu has no separators and has lost no source.
  ASSERT_EQ(items.size(), (size_t)MODULATION_SOURCE_NAME_COUNT);
  for (size_t i = 1; i < items.size(); i++) {
    WideChar *a = WideStringFromBytes(items[i - 1].c_str(), -1), *b = WideStringFromBytes(items[i].c_str(), -1);
    EXPECT_LE(StringCompareNaturalWide(a, b), 0) << items[i - 1] << " / " << items[i];
    free(a), free(b);
  }
  // Calling the callback directly with -1 stands for a menu closed without a choice; the value
  // must stay at 0.
  MenuContext context{ui, picker, -1, editor, &ui->synth, nullptr};
  ParameterEnumSelected(context);
  EXPECT_EQ(Live(source), 0.0f);
  context.chosen = 4;
  ParameterEnumSelected(context);
  // The same rule as for note lengths: choice 4 is written as 5 / 65536.
  EXPECT_EQ(Live(source), 5.0f / 65536);
}

TEST_F(WidgetFixture, HookMakesItsKindsByExactName) {
  const struct {
    const char *kind;
    UIMessageHandler handler;
  } cases[] = {{"unison_voices", WidgetUnisonVoicesMessage},     {"sequence_pitch", WidgetSequencePitchMessage},
               {"sequence_style", WidgetSequenceStyleMessage},   {"oscillator_waveform", WidgetOscWaveformMessage},
               {"page_switcher", WidgetPageSwitcherMessage},     {"pick_arp_time", WidgetPickArpTimeMessage},
               {"pick_lfo_waveform", WidgetPickLFOWaveMessage},  {"pick_reverb_algorithm", WidgetPickReverbMessage},
               {"pick_modulation_source", WidgetPickModSourceMessage},
               {"pick_distortion_algorithm", WidgetPickDistortionMessage}};
  for (const auto &c : cases) {
    // A fresh element for each kind, so a handler set for the previous one cannot satisfy the
    // check.
    UIElement element = UIElementMakeDefault();
    UIElementCreation creation{&element, c.kind, strlen(c.kind), nullptr, nullptr};
    EXPECT_EQ(EditorHook(ui->synth.liveParameters, editor, ui, EDITOR_HOOK_MAKE_ELEMENT, 0, &creation), 1) << c.kind;
    EXPECT_EQ(element.handler, c.handler) << c.kind;
    // The same bytes with another length are another name.
    creation.kindLength = strlen(c.kind) - 1;
    EXPECT_EQ(EditorHook(ui->synth.liveParameters, editor, ui, EDITOR_HOOK_MAKE_ELEMENT, 0, &creation), 0) << c.kind;
  }
}

TEST_F(WidgetFixture, PageSwitcherChoosesTheHalfPressed) {
  UIElement *switcher = Add(WidgetPageSwitcherMessage, -1, 100, 10, 140, 30);
  // The switcher starts at x = 100 and is 140 wide, so its middle is at 170: 175 falls in the
  // right half and 169 just inside the left. Pressing right first means that the second press has
  // to change the page back.
  UIPointerInfo right = Pointer(175, 20), left = Pointer(169, 20);
  Send(switcher, UI_MSG_LEFT_DOWN, &right);
  EXPECT_EQ(editor->currentPage, 1);
  Send(switcher, UI_MSG_LEFT_DOWN, &left);
  EXPECT_EQ(editor->currentPage, 0);
}

}  // namespace

// The small menus of the header: polyphony, pitch-bend range and settings with their items, checks
// and effects; the patch menu and its commands; the bypass button; Panic on a held chord.
#include <cmath>
#include <vector>

#include "engine/parameters.h"
#include "engine/render_step.h"
#include "instance/patch_name.h"
#include "editor/widgets.h"
#include "tests/editor/header_fixture.h"
#include "ui/skin.h"

namespace {

using HeaderMenus = HeaderFixture;

// Separators count as items: the ranges up are 0 to 13, the line is 14 and the ranges down are 15
// to 28. The checks fit the values that the test sets before it opens the menu.
constexpr const char *kBendItems =
    "1 semitone up; 2 semitones up; 3 semitones up; 4 semitones up; 5 semitones up; 6 semitones up; "
    "7 semitones up; 8 semitones up; 9 semitones up; 10 semitones up; 11 semitones up; 1 octave up [checked]; "
    "2 octaves up; 3 octaves up; -; 1 semitone down; 2 semitones down [checked]; 3 semitones down; "
    "4 semitones down; 5 semitones down; 6 semitones down; 7 semitones down; 8 semitones down; 9 semitones down; "
    "10 semitones down; 11 semitones down; 1 octave down; 2 octaves down; 3 octaves down";

TEST_F(HeaderMenus, PolyphonyChecksTheEffectiveCountAndWritesMonoAndTheOption) {
  UIElement *display = Main(WidgetPolyphonyMessage);
  ASSERT_NE(display, nullptr);
  ParameterSet(ui, P_MstMono, 0.0f);
  // The stored value is (index + 1) / 65536. An index is its own voice count, except that 0 stands
  // for 32.
  ParameterSet(ui, P_MaxPoly, 1.0f / 65536.0f);  // option index 0: counts as 32
  Click(display);
  EXPECT_EQ(LastMenu(), "Monophonic; 4 voices; 8 voices; 12 voices; 16 voices; 24 voices; 32 voices [checked]");
  // The answer has to be set before the click that shows the menu.
  TestPlatformAnswerMenu(0);
  Click(display);
  EXPECT_EQ(Live(P_MstMono), 1.0f);
  EXPECT_EQ(Live(P_MaxPoly), 2.0f / 65536.0f) << "option index 1";
  // A choice must reach the patch as well as the live value.
  EXPECT_EQ(ui->patch.values[P_MaxPoly], 2.0f / 65536.0f);
  TestPlatformAnswerMenu(3);
  Click(display);
  // The text is taken as the menu opens, so it still checks the earlier choice, although this
  // click already picks 12 voices.
  EXPECT_EQ(LastMenu(), "Monophonic [checked]; 4 voices; 8 voices; 12 voices; 16 voices; 24 voices; 32 voices");
  EXPECT_EQ(Live(P_MstMono), 0.0f);
  // 12 voices is index 12, stored as 13 / 65536.
  EXPECT_EQ(Live(P_MaxPoly), 13.0f / 65536.0f);
}

TEST_F(HeaderMenus, PitchBendOffersBothRangesAndWritesTheMiddleOfTheStep) {
  UIElement *button = Main(WidgetPitchBendButtonMessage);
  ASSERT_NE(button, nullptr);
  // A range of n semitones is stored as (n - 0.5) / 36, the middle of its step, so 11.5 is one
  // octave and 1.5 is two semitones.
  ParameterSet(ui, P_PBUp, 11.5f / 36.0f);
  ParameterSet(ui, P_PBDown, 1.5f / 36.0f);
  Click(button);
  EXPECT_EQ(LastMenu(), kBendItems);
  TestPlatformAnswerMenu(11);  // "1 octave up"
  Click(button);
  EXPECT_FLOAT_EQ(Live(P_PBUp), 11.5f / 36.0f);
  // The last of the 29 items; 36 semitones are stored as 35.5 / 36.
  TestPlatformAnswerMenu(29 - 1);  // "3 octaves down"
  Click(button);
  EXPECT_FLOAT_EQ(Live(P_PBDown), 35.5f / 36.0f);
  // Writing one range must leave the other alone.
  EXPECT_FLOAT_EQ(Live(P_PBUp), 11.5f / 36.0f);
}

struct SettingsChoice {
  const char *label;
  void (*check)(HeaderMenus *test);
};

TEST_F(HeaderMenus, TheSettingsMenuListsEveryItemAndEachActs) {
  UIElement *button = Main(WidgetSettingsButtonMessage);
  ASSERT_NE(button, nullptr);
  Click(button);
  const std::string items =
      "Audio and MIDI...; -; Classic skin [checked]; Gray skin; High contrast; Custom skin...; -; Fast UI refresh; "
      "Normal UI refresh [checked]; Slow UI refresh; -; Change user content folders; -; Init to default [checked]; "
      "Init to empty patch; Custom init patch...; -; About; Visit website";
  EXPECT_EQ(LastMenu(), items);
  // Finds the item's index in the menu shown last, so a menu must have been opened before the
  // first use. Checks do not disturb the search, because only the beginning of each item is
  // compared.
  auto choose = [&](const char *label) {
    std::string menu = LastMenu();
    int index = 0;
    // Each "; " passed is one item, separators included, so "High contrast" is 4. The last item
    // has no "; " after it and is reached when the search runs out.
    for (size_t at = 0, next; (next = menu.find("; ", at)) != std::string::npos && menu.compare(at, strlen(label), label);
         at = next + 2) {
      index++;
    }
    TestPlatformAnswerMenu(index);
    Click(button);
  };

  choose("Init to empty patch");
  EXPECT_EQ(Setting(kSettingCustomInitPatch), "e");
  // The menu that choose opened was written before its choice took effect, so it is opened again
  // to see the new check.
  Click(button);
  EXPECT_NE(LastMenu().find("Init to default; Init to empty patch [checked]; Custom init patch..."), std::string::npos);

  // This file is never created, so the choice must fail with an error and keep the "e" set before.
  TestPlatformAnswerFile(home.File("missing.synthpatch").c_str());
  choose("Custom init patch...");
  ASSERT_EQ(TestPlatformCallsOf("DialogBrowseFile2").back(),
            (std::vector<std::string>{".synthpatch", "(null)", "Patch files", "3"}));
  ASSERT_EQ(TestPlatformCallsOf("DialogShowError").size(), 1u);
  EXPECT_EQ(TestPlatformCallsOf("DialogShowError")[0][0],
            "The selected file could not be accessed. The init patch was not changed.");
  EXPECT_EQ(Setting(kSettingCustomInitPatch), "e");
  // One byte is no patch, yet the choice is accepted: the file only has to be accessible.
  home.Write("init.synthpatch", "x");
  TestPlatformAnswerFile(home.File("init.synthpatch").c_str());
  choose("Custom init patch...");
  EXPECT_EQ(Setting(kSettingCustomInitPatch), home.File("init.synthpatch"));
  Click(button);
  EXPECT_NE(LastMenu().find("Init to default; Init to empty patch; Custom init patch... [checked]"), std::string::npos);
  choose("Init to default");
  EXPECT_EQ(Setting(kSettingCustomInitPatch), "!");

  choose("Fast UI refresh");
  EXPECT_EQ(Setting(kSettingUIRefresh), "17");
  // The new interval must take effect at once, besides being saved, and be announced one time.
  EXPECT_EQ(uiState.refreshMilliseconds, 17);
  EXPECT_EQ(TestPlatformCallsOf("RefreshChanged").size(), 1u);
  choose("Slow UI refresh");
  EXPECT_EQ(Setting(kSettingUIRefresh), "200");

  choose("High contrast");
  EXPECT_EQ(uiState.skin, SKIN_HIGH_CONTRAST);
  EXPECT_EQ(Setting(kSettingUISkin), "65534");
  EXPECT_EQ(TestPlatformCallsOf("ScaleAndSkinChanged").size(), 1u);
  Click(button);
  EXPECT_NE(LastMenu().find("Gray skin; High contrast [checked]"), std::string::npos);
  TestPlatformAnswerFolder(home.path.c_str());
  choose("Custom skin...");
  EXPECT_EQ(Setting(kSettingCustomSkin), home.path);
  EXPECT_EQ(uiState.skin, SKIN_CUSTOM);
  choose("Classic skin");
  EXPECT_EQ(uiState.skin, SKIN_CLASSIC);

  choose("Visit website");
  ASSERT_EQ(TestPlatformCallsOf("PlatformOpenURL").size(), 1u);
  EXPECT_EQ(TestPlatformCallsOf("PlatformOpenURL")[0][0], "https://tamsine.example/about");
  // Opening the site does not store an address, so the setting stays absent.
  EXPECT_EQ(Setting(kSettingWebsiteAddress), "(absent)");
}

TEST_F(HeaderMenus, ThePatchMenuNeedsTheUserFolderAndItsCommandsAct) {
  UIElement *button = Main(WidgetPatchMenuButtonMessage);
  ASSERT_NE(button, nullptr);
  // A fresh home has no user folder set, so the first click shows nothing; the one call counted
  // below comes from the second click.
  Click(button);
  EXPECT_TRUE(TestPlatformCallsOf("ShowPatchMenuWithData").empty()) << "no \"UserPatches\": no menu";
  SetSetting(kSettingUserPatches, home.File("Patches"));
  Click(button);
  EXPECT_EQ(TestPlatformCallsOf("ShowPatchMenuWithData").size(), 1u);

  // These two numbers are refused with false; below, 1 saves the patch and 5 starts a new one.
  EXPECT_FALSE(PatchMenuCommand(ui, 3));
  EXPECT_FALSE(PatchMenuCommand(ui, 0));
  TestPlatformAnswerFile(home.File("Saved.synthpatch").c_str());
  EXPECT_TRUE(PatchMenuCommand(ui, 1));
  EXPECT_EQ(TestPlatformCallsOf("DialogBrowseFile2").back(),
            (std::vector<std::string>{".synthpatch", "(null)", "Patch files", "2"}));
  EXPECT_EQ(std::string(PatchGetName(ui)), "Saved") << "the save names the patch";
  // The size shows that a whole patch was written, not just a name taken over.
  EXPECT_GT(home.Read("Saved.synthpatch").size(), 16000u);
  EXPECT_TRUE(PatchMenuCommand(ui, 5));
  ASSERT_NE(ui->recentPatches[0].data, nullptr);
  // Command 5 keeps the patch it replaces as the newest recent entry, whose data begins with the
  // patch name.
  EXPECT_STREQ((const char *)ui->recentPatches[0].data, "Saved");
  EXPECT_EQ(std::string(PatchGetName(ui)), "init");
}

TEST_F(HeaderMenus, TheBypassButtonTogglesItsParameter) {
  UIElement *bypass = Main(WidgetBypassFXButtonMessage);
  ASSERT_NE(bypass, nullptr);
  // A value between the ends: 0.4 counts as off, so the first click gives exactly 1 and the second
  // exactly 0.
  ParameterSet(ui, P_BypassFX, 0.4f);
  Click(bypass);
  EXPECT_EQ(Live(P_BypassFX), 1.0f);
  EXPECT_EQ(ui->patch.values[P_BypassFX], 1.0f);
  Click(bypass);
  EXPECT_EQ(Live(P_BypassFX), 0.0f);
  headless.Paint();  // the paint marks it as answering its own right click
  Click(bypass, true);
  EXPECT_TRUE(TestPlatformCallsOf("PlatformMenuShow2").empty()) << "it answers its own right click";
}

// Sums squares in double, where even the smallest float squared stays above zero, so a result of 0
// means that each sample is exactly 0.
double Energy(const std::vector<float> &block) {
  double sum = 0;
  for (float sample : block) sum += (double)sample * sample;
  return sum;
}

TEST_F(HeaderMenus, PanicSilencesAHeldChordWithinOneBlock) {
  ui->synth.sampleRate = 48000.0f;
  // Half a second per beat at 48000 samples a second, which is 120 beats a minute.
  ui->synth.samplesPerBeat = 24000.0f;
  // Two floats for each of the 256 frames.
  std::vector<float> block(2 * 256);
  // 0x90 is a note-on on the first MIDI channel, here with velocity 100.
  for (uint8_t key : {48, 52, 55, 60}) MIDIProcessMessage(ui, 0x90, key, 100);
  double loud = 0;
  for (int i = 0; i < 8; i++) {
    SynthRenderStep(&ui->synth, nullptr, block.data(), 256);
    loud += Energy(block);
  }
  // Without this, the silence checked below would prove nothing. Eight blocks are summed so that a
  // slow attack still counts.
  ASSERT_GT(loud, 0.0) << "the chord sounds";
  ShowMenu(BackgroundMenuItems, BackgroundMenuCallback, 0);
  // Confirms that item 0 was Panic; the background menu opened through the frame lists the pages
  // first.
  ASSERT_EQ(LastMenu(), "Panic");
  SynthRenderStep(&ui->synth, nullptr, block.data(), 256);
  // The very next block must be exactly silent, with no release tail or fade.
  EXPECT_EQ(Energy(block), 0.0);
  EXPECT_EQ(ui->synth.noteCount, 0u);
  MIDIProcessMessage(ui, 0x80, 60, 0);  // the keys let go later: nothing to end
  SynthRenderStep(&ui->synth, nullptr, block.data(), 256);
  EXPECT_EQ(Energy(block), 0.0);
}

}  // namespace

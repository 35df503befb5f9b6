// Popups: the page table, opening and closing with the focus kept, every opener, the close buttons,
// the header buttons' answers, and MIDI learn for the patch buttons.
#include <cstring>

#include "engine/parameters.h"
#include "instance/patch_name.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "tests/editor/header_fixture.h"

namespace {

using Popups = HeaderFixture;

// The position of `label` among the items of a menu text.
int ItemIndex(const std::string &menu, const std::string &label) {
  // Separator items ("-") take a number too, so the result can be handed straight to
  // TestPlatformAnswerMenu, which counts them the same way.
  int index = 0;
  size_t start = 0;
  for (;;) {
    size_t end = menu.find("; ", start);
    std::string item = menu.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The label has to be the whole item or be followed by a space. "About" therefore still
    // matches "About [disabled]" but not a longer word that begins with it.
    if (item.rfind(label, 0) == 0 && (item.size() == label.size() || item[label.size()] == ' ')) return index;
    if (end == std::string::npos) return -1;
    start = end + 2, index++;
  }
}

TEST_F(Popups, EveryRowOfThePageTable) {
  struct Row {
    int32_t id;
    const char *section;
    uint64_t codeBuilt;
  };
  const Row rows[] = {{-2, "about", 0}, {-3, nullptr, 1}, {-4, nullptr, 1}, {-5, nullptr, 1},
                      {-6, nullptr, 0}, {-7, nullptr, 1}, {-8, nullptr, 1}};
  // Nothing is closed between rows, so each id also has to replace the page that the row before it
  // left open.
  for (const Row &row : rows) {
    EditorShowPopup(editor, row.id);
    EXPECT_EQ(editor->popupId, row.id);
    ASSERT_NE(editor->popup, nullptr) << row.id;
    EXPECT_EQ(editor->popup->codeBuilt, row.codeBuilt) << row.id;
    if (row.section) EXPECT_STREQ(editor->popup->section, row.section);
    else EXPECT_EQ(editor->popup->section, nullptr) << row.id;
  }
  // The loop ends with the page of -8 open. The next two calls change the id but must leave this
  // same descriptor in place, so the pointer is kept for comparison; EDITOR_POPUP_NONE is the call
  // that clears it.
  const PageDescriptor *open = editor->popup;
  EditorShowPopup(editor, -1);
  EXPECT_EQ(editor->popupId, -1);
  EXPECT_EQ(editor->popup, open) << "-1 sets the id only";
  EditorShowPopup(editor, -9);
  EXPECT_EQ(editor->popup, open) << "an id outside the table sets the id only";
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  EXPECT_EQ(editor->popup, nullptr);
}

TEST_F(Popups, ClosingRestoresTheFocusOfTheMainPageAndHoverIsCleared) {
  UIElement *settings = Main(WidgetSettingsButtonMessage);
  ASSERT_NE(settings, nullptr);
  // The focus is set before the popup opens, because opening is the moment when it is put aside.
  editor->focused = settings;
  // Two units inside the button's corner. Without a real hover first, the check for a null
  // `hovered` after opening would prove nothing.
  headless.Move(settings->x + 2, settings->y + 2);
  ASSERT_EQ(editor->hovered, settings);
  EditorShowPopup(editor, EDITOR_POPUP_ABOUT);
  EXPECT_EQ(editor->hovered, nullptr);
  EXPECT_NE(editor->focused, settings) << "the main page's focus is put aside while the popup is open";
  EXPECT_GT(editor->popupList->count, 0u);
  // The about page's close button covers the page: a click anywhere closes it.
  headless.Button(100, 600, EDITOR_BUTTON_LEFT, true);
  headless.Button(100, 600, EDITOR_BUTTON_LEFT, false);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
  EXPECT_EQ(editor->popup, nullptr);
  EXPECT_EQ(editor->focused, settings);
  EXPECT_EQ(editor->popupList->count, 0u);
}

TEST_F(Popups, EveryOpenerOpensItsPopup) {
  UIElement *settings = Main(WidgetSettingsButtonMessage);
  ASSERT_NE(settings, nullptr);
  Click(settings);
  // The first click is there to record the menu's text; the index of each row is then looked up in
  // it, so this test holds no fixed positions.
  std::string menu = LastMenu();
  struct Row {
    const char *label;
    int32_t popup;
  };
  for (const Row &row : {Row{"Audio and MIDI...", EDITOR_POPUP_AUDIO_SETTINGS}, Row{"About", EDITOR_POPUP_ABOUT},
                         Row{"Change user content folders", EDITOR_POPUP_FOLDERS}}) {
    // Closing first means that the id checked below can come only from this row's click, not from
    // the row before.
    EditorShowPopup(editor, EDITOR_POPUP_NONE);
    int index = ItemIndex(menu, row.label);
    ASSERT_GE(index, 0) << row.label << " in " << menu;
    // The answer is queued before the click, since the menu is shown and answered while the click
    // is being handled.
    TestPlatformAnswerMenu(index);
    Click(settings);
    EXPECT_EQ(editor->popupId, row.popup) << row.label;
  }
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  // The last two openers are called directly instead of through the settings menu.
  EXPECT_TRUE(PatchMenuCommand(ui, 14));
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_PATCH_BROWSER);
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  MIDILearnStart(ui, MIDI_LEARN_PRIOR_PATCH);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_BLANK);
}

TEST_F(Popups, CloseButtonsPaintAndAnswerAsTheyShould) {
  EditorShowPopup(editor, EDITOR_POPUP_ABOUT);
  UIElement *close = Find(editor->popupList, WidgetClosePopupButtonMessage);
  ASSERT_NE(close, nullptr);
  int32_t role = 0;
  UIElementSend(&ui->synth, editor, ui, close, UI_MSG_ROLE, &role);
  EXPECT_EQ(role, UI_ROLE_BUTTON);
  // Pressed, the first close button still paints nothing over the page.
  headless.Paint();
  // A copy, because the next paint draws into `headless.pixels` again. It is taken with the popup
  // open and the button up, so the pressed state is all that could make the two frames differ.
  std::vector<uint32_t> before = headless.pixels;
  headless.Button(100, 600, EDITOR_BUTTON_LEFT, true);
  headless.Paint();
  EXPECT_EQ(headless.pixels, before);
  // The release completes the click; the popup was still on screen for the paint made during the
  // press.
  headless.Button(100, 600, EDITOR_BUTTON_LEFT, false);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
}

TEST_F(Popups, HeaderButtonsAnswerTheirTooltipsAndRoles) {
  struct Row {
    UIMessageHandler handler;
    const char *tooltip;
    int32_t role;
  };
  const Row rows[] = {
      {WidgetPatchMenuButtonMessage, "Loaded patch: init", UI_ROLE_BUTTON},
      {WidgetPreviousPatchButtonMessage, "Previous patch", UI_ROLE_BUTTON},
      {WidgetNextPatchButtonMessage, "Next patch", UI_ROLE_BUTTON},
      {WidgetBypassFXButtonMessage, "Bypass FX: off", UI_ROLE_TOGGLE},
      {WidgetPitchBendButtonMessage, "", UI_ROLE_BUTTON},
      {WidgetCopyButtonMessage, "Copy", UI_ROLE_BUTTON},
      {WidgetInfoTextMessage, "", 3},
  };
  for (const Row &row : rows) {
    UIElement *element = Main(row.handler);
    ASSERT_NE(element, nullptr);
    // The buffer and the role are declared inside the loop, so an element that writes nothing
    // shows up as "" or 0 and not as the previous row's answer.
    char text[64] = "";
    UITooltipQuery query = {text, sizeof text};
    UIElementSend(&ui->synth, editor, ui, element, UI_MSG_TOOLTIP, &query);
    EXPECT_STREQ(text, row.tooltip);
    int32_t role = 0;
    UIElementSend(&ui->synth, editor, ui, element, UI_MSG_ROLE, &role);
    EXPECT_EQ(role, row.role) << row.tooltip;
  }
}

TEST_F(Popups, TheLinkOpensItsAddressUnlessTheSettingIsEmpty) {
  EditorShowPopup(editor, EDITOR_POPUP_ABOUT);
  UIElement *link = Find(editor->popupList, WidgetWebsiteLinkMessage);
  ASSERT_NE(link, nullptr);
  UIPointerInfo info{};
  UIElementSend(&ui->synth, editor, ui, link, UI_MSG_POINTER_QUERY, &info);
  EXPECT_EQ(info.result, 2) << "a hand over the link";
  UIElementSend(&ui->synth, editor, ui, link, UI_MSG_ACTIVATE, &info);
  ASSERT_EQ(TestPlatformCallsOf("PlatformOpenURL").size(), 1u);
  EXPECT_EQ(TestPlatformCallsOf("PlatformOpenURL")[0][0], "https://tamsine.example/about");
  // The popup stays open while the setting changes, so the link has to read the setting at each
  // message and not once when the page is built.
  SetSetting(kSettingWebsiteAddress, "https://example.org/synth");
  char text[64] = "";
  UITooltipQuery query = {text, sizeof text};
  UIElementSend(&ui->synth, editor, ui, link, UI_MSG_TOOLTIP, &query);
  EXPECT_STREQ(text, "https://example.org/synth");
  // An empty setting differs from one that was not set: the first activation, before this test
  // stored anything, opened the default address. The call log runs through the whole test, so a
  // count that stays at 1 shows that this activation added nothing.
  SetSetting(kSettingWebsiteAddress, "");
  UIElementSend(&ui->synth, editor, ui, link, UI_MSG_ACTIVATE, &info);
  EXPECT_EQ(TestPlatformCallsOf("PlatformOpenURL").size(), 1u) << "an empty address opens nothing";
}

TEST_F(Popups, MIDILearnClearsTheControllerFirstAndStoresTheLearnedOne) {
  // A leftover from an earlier learn. If it survived the start, 7 could be taken for the
  // controller the user has just moved.
  ui->learnedController.store(7);
  MIDILearnStart(ui, MIDI_LEARN_NEXT_PATCH);
  EXPECT_EQ(ui->learnedController.load(), 0);
  EXPECT_EQ(ui->midiLearnAction.load(), MIDI_LEARN_NEXT_PATCH);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_BLANK);
  // 0xB0 is a control change on the first MIDI channel, here controller 33 with value 127. The
  // results are checked after a paint, which gives the editor its turn to pick up the learned
  // number.
  MIDIProcessMessage(ui, 0xB0, 33, 127);
  headless.Paint();
  EXPECT_EQ(pluginSettings.nextPatchController.load(), 33);
  // The armed action decides which assignment is written, so the one for the prior patch stays at
  // 0.
  EXPECT_EQ(pluginSettings.priorPatchController.load(), 0);
  // The number is kept twice, as a live value and as text in the settings, and both have to agree.
  EXPECT_EQ(Setting(kSettingMIDILearnCCForNextPatch), "33");
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
  EXPECT_EQ(ui->midiLearnAction.load(), MIDI_LEARN_NONE);
}

TEST_F(Popups, TheMIDILearnMenuOfThePatchButtonsArmsAndRemoves) {
  UIElement *patch = Main(WidgetPatchMenuButtonMessage), *previous = Main(WidgetPreviousPatchButtonMessage),
            *next = Main(WidgetNextPatchButtonMessage);
  ASSERT_TRUE(patch && previous && next);
  // The three buttons share one menu: it is opened from `patch` here, from `next` below and from
  // `previous` at the end.
  Click(patch, true);
  EXPECT_EQ(LastMenu(), "MIDI learn prior patch...; Remove assignment [disabled]; -; MIDI learn next patch...; "
                        "Remove assignment [disabled]");
  TestPlatformAnswerMenu(1);  // disabled: nothing happens
  Click(next, true);
  EXPECT_EQ(ui->midiLearnAction.load(), MIDI_LEARN_NONE);
  // Item 0 arms the prior patch although the menu was opened on the next-patch button: the item
  // decides, not the button.
  TestPlatformAnswerMenu(0);
  Click(next, true);
  EXPECT_EQ(ui->midiLearnAction.load(), MIDI_LEARN_PRIOR_PATCH);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_BLANK);
  // A left click anywhere cancels.
  headless.Button(20, 600, EDITOR_BUTTON_LEFT, true);
  headless.Button(20, 600, EDITOR_BUTTON_LEFT, false);
  EXPECT_EQ(ui->midiLearnAction.load(), MIDI_LEARN_NONE);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);

  // An assignment is set up by hand in both places, the live value and the setting, as a finished
  // learn would leave it.
  pluginSettings.nextPatchController.store(9);
  SetSetting(kSettingMIDILearnCCForNextPatch, "9");
  // Counting from 0 with the separator at 2, item 4 is the second "Remove assignment", the one for
  // the next patch.
  TestPlatformAnswerMenu(4);
  Click(previous, true);
  // The menu's text was recorded before the answer took effect, so it shows the assignment as
  // checked although the removal has already cleared it by now.
  EXPECT_EQ(TestPlatformCallsOf("PlatformMenuShow2").back()[0],
            "MIDI learn prior patch...; Remove assignment [disabled]; -; MIDI learn next patch... [checked]; "
            "Remove assignment");
  EXPECT_EQ(pluginSettings.nextPatchController.load(), 0);
  EXPECT_EQ(Setting(kSettingMIDILearnCCForNextPatch), "0");
}

TEST_F(Popups, ThePatchButtonShowsTheVersionUntilHoveredAndABadgeForACategory) {
  UIElement *button = Main(WidgetPatchMenuButtonMessage);
  ASSERT_NE(button, nullptr);
  auto area = [&] {
    std::vector<uint32_t> pixels;
    // Reads the button's rectangle row by row from the last painted frame, so a paint has to come
    // before each call.
    for (int32_t y = button->y; y < button->y + button->height; y++) {
      for (int32_t x = button->x; x < button->x + button->width; x++) pixels.push_back(headless.Pixel(x, y));
    }
    return pixels;
  };
  headless.Paint();
  std::vector<uint32_t> version = area();
  EXPECT_EQ(editor->nameShown, 0);
  headless.Move(button->x + 10, button->y + 10);
  headless.Paint();
  EXPECT_EQ(editor->nameShown, 1);
  // The pointer leaves the button before the second capture. Both captures are then without hover,
  // and a difference comes from the text and not from a highlight.
  headless.Move(20, 600);
  headless.Paint();
  std::vector<uint32_t> name = area();
  EXPECT_NE(name, version) << "\"init\" from the first hover on";

  // A pixel near the badge's top, above the text: the badge's colour blended over the button.
  int32_t badgeX = button->x + 10, badgeY = button->y + 6;
  uint32_t badge = uiState.palette[PAL_PATCH_DISPLAY_CATEGORY];
  // The lower-case name goes first to give the reference pixel. Both names have the same letters
  // and length, so the case of the prefix is the one thing that changes.
  PatchSetNameFromNarrowPath(ui, "pd Warm Pad");
  headless.Paint();
  uint32_t plain = headless.Pixel(badgeX, badgeY);
  PatchSetNameFromNarrowPath(ui, "PD Warm Pad");
  headless.Paint();
  // The top byte of the palette colour serves as the weight of the blend.
  EXPECT_EQ(headless.Pixel(badgeX, badgeY), UIBlend(plain, badge, badge >> 24)) << "a prefix in lower case is no category";
  EXPECT_EQ(editor->textClip, nullptr) << "the clip element is cleared after the text";
}

}  // namespace

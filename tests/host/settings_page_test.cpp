// The audio and MIDI settings page over the scripted devices, each case a fresh program (a child process):
// its texts, its menus and prompt driven by clicks on its buttons, and its backdrop.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor/editor.h"
#include "editor/frame.h"
#include "host/settings_page.h"
#include "runtime/settings.h"
#include "tests/host/host_fixture.h"
#include "tests/support/test_platform.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "ui/ui_settings.h"
#include "ui/ui_state.h"

namespace {

// The program started over the scripted devices with its editor on a canvas of the window's size.
struct Program {
  // EditorPaint draws into these pixels through the address given to EditorSetCanvas, so the
  // vector must not be resized after Start.
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;

  MyPlugin *ui() { return &standalonePlugin; }
  EditorState *editor() { return &standalonePlugin.editor; }

  // Devices must be scripted in fakeDevices before this call, since start-up lists and opens them.
  // The scale is set before the window's size is asked for, and the pixels are sized from the
  // answer before the editor gets them.
  void Start(int32_t scale = 100) {
    StandaloneHostStartUp(StandaloneHostPreInitialise);
    uiState.scale = scale;
    UIGetWindowSize(&ui()->synth, &width, &height);
    pixels.assign((size_t)width * height, 0);
    EditorSetCanvas(ui(), pixels.data(), width, height);
  }
  void Paint() { EditorPaint(&ui()->synth, editor(), ui(), false); }

  // The page's elements in order: labels as their text, buttons as [label].
  std::string Page() {
    std::string text;
    // With no popup open the list may be null, and the text is then empty.
    UIElementList *list = editor()->popupList;
    for (uint64_t i = 0; list && i < list->count; i++) {
      UIElement *element = list->items[i];
      std::string item;
      // The handler tells what `data` points to, so it is compared before each cast. An element of
      // another kind adds an empty item, which shows in the text as two separators in a row.
      if (element->handler == WidgetTextButtonMessage) {
        item.append("[").append(Narrow(static_cast<UITextButton *>(element->data)->label)).append("]");
      } else if (element->handler == WidgetTextLabelMessage) {
        item = Narrow(static_cast<UITextLabel *>(element->data)->text);
      }
      text += (text.empty() ? "" : " / ") + item;
    }
    return text;
  }

  // Clicks the middle of an element (at the scale of the canvas).
  void ClickOn(const UIElement *element) {
    // Elements are placed in units of 100 % scale and the mouse in canvas pixels. An element at x
    // 10 of width 5 has its middle at 12, which at 150 % is pixel 18.
    int32_t x = (element->x + element->width / 2) * uiState.scale / 100;
    int32_t y = (element->y + element->height / 2) * uiState.scale / 100;
    // The pointer moves there first, then the button goes down and up at the same point, as with a
    // real mouse.
    EditorMouseMoved(ui(), x, y, 0, 0, false, false);
    EditorMouseButton(ui(), x, y, 1, true, false, false);
    EditorMouseButton(ui(), x, y, 1, false, false, false);
  }

  // The first element of `list` or below it with `handler`.
  static UIElement *Find(UIElementList *list, UIMessageHandler handler) {
    // Goes depth first: an element is tested before its children, and its children before its next
    // sibling. A null list of children ends the descent.
    for (uint64_t i = 0; list && i < list->count; i++) {
      if (list->items[i]->handler == handler) return list->items[i];
      if (UIElement *found = Find(list->items[i]->children, handler)) return found;
    }
    return nullptr;
  }

  // Clicks the middle of the page's button labelled `label`.
  bool Click(const std::string &label) {
    UIElementList *list = editor()->popupList;
    for (uint64_t i = 0; list && i < list->count; i++) {
      UIElement *element = list->items[i];
      if (element->handler != WidgetTextButtonMessage ||
          Narrow(static_cast<UITextButton *>(element->data)->label) != label) {
        continue;
      }
      ClickOn(element);
      // Returns at once, because the click may have built the page anew and `list` and `element`
      // may no longer exist.
      return true;
    }
    return false;
  }
};

std::string Stored(const WideChar *key) {
  WideChar *value = SettingsGetString(key, 0);
  // A key that was not stored gives null, reported as "(none)"; free accepts null as well.
  std::string text = value ? Narrow(value) : "(none)";
  free(value);
  return text;
}

// The menus shown since the last reset, one line each.
std::string Menus() {
  std::string text;
  // The first recorded argument holds the menu's rows joined by "; ", so a menu of two rows reads
  // {Built-in [checked]; USB Out}.
  for (auto &shown : TestPlatformCallsOf("PlatformMenuShow2")) text += "{" + shown[0] + "}";
  return text;
}

// The settings give 97.5, yet the page shows 97.50 and the stored text reads 97.50 too. The system
// default, row 1, makes USB Out the chosen output, while the MIDI input falls to its first row.
TEST(AudioSettingsPage, ShowsTheChosenDevicesSizeRateAndTempo) {
  std::string report = RunInChild("StandaloneHostBPM=97.5\nStandaloneHostBufferSize=512 samples\n", [] {
    fakeDevices.outputs = {"Built-in", "USB Out"};
    fakeDevices.midiInputs = {"Keys", "Pads"};
    fakeDevices.defaultOutput = 1;
    Program program;
    program.Start();
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    std::string page = program.Page();
    // Showing the page a second time has to replace its elements; if they were added to the old
    // ones, the text would differ and be reported.
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    return page + (program.Page() == page ? "" : " (built again: " + program.Page() + ")") + "; stored " +
           Stored(kSettingStandaloneHostBPM);
  });
  EXPECT_EQ(report,
            "Audio and MIDI Settings / Audio output device: / [USB Out] / MIDI input device: / [Keys] / "
            "Audio buffer size: / [512 samples] / Audio sample rate: / [Native (fastest)] / Tempo (BPM): / "
            "[97.50] / [Refresh devices] / [OK]; stored 97.50");
}

TEST(AudioSettingsPage, OpensFromTheSettingsMenu) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {"Built-in"};
    fakeDevices.midiInputs = {"Keys"};
    Program program;
    program.Start();
    UIElement *settings = Program::Find(program.editor()->mainList, WidgetSettingsButtonMessage);
    if (!settings) return std::string("no settings button");
    // The answer is laid ready before the click, because the menu opens and is answered within it.
    // Row 0 is the entry that leads to this page.
    TestPlatformAnswerMenu(0);
    program.ClickOn(settings);
    std::string page = program.Page();
    // The text is cut before the MIDI label: the popup's id and the first device row are enough to
    // tell which page opened.
    return std::to_string(program.editor()->popupId) + ": " + page.substr(0, page.find(" / MIDI"));
  });
  EXPECT_EQ(report, "-7: Audio and MIDI Settings / Audio output device: / [Built-in]");
}

// The warnings come from the listing at start-up, one for each empty list. Two builds of the page
// must show them once, and a refresh that finds nothing again must leave the same text. The size
// and tempo here are the host's values when none are stored.
TEST(AudioSettingsPage, WithoutDevicesShowsNoneAndTheWarningsOnceHoweverOftenBuilt) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {};
    fakeDevices.midiInputs = {};
    Program program;
    program.Start();
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    std::string page = program.Page();
    program.Click("Refresh devices");
    return page + (program.Page() == page ? "" : " (after refreshing: " + program.Page() + ")");
  });
  EXPECT_EQ(report,
            "Audio and MIDI Settings / Audio output device: / [(none)] / MIDI input device: / [(none)] / "
            "Audio buffer size: / [1024 samples] / Audio sample rate: / [Native (fastest)] / Tempo (BPM): / "
            "[135.00] / [Refresh devices] / [OK] / Warnings: / No audio output devices could be found (S1). / "
            "No MIDI input devices could be found (S2).");
}

// The output is opened at start-up, for USB Out and for the new buffer size, 3 times in all; the
// MIDI input at start-up and for Pads, 2 times. Choosing the native rate and dismissing the last
// menu open nothing.
TEST(AudioSettingsPage, MenusChooseOpenStoreAndShowThePageAgain) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {"Built-in", "USB Out", "Spare"};
    fakeDevices.midiInputs = {"Keys", "Pads"};
    Program program;
    program.Start();
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    // Forgets the calls recorded so far, so that Menus() lists just the menus opened by the clicks
    // below.
    TestPlatformReset();
    // A held note shows whether changing devices lets go of what is sounding.
    StandaloneHostMIDIMessage(program.ui(), 0x90, 60, 100);
    TestPlatformAnswerMenu(1);
    program.Click("Built-in");
    TestPlatformAnswerMenu(1);
    program.Click("Keys");
    // Row 3 is 2048 samples. Each answer serves the one click that follows it.
    TestPlatformAnswerMenu(3);
    program.Click("1024 samples");
    TestPlatformAnswerMenu(0);
    program.Click("Native (fastest)");
    // The output button carries its new device's name by now, so this label finds it. No answer is
    // waiting, yet the menu is still recorded, with USB Out checked.
    program.Click("USB Out");  // dismissed: nothing changes
    HostDevices *devices = StandaloneHostDevices();
    char opens[96];
    snprintf(opens, sizeof opens, "opens %d/%d, %u frames, note %s", fakeDevices.outputOpens, fakeDevices.midiOpens,
             devices->bufferFrames, program.ui()->synth.notes[0]->released ? "released" : "held");
    return Menus() + " " + opens + "; stored " + Stored(kSettingStandaloneHostAudioOutputDevice) + ", " +
           Stored(kSettingStandaloneHostMIDIInputDevice) + ", " + Stored(kSettingStandaloneHostBufferSize) +
           "; popup " + std::to_string(program.editor()->popupId) + ": " + program.Page();
  });
  EXPECT_EQ(report,
            "{Built-in [checked]; USB Out; Spare}{Keys [checked]; Pads}"
            "{256 samples; 512 samples; 1024 samples [checked]; 2048 samples}{Native (fastest) [checked]}"
            "{Built-in; USB Out [checked]; Spare} opens 3/2, 2048 frames, note released; "
            "stored USB Out, Pads, 2048 samples; popup -7: Audio and MIDI Settings / Audio output device: / "
            "[USB Out] / MIDI input device: / [Pads] / Audio buffer size: / [2048 samples] / Audio sample rate: / "
            "[Native (fastest)] / Tempo (BPM): / [135.00] / [Refresh devices] / [OK]");
}

// Choosing the row that is already chosen still opens the output, which is how the failure is
// brought about here. Its sentence joins the list after the earlier MIDI warning, and a refresh
// with working devices leaves no warnings section at all.
TEST(AudioSettingsPage, AFailedOpenIsShownAmongTheWarningsAndRefreshingListsAfresh) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {"Built-in"};
    fakeDevices.midiInputs = {};
    Program program;
    program.Start();
    // Set after start-up, so that the first opening succeeds and the failure belongs to the click.
    fakeDevices.openRate = 0;
    fakeDevices.outputs = {"Built-in", "USB Out"};
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    TestPlatformAnswerMenu(0);
    program.Click("Built-in");
    std::string failed = program.Page();
    fakeDevices.openRate = 48000;
    fakeDevices.midiInputs = {"Keys"};
    program.Click("Refresh devices");
    // From "[OK]" on there is nothing but the warnings, so a page without any ends right there.
    return failed.substr(failed.find("[OK]")) + "; refreshed: " + program.Page().substr(program.Page().find("[OK]")) +
           ", output " + Narrow(StandaloneHostDevices()->outputs.chosenName);
  });
  EXPECT_EQ(report,
            "[OK] / Warnings: / No MIDI input devices could be found (S2). / The fake output did not open.; "
            "refreshed: [OK], output Built-in");
}

struct TempoCase {
  const char *typed;
  const char *shown;
};

// The tempo is held between 30 and 300. The fourth text shows that products go before sums:
// 100+50+25+12 is 187, plus 1.3 makes 188.30, whereas working from left to right would give 20 and
// so 30.00. Malformed text also ends at the lower bound here.
TEST(AudioSettingsPage, TheTempoPromptEvaluatesTheWholeTextAndHoldsItInRange) {
  const TempoCase cases[] = {{"1000", "300.00"}, {"3 +* 4", "30.00"}, {"2*60.5", "121.00"},
                             {"100+50+25+12+13*0.10", "188.30"}, {"120 130", "30.00"}, {"-5", "30.00"}};
  std::string report = RunInChild("", [&cases] {
    fakeDevices.outputs = {"Built-in"};
    fakeDevices.midiInputs = {"Keys"};
    Program program;
    program.Start();
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    TestPlatformReset();
    std::string text;
    // The tempo button is labelled with the tempo itself, so each round has to click the label
    // that the last one left.
    std::string shown = "135.00";
    for (const TempoCase &c : cases) {
      TestPlatformAnswerText(c.typed);
      program.Click(shown);
      // 16 is the length of the searched text, so the substring starts just after the bracket; the
      // next line cuts it at the closing one.
      shown = program.Page().substr(program.Page().rfind("Tempo (BPM): / [") + 16);
      shown = shown.substr(0, shown.find(']'));
      char line[96];
      // The page, the host's tempo and the stored setting are written side by side, as all three
      // must agree after each prompt.
      snprintf(line, sizeof line, "%s: %s %.2f %s; ", c.typed, shown.c_str(), standaloneHost.tempo,
               Stored(kSettingStandaloneHostBPM).c_str());
      text += line;
    }
    auto prompts = TestPlatformCallsOf("DialogShowTextPrompt");
    // The first prompt's title and starting text are checked: it opens with the tempo shown,
    // 135.00.
    return text + std::to_string(prompts.size()) + " prompts, the first " + prompts[0][0] + " | " + prompts[0][1];
  });
  EXPECT_EQ(report,
            "1000: 300.00 300.00 300.00; 3 +* 4: 30.00 30.00 30.00; 2*60.5: 121.00 121.00 121.00; "
            "100+50+25+12+13*0.10: 188.30 188.30 188.30; 120 130: 30.00 30.00 30.00; -5: 30.00 30.00 30.00; "
            "6 prompts, the first Enter the new tempo in BPM: | 135.00");
}

TEST(AudioSettingsPage, OKClosesThePage) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {"Built-in"};
    Program program;
    program.Start();
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    program.Click("OK");
    // An id of 0 means that no popup is open.
    return std::to_string(program.editor()->popupId);
  });
  EXPECT_EQ(report, "0");
}

// Many devices with long names, and many warnings: the menu lists every device, the page every warning
// in order. TAMSINE_PAGE_SHOT names a file for a picture of the page, to look at.
TEST(AudioSettingsPage, ListsEveryDeviceAndEveryWarning) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {};
    for (int i = 1; i <= 40; i++) {
      fakeDevices.outputs.push_back("Output " + std::to_string(i) + " of a sound card with a very long description");
    }
    fakeDevices.midiInputs = {};
    Program program;
    program.Start();
    fakeDevices.openRate = 0;
    EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
    // The answers are rows 1, 3 and so on up to 23. Rows count from 0, so the last one is Output
    // 24. Each opening fails, but the row stays chosen and a warning is added, 12 in all.
    for (int i = 0; i < 12; i++) {
      TestPlatformAnswerMenu(2 * i + 1);
      // The button takes the name of each new choice, so its label is asked for again every time.
      program.Click(Narrow(StandaloneHostDevices()->outputs.chosenName));
    }
    // Drops the twelve earlier menus; the unanswered click below then records a single menu with
    // the final choice checked.
    TestPlatformReset();
    program.Click(Narrow(StandaloneHostDevices()->outputs.chosenName));
    std::string menu = Menus();
    program.Paint();
    if (const char *shot = getenv("TAMSINE_PAGE_SHOT")) {
      FILE *file = fopen(shot, "wb");
      // A binary PPM: a text header, then three bytes for each pixel, red first. The top byte of
      // the 32-bit pixel is left out.
      fprintf(file, "P6\n%u %u\n255\n", program.width, program.height);
      for (uint32_t pixel : program.pixels) {
        unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8), (unsigned char)pixel};
        fwrite(rgb, 1, 3, file);
      }
      fclose(file);
    }
    std::string page = program.Page();
    size_t warnings = 0;
    // Stepping `at` on by one after a match keeps the search from finding the same sentence again.
    for (size_t at = 0; (at = page.find("The fake output did not open.", at)) != std::string::npos; at++) warnings++;
    bool checked = menu.find("Output 24 of a sound card with a very long description [checked]") != std::string::npos;
    // Rows are separated by semicolons, so 39 of them mean 40 rows.
    return std::to_string(std::count(menu.begin(), menu.end(), ';') + 1) + " rows, " +
           (checked ? "the chosen one checked" : "none checked") + "; chosen " +
           Narrow(StandaloneHostDevices()->outputs.chosenName).substr(0, 9) + ", " +
           std::to_string(warnings) + " failed opens shown after " +
           page.substr(page.find("Warnings:"), 54);
  });
  EXPECT_EQ(report,
            "40 rows, the chosen one checked; chosen Output 24, 12 failed opens shown after "
            "Warnings: / No MIDI input devices could be found (S2).");
}

// Every pixel of a row below the page's elements is the page painted over the main page: the margins in
// the medium background, the band between them in the dialog area, each pixel covered once.
TEST(AudioSettingsPage, TheBackdropCoversEachPixelOnceAndDrawsTheDivider) {
  for (int32_t scale : {100, 150, 200}) {
    std::string report = RunInChild("", [scale] {
      fakeDevices.outputs = {"Built-in"};
      Program program;
      program.Start(scale);
      program.Paint();
      // Copied, because the popup is painted into the same pixels; the copy is the base for the
      // blend expected below.
      std::vector<uint32_t> main = program.pixels;
      EditorShowPopup(program.editor(), EDITOR_POPUP_AUDIO_SETTINGS);
      program.Paint();
      // The band is 560 units wide at 100 %. At 150 % it runs from pixel 408 up to, but not
      // including, 1248.
      int32_t left = 272 * scale / 100, right = 832 * scale / 100;
      uint32_t row = 690 * scale / 100;
      std::string faults;
      // Stops once the report has 200 characters, so that a row that is wrong throughout does not
      // flood it.
      for (uint32_t x = 0; x < program.width && faults.size() < 200; x++) {
        bool band = (int32_t)x >= left && (int32_t)x < right;
        uint32_t expected = main[row * program.width + x];
        // Blends the colour over the main page once. With a translucent colour, a pixel covered
        // twice or left out would differ from this.
        UIBlendPixel(&expected, uiState.palette[band ? PAL_POPUP_DIALOG_AREA : PAL_POPUP_MEDIUM_BACKGROUND]);
        if (program.pixels[row * program.width + x] != expected) faults += " x=" + std::to_string(x);
      }
      uint32_t divider = 72 * scale / 100, dividerColour = uiState.palette[PAL_POPUP_DIALOG_AREA_DIVIDER];
      for (int32_t x = 352 * scale / 100; x < 752 * scale / 100; x++) {
        // The divider must have its palette colour exactly, with nothing blended over it. At 150 %
        // it lies in row 108, from x 528 to 1127.
        if (program.pixels[divider * program.width + x] != dividerColour) faults += " divider x=" + std::to_string(x);
      }
      // Looks one row lower at the middle of the line, x 552 at 100 %: the divider stays one pixel
      // thick at every scale.
      if (program.pixels[(divider + 1) * program.width + 552 * scale / 100] == dividerColour) faults += " thick";
      return faults.empty() ? "ok" : faults;
    });
    EXPECT_EQ(report, "ok") << "at " << scale << " %";
  }
}

}  // namespace

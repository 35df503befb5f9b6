// The sample-rate menu over the program's host values, shown through the recording test platform.
#include "platform/linux/sample_rate_menu.h"

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "host/standalone_host.h"
#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/test_platform.h"

// The host's start-up, linked for its values, names the device operations; the menu opens the output
// itself, so they do nothing here.
void AudioListOutputDevices() {}
double AudioOutputOpen() { return 0; }
void MIDIListSources() {}
void MIDIInputOpen() {}
const WideChar *SampleRateButtonLabel() { return LinuxSampleRateButtonLabel(); }
void SampleRateButtonPressed(MyPlugin *ui, UIElement *button) { LinuxSampleRateButtonPressed(ui, button); }

namespace {

TEST(SampleRateMenu, ChoosingARowSetsTheRateStoresItsLabelAndReopensThePage) {
  TestPlatformReset();
  HeadlessEditor headless;
  ASSERT_TRUE(headless.Open(100));
  standaloneHost.sampleRateChosen = 1;
  standaloneHost.devices = {};  // no output chosen: nothing to connect to
  TestPlatformAnswerMenu(3);
  LinuxSampleRateButtonPressed(headless.ui, nullptr);
  auto shown = TestPlatformCallsOf("PlatformMenuShow2");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0][0], "44.1 kHz; 48 kHz [checked]; 88.2 kHz; 96 kHz");
  EXPECT_EQ(shown[0][3], "1");  // the pointer reset
  EXPECT_EQ(standaloneHost.sampleRateChosen, 3);
  EXPECT_EQ(standaloneHost.devices.sampleRate, 96000u);
  EXPECT_EQ(std::u32string(LinuxSampleRateButtonLabel()), U"96 kHz");  // what the page's button shows
  WideChar *stored = SettingsGetString(kSettingStandaloneHostSampleRate, 0);
  EXPECT_EQ(std::u32string(stored ? stored : U""), U"96 kHz");
  free(stored);
  EXPECT_EQ(headless.ui->editor.popupId, EDITOR_POPUP_AUDIO_SETTINGS);
  TestPlatformReset();
}

}  // namespace

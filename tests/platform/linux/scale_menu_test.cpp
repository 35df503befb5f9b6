// The UI scales the Linux program offers for a screen, and the settings menu's scale items.
#include "platform/linux/scale_menu.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"

namespace {

// Checks which UI scales a screen size permits and what choosing one in the settings menu does.
// Show puts a maximum in this variable, queues the menu's answer and opens the menu, whose item
// callback hands the maximum to ScaleMenuItems. It goes through a global because the callback
// receives only the menu context.
int maximumScale;
void Items(MenuContext context) { ScaleMenuItems(&context, maximumScale); }

struct ScaleMenu : ::testing::Test {
  TempFolder home;
  std::string oldHome;
  HeadlessEditor headless;

  void SetUp() override {
    if (const char *previous = getenv("HOME")) oldHome = previous;
    // Set before the editor opens, so that what it looks up under HOME is in the temporary folder.
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
    TestPlatformReset();
    ASSERT_TRUE(headless.Open(100));
  }
  void TearDown() override {
    headless.Close();
    uiState.scale = 100;
    TestPlatformReset();
    setenv("HOME", oldHome.c_str(), 1);
  }
  std::string Show(int maximum, int choice) {
    maximumScale = maximum;
    // The platform's call log accumulates, so an unchanged count tells a menu that was not shown
    // from an earlier one.
    size_t before = TestPlatformCallsOf("PlatformMenuShow2").size();
    TestPlatformAnswerMenu(choice);
    EditorMenuShow(headless.ui, nullptr, Items, Items, nullptr);
    auto shown = TestPlatformCallsOf("PlatformMenuShow2");
    return shown.size() == before ? "(none)" : shown.back()[0];
  }
};

TEST_F(ScaleMenu, TheLargestScaleIsTheOneAtWhichTheDesignFitsTheScreen) {
  ASSERT_EQ(uiState.designWidth, 1104);
  ASSERT_EQ(uiState.designHeight, 696);
  // 1200 * 100 / 696 is 172 and 1920 * 100 / 1104 is 173, both rounded down; the smaller wins.
  EXPECT_EQ(ScaleLargestFitting(1920, 1200), 172) << "the height limits it";
  EXPECT_EQ(ScaleLargestFitting(3840, 2160), 310);
  EXPECT_EQ(ScaleLargestFitting(2208, 4000), 200) << "the width limits it";
  EXPECT_EQ(ScaleLargestFitting(800, 600), 100) << "never below 100";
}

TEST_F(ScaleMenu, AScreenOf1920By1200OffersThreeScalesAndAChoiceAppliesIt) {
  // Choices count from zero: 2 is the third row, 150 %.
  EXPECT_EQ(Show(ScaleLargestFitting(1920, 1200), 2), "100% scale [checked]; 125% scale; 150% scale");
  EXPECT_EQ(uiState.scale, 150);
  WideChar *stored = SettingsGetString(kSettingUIScale, 0);
  EXPECT_EQ(std::u32string(stored ? stored : U""), U"150");
  free(stored);
  EXPECT_EQ(TestPlatformCallsOf("ScaleAndSkinChanged").size(), 1u);
  EXPECT_EQ(Show(201, -1), "100% scale; 125% scale; 150% scale [checked]; 175% scale; 200% scale");
  EXPECT_EQ(Show(100, -1), "(none)") << "a screen too small for more than 100 % offers nothing";
}

}  // namespace

// The headless editor with the real UI definition in a fresh HOME (so the settings file is the
// test's own), for the header bar, popups, patch stepping and the small menus. Elements of the main
// page are found by their handler and pressed through the frame, as a user's pointer would.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/frame.h"
#include "editor/menu.h"
#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/ui_state.h"

struct HeaderFixture : ::testing::Test {
  TempFolder home;
  HeadlessEditor headless;
  MyPlugin *ui = nullptr;
  EditorState *editor = nullptr;

  std::string oldHome;

  void SetUp() override {
    if (const char *previous = getenv("HOME")) oldHome = previous;
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
    pluginSettings.priorPatchController.store(0);
    pluginSettings.nextPatchController.store(0);
    TestPlatformReset();
    ASSERT_TRUE(headless.Open(100));
    ui = headless.ui;
    editor = headless.editor();
    TestPlatformReset();
  }
  void TearDown() override {
    headless.Close();
    uiState.scale = 100;
    uiState.skin = SKIN_CLASSIC;
    PaletteLoad();
    TestPlatformReset();
    if (oldHome.empty()) unsetenv("HOME");
    else setenv("HOME", oldHome.c_str(), 1);
  }

  static UIElement *Find(UIElementList *list, UIMessageHandler handler) {
    for (uint64_t i = 0; list && i < list->count; i++) {
      if (list->items[i]->handler == handler) return list->items[i];
      if (UIElement *inside = Find(list->items[i]->children, handler)) return inside;
    }
    return nullptr;
  }
  UIElement *Main(UIMessageHandler handler) { return Find(editor->mainList, handler); }

  // A left click, or a right one, in the middle of the element (the editor runs at 100 %).
  void Click(const UIElement *element, bool right = false) {
    int32_t x = element->x + element->width / 2, y = element->y + element->height / 2;
    int32_t button = right ? EDITOR_BUTTON_RIGHT : EDITOR_BUTTON_LEFT;
    headless.Button(x, y, button, true);
    headless.Button(x, y, button, false);
  }

  // The items of the last menu shown, as the test platform writes them ("label [checked]; -; ...").
  static std::string LastMenu(const char *function = "PlatformMenuShow2") {
    std::vector<std::vector<std::string>> calls = TestPlatformCallsOf(function);
    return calls.empty() ? "(none)" : calls.back()[0];
  }
  // Shows a menu body and chooses the item at `index` (-1: none).
  void ShowMenu(MenuBody body, MenuCallback callback, int index, UIElement *anchor = nullptr) {
    TestPlatformAnswerMenu(index);
    EditorMenuShow(ui, anchor, body, callback, nullptr);
  }

  static std::string Setting(const WideChar *key) {
    WideChar *value = SettingsGetString(key, 0);
    if (!value) return "(absent)";
    char *narrow = WideStringToNarrow(value, -1);
    std::string text = narrow ? narrow : "";
    free(narrow);
    free(value);
    return text;
  }
  static void SetSetting(const WideChar *key, const std::string &value) {
    WideChar *wide = WideStringFromBytes(value.c_str(), -1);
    SettingsSetString(key, wide);
    free(wide);
  }
  float Live(int32_t parameter) const { return ui->synth.liveParameters[parameter]; }
};

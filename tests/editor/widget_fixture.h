// The headless editor with an empty main page, to which the tests add widgets of the real kinds and
// send them messages as the frame would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "editor/widgets.h"
#include "engine/parameters.h"
#include "tests/support/headless_editor.h"
#include "tests/support/test_platform.h"
#include "ui/editor_state.h"

// Gives each test a headless editor whose main page has been emptied, so the widgets it adds are
// alone there. Add places an element on the page, Send hands it a message directly, without hit
// testing, and Live and Stored read the two copies of a parameter that SetLive writes through
// ParameterSet.
struct WidgetFixture : ::testing::Test {
  HeadlessEditor headless;
  MyPlugin *ui = nullptr;
  EditorState *editor = nullptr;

  // May be called again with another scale: the old editor is closed first, so elements added
  // before it must not be used afterwards.
  void Open(int32_t scale) {
    TestPlatformReset();
    headless.Close();
    ASSERT_TRUE(headless.Open(scale));
    ui = headless.ui;
    editor = headless.editor();
    UIElementDestroyChildren(editor->mainList, editor);
  }
  void SetUp() override { Open(100); }
  void TearDown() override {
    headless.Close();
    // Scale and contrast are global and would carry over into the next test.
    uiState.scale = 100;
    uiState.highContrast = 0;
    TestPlatformReset();
  }

  UIElement *Add(UIMessageHandler handler, int16_t parameter, int32_t x = 100, int32_t y = 100, int32_t w = 60,
                 int32_t h = 60, uint16_t flags = 0, float value = 1.0f) {
    UIElement element = UIElementMakeDefault();
    element.x = x, element.y = y, element.width = w, element.height = h;
    element.handler = handler;
    element.parameter = parameter;
    element.flags = flags;
    element.value = value;
    return UIElementListAppend(editor->mainList, &element);
  }

  void Send(UIElement *element, int32_t message, void *data = nullptr) {
    UIElementSend(&ui->synth, editor, ui, element, message, data);
  }
  UIPointerInfo Pointer(int32_t x, int32_t y, bool shift = false) {
    UIPointerInfo info{};
    info.x = x, info.y = y, info.shift = shift;
    return info;
  }
  void SetLive(int32_t parameter, float value) { ParameterSet(ui, parameter, value); }
  float Live(int32_t parameter) { return ui->synth.liveParameters[parameter]; }
  float Stored(int32_t parameter) { return ui->patch.values[parameter]; }
};

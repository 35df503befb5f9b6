// A zeroed instance with its element tree, for tests of the tree and its handlers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/parameters.h"
#include "editor/editor.h"
#include "ui/editor_state.h"
#include "ui/palette.h"

// Gives tests a zero-filled MyPlugin whose element trees are set up before each test and destroyed
// before its memory is freed. Elements come either from definition text through Build or one at a
// time through Add. The scale lives in the global uiState, so it is set to 100 both before and
// after a test.
inline int16_t ParameterIndex(const char *name) {
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    if (strcmp(parameterTable[i].name, name) == 0) return (int16_t)i;
  }
  return -1;
}

struct ElementFixture : ::testing::Test {
  MyPlugin *ui = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  EditorState *editor = &ui->editor;
  SynthInstance *synth = &ui->synth;
  std::string definition;

  void SetUp() override {
    uiState.scale = 100;
    EditorBind(ui);
    ASSERT_TRUE(UIElementTreeInitialise(editor, ui));
  }
  void TearDown() override {
    UIElementTreeDestroy(editor);
    free(ui);
    uiState.scale = 100;
  }

  // Parses a section of `text` into the main list.
  void Build(const std::string &text, const char *section = "default", UIElementList *list = nullptr) {
    definition = text;
    // The editor points into the member string, not the caller's text, which may be a temporary.
    // The next Build replaces it.
    editor->definition = definition.data();
    editor->definitionLength = definition.size();
    UILayoutParseSection(editor, section, list ? list : editor->mainList);
  }

  UIElement *Add(UIElementList *list, int32_t x, int32_t y, int32_t w, int32_t h, UIMessageHandler handler) {
    UIElement element = UIElementMakeDefault();
    element.x = x, element.y = y, element.width = w, element.height = h;
    element.handler = handler;
    return UIElementListAppend(list, &element);
  }
};

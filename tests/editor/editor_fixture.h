// The headless editor with a main page of recording elements in place of the definition's: each
// logs the messages it gets ("name:message@x,y" in units, with "+s", "+c" or "~wheel" when set), and
// on a left press takes the capture its kind asks for.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/headless_editor.h"
#include "tests/support/test_platform.h"
#include "ui/editor_state.h"

// Tests get a real editor whose main page they fill themselves, so the routing of input can be
// compared as text. SetUp opens the headless editor, removes the definition's elements and
// previews, and empties the log. Elements made with Add all share one handler, which finds its
// record through the element's data pointer and writes to a single static log that outlives each
// test.
enum class Capture { None, Press, PointerLock };

struct RecordingElement {
  const char *name;
  Capture capture;
  int32_t doubleClickAnswer;  // what message 10 answers
  int32_t cursor;             // what message 1 answers
};

inline std::vector<std::string> &MessageLog() {
  static std::vector<std::string> log;
  return log;
}

inline UI_HANDLER(RecordingElementMessage) {
  (void)synth, (void)ui;
  RecordingElement *record = (RecordingElement *)element->data;
  UIPointerInfo *info = (UIPointerInfo *)data;
  if (message == UI_MSG_POINTER_QUERY) {
    if (info) info->result = record->cursor;
    return;
  }
  // These messages return before info is read, so their data is never taken for a UIPointerInfo.
  if (message == UI_MSG_PAINT || message == UI_MSG_DESTROY || message == UI_MSG_ROLE || message >= UI_MSG_CHECKED) return;
  char entry[96];
  int length = snprintf(entry, sizeof entry, "%s:%d", record->name, (int)message);
  // The pressed overlay is logged by its number alone, because its data is not read as pointer
  // info.
  if (info && message != UI_MSG_PRESSED_OVERLAY) {
    length += snprintf(entry + length, sizeof entry - length, "@%d,%d%s%s", (int)info->x, (int)info->y,
                       info->shift ? "+s" : "", info->control ? "+c" : "");
    if (info->wheel) snprintf(entry + length, sizeof entry - length, "~%d", (int)info->wheel);
  }
  MessageLog().push_back(entry);
  // An element captures by storing itself in the editor: pressed keeps the real pointer positions
  // coming, while dragged makes the frame report a pointer lock.
  if (message == UI_MSG_LEFT_DOWN && record->capture == Capture::Press) editor->pressed = element;
  if (message == UI_MSG_LEFT_DOWN && record->capture == Capture::PointerLock) editor->dragged = element;
  if (message == UI_MSG_DOUBLE_CLICK && info) info->result = record->doubleClickAnswer;
  if (message == UI_MSG_DROP_QUERY && info) info->result = 1;
}

struct EditorFixture : ::testing::Test {
  HeadlessEditor headless;
  MyPlugin *ui = nullptr;
  EditorState *editor = nullptr;

  void SetUp() override {
    // Reset again at the end of SetUp, so that the calls made while opening do not count in a
    // test.
    TestPlatformReset();
    ASSERT_TRUE(headless.Open(100));
    ui = headless.ui;
    editor = headless.editor();
    UIElementDestroyChildren(editor->mainList, editor);
    memset(editor->previews, 0, sizeof editor->previews);
    MessageLog().clear();
    TestPlatformReset();
  }
  void TearDown() override {
    headless.Close();
    // The scale is global and would carry over into the next test.
    uiState.scale = 100;
    TestPlatformReset();
  }

  // The element keeps the record's address, so the record must outlive the page. A parameter of -1
  // leaves the element unbound.
  UIElement *Add(UIElementList *list, RecordingElement *record, int32_t x, int32_t y, int32_t w, int32_t h,
                 int16_t parameter = -1, uint16_t flags = 0) {
    UIElement element = UIElementMakeDefault();
    element.x = x, element.y = y, element.width = w, element.height = h;
    element.handler = RecordingElementMessage;
    element.data = record;
    element.parameter = parameter;
    element.flags = flags;
    return UIElementListAppend(list, &element);
  }

  std::string Log() {
    std::string text;
    for (const std::string &entry : MessageLog()) {
      if (!text.empty()) text += " ";
      text += entry;
    }
    return text;
  }
};

// A fake editor frame behind the Cocoa layer's entry table: it records each call as a line of text,
// answers button presses as the test says, and keeps the window slot and canvas it is handed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/macos/cocoa_editor.h"
#include "platform/macos/cocoa_window.h"

// All state is static because the entry table holds plain functions, which cannot carry an object.
// Tests set the answers and read the log directly, so there is one fake at a time.
struct FakeEditor {
  static inline std::vector<std::string> calls;
  // The window layer gets the address of this pointer from `platformData`, so creating and
  // destroying a window changes it.
  static inline PlatformWindow *slot = nullptr;
  static inline uint32_t *canvas = nullptr;
  static inline uint32_t windowWidth = 1104, windowHeight = 696;
  static inline bool claimPress = false;                // mouseButton's answer to a press
  static inline int rect[4] = {0, 0, 0, 0};             // elementRect's answer
  static inline std::vector<MenuItem> folderItems;      // patchMenuUpdate's answer
  // Runs after the move has been logged, which lets a test place its own marker in the sequence.
  static inline void (*onMoved)() = nullptr;

  // A line longer than 255 characters is cut. The attribute makes the compiler check the arguments
  // against the format.
  static void Call(const char *format, ...) __attribute__((format(printf, 1, 2))) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    calls.push_back(line);
  }

  static void Install() {
    calls.clear();
    slot = nullptr;
    canvas = nullptr;
    windowWidth = 1104;
    windowHeight = 696;
    claimPress = false;
    folderItems.clear();
    // Clears the whole table first, so an entry that is not assigned below stays empty.
    cocoaEditor = {};
    cocoaEditor.platformData = [](MyPlugin *) { return &slot; };
    cocoaEditor.setCanvas = [](MyPlugin *, uint32_t *pixels, uint32_t width, uint32_t height) {
      canvas = pixels;
      Call("canvas %ux%u", width, height);
    };
    cocoaEditor.markDirty = [](MyPlugin *) { Call("dirty"); };
    cocoaEditor.mouseButton = [](MyPlugin *, int x, int y, int button, bool pressed, bool shift, bool option) {
      Call("button %d %d %d %d shift=%d option=%d", x, y, button, pressed, shift, option);
      // A release is never claimed, whatever `claimPress` says.
      return pressed && claimPress;
    };
    cocoaEditor.mouseMoved = [](MyPlugin *, int x, int y, int dx, int dy, bool control, bool shift) {
      Call("moved %d %d %d %d control=%d shift=%d", x, y, dx, dy, control, shift);
      if (onMoved) onMoved();
    };
    cocoaEditor.mouseWheel = [](MyPlugin *, int delta) { Call("wheel %d", delta); };
    cocoaEditor.elementRect = [](MyPlugin *, UIElement *, int *x, int *y, int *width, int *height) {
      *x = rect[0];
      *y = rect[1];
      *width = rect[2];
      *height = rect[3];
    };
    cocoaEditor.menuContextInit = [](MyPlugin *, MenuContext *context) {
      // A marker that is not null, for telling an initialised context from a bare one. It points
      // to no object and must not be dereferenced.
      context->editor = reinterpret_cast<EditorState *>(0xed);
    };
    cocoaEditor.patchMenuUpdate = [](MenuContext *, bool topLevel, void *data, bool separate, size_t *count) {
      Call("update top=%d data=%p separate=%d", topLevel, data, separate);
      *count = folderItems.size();
      // The extra byte keeps the size above zero for an empty folder, as `malloc(0)` may return
      // null.
      MenuItem *items = static_cast<MenuItem *>(malloc(folderItems.size() * sizeof(MenuItem) + 1));
      std::copy(folderItems.begin(), folderItems.end(), items);
      return items;
    };
    cocoaEditor.windowSize = [](MyPlugin *, uint32_t *width, uint32_t *height) {
      *width = windowWidth;
      *height = windowHeight;
    };
    cocoaEditor.windowSetScaleFactor = [](MyPlugin *, float factor) { Call("scale %g", factor); };
    cocoaEditor.initialiseUserFolders = [](MyPlugin *, const WideChar *) { Call("folders"); };
    onMoved = nullptr;
  }
};

class CocoaTest : public ::testing::Test {
 protected:
  // An invented address that serves as a handle. The fake's entries ignore it, and reading through
  // it would crash.
  MyPlugin *ui = reinterpret_cast<MyPlugin *>(0x1000);
  void SetUp() override { FakeEditor::Install(); }
  void TearDown() override {
    // The window has to go while the table is still filled, since the slot is reached through
    // `platformData`.
    CocoaWindowDestroy(ui);
    cocoaEditor = {};
  }
};

// The editor frame's entries that the Cocoa view, dialogs and menus call, as one table, so that the
// layer depends on the editor in this one place. The macOS program fills `cocoaEditor` with the editor
// frame's functions before the first window is made (platform/macos/program/editor_entries.cpp); tests
// fill it with fakes. An entry left null is not called (a question answers false, a size is 0 × 0, a
// submenu stays empty).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/wide_string.h"
#include "ui/menu_item.h"

struct MyPlugin;
struct UIElement;
struct PlatformWindow;

struct CocoaEditorEntries {
  // The slot where the platform keeps the instance's window record.
  PlatformWindow **(*platformData)(MyPlugin *ui);
  void (*setCanvas)(MyPlugin *ui, uint32_t *pixels, uint32_t width, uint32_t height);
  void (*markDirty)(MyPlugin *ui);
  void (*paintIfDirty)(MyPlugin *ui);
  // Buttons: 1 left, 2 other, 3 right, 4 left double click. True while a pointer-locked drag runs.
  bool (*mouseButton)(MyPlugin *ui, int x, int y, int button, bool pressed, bool shift, bool option);
  void (*mouseMoved)(MyPlugin *ui, int x, int y, int dx, int dy, bool control, bool shift);
  void (*mouseWheel)(MyPlugin *ui, int delta);
  bool (*timerTick)(MyPlugin *ui);
  // (-1, -1) a drag entered, (-1, -2) it left; else whether the element at (x, y) takes a drop.
  bool (*dragOver)(MyPlugin *ui, int x, int y);
  // `paths`: wide paths, each ended by a zero cell, the list ended by an empty path.
  void (*fileDrop)(MyPlugin *ui, int x, int y, const WideChar *paths);
  // The element's rectangle in pixels, or the last pointer position with size 0 for a null element.
  void (*elementRect)(MyPlugin *ui, UIElement *element, int *x, int *y, int *width, int *height);
  void (*menuContextInit)(MyPlugin *ui, MenuContext *context);
  // The items of the patch menu folder `data`; the caller frees the array, not the labels.
  MenuItem *(*patchMenuUpdate)(MenuContext *context, bool topLevel, void *data, bool separateMenu, size_t *count);
  // The window size in pixels at the current UI scale.
  void (*windowSize)(MyPlugin *ui, uint32_t *width, uint32_t *height);
  double (*refreshInterval)(MyPlugin *ui);  // seconds
  void (*windowSetScaleFactor)(MyPlugin *ui, float factor);
  void (*initialiseUserFolders)(MyPlugin *ui, const WideChar *baseFolder);
};

extern CocoaEditorEntries cocoaEditor;

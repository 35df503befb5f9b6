// The editor frame: the entries the platform layers call, always on the UI thread, with coordinates
// in canvas pixels (origin top left, y downwards). It paints whole frames (or, while only the engine
// is busy, the animated parts), routes pointer, wheel, timer and file events to elements as their
// numbered messages (ui/element.h), takes the patch-step requests of the MIDI input and opens the
// background and parameter context menus (editor/menu.h).
//
// The scale S is brought up to date at every event (the backing factor times the override, when both
// are set); pixels become units as pixel * 100 / S.
#pragma once

#include <cstdint>

#include "instance/plugin.h"
#include "ui/element.h"

struct PlatformWindow;

// Buttons of EditorMouseButton.
enum EditorButton : int32_t {
  EDITOR_BUTTON_LEFT = 1,
  EDITOR_BUTTON_MIDDLE = 2,
  EDITOR_BUTTON_RIGHT = 3,
  EDITOR_BUTTON_LEFT_DOUBLE = 4,
};

// Where the platform keeps its window.
PlatformWindow **EditorPlatformData(MyPlugin *ui);
// The canvas after the window or scale changed; the pixels stay the platform's.
void EditorSetCanvas(MyPlugin *ui, uint32_t *pixels, uint32_t width, uint32_t height);
void EditorMarkDirty(MyPlugin *ui);
// A full paint when a repaint is wanted.
void EditorPaintIfDirty(MyPlugin *ui);
// Paints a frame; `partial` redraws only the polyphony display and the main-page pictures when nothing
// else asks for a full paint. Nothing before the editor is set up, without a canvas or at a zero size.
void EditorPaint(SynthInstance *synth, EditorState *editor, MyPlugin *ui, bool partial);
// The refresh tick: patch-step requests, then a paint when the engine is busy, a patch was stepped or
// a learned controller waits; true when the window should be redrawn.
bool EditorTimerTick(MyPlugin *ui);
// The tick's patch-step requests alone; true when a patch was stepped or a learned controller waits.
bool EditorPollPatchRequests(MyPlugin *ui);
// The bank worker: false while it runs; once it has ended, its result is taken up (databases reloaded,
// its message shown) and the answer is true. True at once when no job was started.
bool EditorPollBackgroundJob(MyPlugin *ui);

void EditorMouseMoved(MyPlugin *ui, int32_t x, int32_t y, int32_t dx, int32_t dy, bool control, bool shift);
// True while a pointer-locked drag is in progress (the platform then locks the pointer).
bool EditorMouseButton(MyPlugin *ui, int32_t x, int32_t y, int32_t button, bool pressed, bool shift, bool option);
// `delta` in notches, signed.
void EditorMouseWheel(MyPlugin *ui, int32_t delta);
// Files dragged over the window: (-1, -1) entered and (-1, -2) left answer true; any other point
// answers whether the element there would take a drop.
bool EditorDragOver(MyPlugin *ui, int32_t x, int32_t y);
// Files dropped: byte strings one after another, ended by an empty one.
void EditorFileDrop(MyPlugin *ui, int32_t x, int32_t y, const char *paths);
// The element's rectangle in pixels, or the last pointer position with a size of 0 (where a menu
// opens); every output is optional.
void EditorGetElementRect(MyPlugin *ui, UIElement *element, int32_t *x, int32_t *y, int32_t *width,
                          int32_t *height);
// The common pointer router: `info` holds x and y in pixels (they become units); the answer is the
// handler's result field.
int32_t EditorHandleInput(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t message,
                          UIPointerInfo *info);

// Writes a parameter's value, clamped to 0..1, to the live array and the patch slot under the
// parameter mutex; NaN or a parameter out of range changes nothing.
void EditorParameterSet(MyPlugin *ui, int32_t parameter, float value);

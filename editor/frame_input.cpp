// Pointer, wheel and file events: the common router and the entries around it (editor/frame.h).
#include <cstdint>

#include "editor/editor.h"
#include "editor/frame.h"
#include "editor/menu.h"
#include "editor/frame_scale.h"
#include "engine/parameters.h"
#include "host/platform.h"
#include "ui/editor_state.h"

namespace {

// The background menu's page names.
const WideChar *const kPageNames[] = {U"Main page", U"Effects page", nullptr};

// The point stays in pixels because EditorHandleInput converts its record to units itself.
// Converting here as well would scale the point twice. SendAt goes around that router, so it has
// to convert on its own.
UIPointerInfo PointAt(int32_t px, int32_t py) {
  UIPointerInfo info = {};
  info.x = px;
  info.y = py;
  return info;
}

// Sends a pointer message at a pixel point to an element, holding a reference for the call.
void SendAt(MyPlugin *ui, UIElement *element, int32_t message, int32_t px, int32_t py, bool shift, bool control) {
  UIPointerInfo info = {};
  info.x = UIUnitsFromPixels(px);
  info.y = UIUnitsFromPixels(py);
  info.shift = shift;
  info.control = control;
  UIElementSend(&ui->synth, &ui->editor, ui, element, message, &info);
}

// The answer is 0 when the handler leaves the result alone, when no element lies under the point,
// and when a capture holds the message back.
int32_t Route(MyPlugin *ui, int32_t message, int32_t px, int32_t py, bool shift) {
  UIPointerInfo info = PointAt(px, py);
  info.shift = shift;
  return EditorHandleInput(&ui->synth, &ui->editor, ui, message, &info);
}

// The cursor the element under the pointer asks for, and a repaint: the end of every pointer event.
void FinishPointerEvent(MyPlugin *ui) {
  // Since the query passes through the router, a pressed element keeps choosing the cursor even
  // after the pointer has left it. During a drag with no pressed element the answer is 0.
  PlatformCursorSet(ui, Route(ui, UI_MSG_POINTER_QUERY, ui->lastPointerX, ui->lastPointerY, false));
  ui->editor.dirty = 1;
}

// A left press while the modulation-destination picker is open, on `element` (null: the background).
void PickerPress(MyPlugin *ui, UIElement *element, UIPointerInfo *info) {
  EditorState *editor = &ui->editor;
  int32_t parameter = element ? element->parameter : -1;
  bool target = parameter >= 0 && parameter < PARAMETER_COUNT && parameterTable[parameter].modulatable &&
                !element->disabled;
  int32_t picker = editor->pickerParameter;
  if (target) {
    // The destination is stored as its index plus one over 65536, which keeps 0.0 free to mean "no
    // assignment". Parameter 0 gives 1/65536, and parameter 9 gives 10/65536. The power of two
    // divisor keeps these small fractions exact in a float.
    if (picker < PARAMETER_COUNT) EditorParameterSet(ui, picker, (float)(parameter + 1) / 65536.0f);
    editor->pickerParameter = -1;
    return;
  }
  // An element with this flag gets its normal press, and the picker stays open.
  if (element && (element->flags & UI_ELEMENT_ALLOW_IN_MOD_ASSIGN)) {
    UIElementSend(&ui->synth, editor, ui, element, UI_MSG_LEFT_DOWN, info);
    return;
  }
  // The area is in units, like `info` after the router's conversion. With x 100 and width 80 it
  // covers 100 to 179. The height of 20 is also used by PaintPicker when it draws the box, so the
  // two must change together.
  const UIRemoveArea &area = editor->pickerRemoveArea;
  if (picker < PARAMETER_COUNT && area.x <= info->x && (int64_t)info->x - area.x < area.width && area.y <= info->y &&
      (int64_t)info->y - area.y < 20) {
    EditorParameterSet(ui, picker, 0.0f);
  }
  // A press that hits neither a destination nor the remove area closes the picker and keeps the
  // old assignment.
  editor->pickerParameter = -1;
}

void BackgroundPress(MyPlugin *ui, UIPointerInfo *info) {
  if (ui->editor.pickerParameter >= 0) {
    PickerPress(ui, nullptr, info);
  } else if (ui->midiLearnAction.load() != MIDI_LEARN_NONE) {
    // The busy overlay uses the same blank popup, but no action is armed then, so a press on it
    // cannot close it.
    ui->midiLearnAction.store(MIDI_LEARN_NONE);
    EditorShowPopup(&ui->editor, EDITOR_POPUP_NONE);
  }
}

void BackgroundRightRelease(MyPlugin *ui, const UIPointerInfo *info) {
  EditorState *editor = &ui->editor;
  if (editor->popupId != EDITOR_POPUP_NONE) return;
  for (PreviewConfiguration &area : editor->previews) {
    // An area whose page is 255 belongs to all pages; others react only while their own page is
    // shown.
    if (area.page != editor->currentPage && area.page != 255) continue;
    if (area.x <= info->x && (int64_t)info->x - area.x < area.width && area.y <= info->y &&
        (int64_t)info->y - area.y < area.height) {
      // The menu keeps the address of this area and VisualiserMenuItems writes the chosen mode
      // through it, so the loop must bind by reference. A copy would lose the choice.
      EditorMenuShow(ui, nullptr, VisualiserMenuItems, VisualiserMenuCallback, &area);
      return;
    }
  }
  EditorMenuShow(ui, nullptr, BackgroundMenuItems, BackgroundMenuCallback, (void *)kPageNames);
}

}  // namespace

// Converts the caller's record in place, so a record must not be sent through here twice. At a
// scale of 150, pixel 300 becomes 200 units.
int32_t EditorHandleInput(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t message,
                          UIPointerInfo *info) {
  EditorUpdateScale(editor);
  info->x = UIUnitsFromPixels(info->x);
  info->y = UIUnitsFromPixels(info->y);
  // While an element holds the pointer, nothing else may react. Only the cursor query goes
  // through, and only to a pressed element; drags and releases reach the holder by SendAt instead.
  if (editor->dragged || editor->pressed) {
    if (message == UI_MSG_POINTER_QUERY && editor->pressed) UIElementSend(synth, editor, ui, editor->pressed, message, info);
    return info->result;
  }
  UIElement *element = UIElementFindAtRoot(info->x, info->y, editor, synth);
  if (!element) {
    if (message == UI_MSG_LEFT_DOWN) BackgroundPress(ui, info);
    else if (message == UI_MSG_RIGHT_UP) BackgroundRightRelease(ui, info);
    return 0;
  }
  // A handler may remove its own element, for example by closing the popup it sits in. The extra
  // reference keeps the element valid until the release below.
  element->referenceCount++;
  if (message == UI_MSG_LEFT_DOWN && editor->pickerParameter >= 0) {
    PickerPress(ui, element, info);
  } else if (message == UI_MSG_RIGHT_UP && element->parameter >= 0 && !(element->flags & UI_ELEMENT_OWN_RIGHT_CLICK)) {
    // The context menu replaces the right release for elements with a parameter. The right press
    // before it is still sent to the element.
    EditorShowContextMenu(ui, element->parameter);
  } else {
    UIElementSend(synth, editor, ui, element, message, info);
  }
  int32_t result = info->result;
  UIElementRelease(element);
  return result;
}

PlatformWindow **EditorPlatformData(MyPlugin *ui) { return &ui->window; }

// Only the pointer is stored, so the platform must keep the buffer alive until it sets another
// one. A new buffer holds no picture yet, hence the repaint.
void EditorSetCanvas(MyPlugin *ui, uint32_t *pixels, uint32_t width, uint32_t height) {
  ui->editor.canvas = Bitmap{pixels, width, height};
  ui->editor.dirty = 1;
}

void EditorMarkDirty(MyPlugin *ui) { ui->editor.dirty = 1; }

void EditorMouseMoved(MyPlugin *ui, int32_t x, int32_t y, int32_t dx, int32_t dy, bool control, bool shift) {
  EditorState *editor = &ui->editor;
  EditorUpdateScale(editor);
  ui->lastPointerX = x;
  ui->lastPointerY = y;
  if (editor->pressed) {
    SendAt(ui, editor->pressed, UI_MSG_DRAG, x, y, shift, false);
  } else if (editor->dragged) {
    // The pointer is locked: it stays at the press position while the origin moves against it.
    ui->lastPointerX = editor->pressX;
    ui->lastPointerY = editor->pressY;
    // With the press point fixed, the distance dragged is the press point minus the origin. After
    // a press at 100 and moves of 3 and 4, the origin is 93 and the distance 7, with no limit at
    // the screen's edge.
    editor->dragOriginX -= dx;
    editor->dragOriginY -= dy;
    SendAt(ui, editor->dragged, UI_MSG_DRAG, editor->pressX, editor->pressY, shift, control);
  } else {
    UIElementHover(ui, x, y, editor, &ui->synth);
  }
  FinishPointerEvent(ui);
}

bool EditorMouseButton(MyPlugin *ui, int32_t x, int32_t y, int32_t button, bool pressed, bool shift, bool option) {
  EditorState *editor = &ui->editor;
  EditorUpdateScale(editor);
  ui->lastPointerX = x;
  ui->lastPointerY = y;
  bool handled = false;
  // A reset consumes the press: no left press follows and the press point stays unchanged.
  if (pressed && (button == EDITOR_BUTTON_MIDDLE || (button == EDITOR_BUTTON_LEFT && option))) {
    Route(ui, UI_MSG_RESET, x, y, shift);
    handled = true;
  } else if (pressed && button == EDITOR_BUTTON_LEFT_DOUBLE) {
    // A handler that leaves the result at 0 declines the double click, which then counts as an
    // ordinary left press below.
    handled = Route(ui, UI_MSG_DOUBLE_CLICK, x, y, shift) != 0;
  }
  if (!handled && pressed && (button == EDITOR_BUTTON_LEFT || button == EDITOR_BUTTON_LEFT_DOUBLE)) {
    // Set before the message goes out, so that a handler starting a drag finds its press point and
    // origin ready.
    editor->pressX = editor->dragOriginX = x;
    editor->pressY = editor->dragOriginY = y;
    Route(ui, UI_MSG_LEFT_DOWN, x, y, shift);
  } else if (!handled && !pressed && (button == EDITOR_BUTTON_LEFT || button == EDITOR_BUTTON_RIGHT) &&
             editor->pressed) {
    UIElement *captured = editor->dragged ? editor->dragged : editor->pressed;
    // Both are cleared before the release is sent, so the handler sees no capture and the closing
    // cursor query goes to whatever is now under the pointer.
    editor->dragged = editor->pressed = nullptr;
    SendAt(ui, captured, UI_MSG_RELEASE, x, y, shift, false);
  } else if (!handled && !pressed && button == EDITOR_BUTTON_LEFT && editor->dragged) {
    UIElement *captured = editor->dragged;
    editor->dragged = editor->pressed = nullptr;
    SendAt(ui, captured, UI_MSG_RELEASE, x, y, false, false);
    // Puts the pointer back where the drag began: pressed at 200 and reported at 230, it moves by
    // -30.
    PlatformMoveMouseRelative(ui, editor->pressX - ui->lastPointerX, editor->pressY - ui->lastPointerY);
  } else if (!handled && !editor->dragged && !editor->pressed && button == EDITOR_BUTTON_RIGHT) {
    Route(ui, pressed ? UI_MSG_RIGHT_DOWN : UI_MSG_RIGHT_UP, x, y, shift);
  }
  FinishPointerEvent(ui);
  // Read after the handlers have run, so a drag begun by this very press already counts.
  return editor->dragged != nullptr;
}

void EditorMouseWheel(MyPlugin *ui, int32_t delta) {
  EditorState *editor = &ui->editor;
  // A wheel event carries no position and goes to the last known one, but a held element must not
  // lose its value to a neighbour, so it is dropped during a capture.
  if (editor->pressed || editor->dragged) return;
  UIPointerInfo info = PointAt(ui->lastPointerX, ui->lastPointerY);
  info.wheel = delta * 72;
  EditorHandleInput(&ui->synth, editor, ui, UI_MSG_WHEEL, &info);
  editor->dirty = 1;
}

bool EditorDragOver(MyPlugin *ui, int32_t x, int32_t y) {
  if (x == -1 && (y == -1 || y == -2)) {
    // Entering sets the flag and leaving clears it; EditorPaint shows the drop hints while it is
    // set.
    ui->editor.fileDragActive = y == -1;
    ui->editor.dirty = 1;
    return true;
  }
  return Route(ui, UI_MSG_DROP_QUERY, x, y, false) != 0;
}

void EditorFileDrop(MyPlugin *ui, int32_t x, int32_t y, const char *paths) {
  UIPointerInfo info = PointAt(x, y);
  // The list is only borrowed for this call; a handler that needs the paths later must copy them.
  info.paths = paths;
  EditorHandleInput(&ui->synth, &ui->editor, ui, UI_MSG_DROP, &info);
  // The drop ends the drag over the window.
  ui->editor.fileDragActive = 0;
  ui->editor.dirty = 1;
}

void EditorGetElementRect(MyPlugin *ui, UIElement *element, int32_t *x, int32_t *y, int32_t *width,
                          int32_t *height) {
  EditorUpdateScale(&ui->editor);
  int32_t rect[4] = {ui->lastPointerX, ui->lastPointerY, 0, 0};
  if (element) {
    int32_t units[4] = {element->x, element->y, element->width, element->height};
    // The reverse of the pixel to unit conversion, rounded towards zero: 33 units at a scale of
    // 150 give 49 pixels. The product is 64 bits wide so that it cannot overflow.
    for (int i = 0; i < 4; i++) rect[i] = (int32_t)((int64_t)units[i] * uiState.scale / 100);
  }
  if (x) *x = rect[0];
  if (y) *y = rect[1];
  if (width) *width = rect[2];
  if (height) *height = rect[3];
}

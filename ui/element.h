// The element tree: every rectangle of the editor that can be seen or touched, with its message
// handler, in lists owned by their parent element. Three roots (tutorial overlay, popup, main page)
// sit in the editor's root list, in that order, so an overlay wins hit tests over what lies below.
//
// Elements are made from UI definition lines (UILayoutAddElement) or by code (PopupAddTextButton,
// PopupAddTextLabel), driven by the numbered messages below and destroyed list by list. A record is
// reference counted: every message sent through the capture, focus or hit path holds a reference,
// so a handler that destroys its own element returns normally and the record is freed afterwards.
//
// Positions are design units (100 %); pixel points from the platform are converted with the UI
// scale (pixel * 100 / S). UI thread only.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"

struct SynthInstance;
struct EditorState;
struct MyPlugin;
struct UIElement;
struct UIElementList;
struct UITokenList;

typedef void (*UIMessageHandler)(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element,
                                 int32_t message, void *data);

// The scroll bar's question to its owner: the visible and total row counts and the scroll position.
struct UIScrollState {
  int32_t visible;
  int32_t total;
  int32_t *position;
};
typedef void (*UIScrollCallback)(UIElement *element, MyPlugin *ui, int32_t query, UIScrollState *out,
                                 int32_t message, void *data);

enum UIElementFlag : uint16_t {
  UI_ELEMENT_USED_INDICATOR = 0x0001,
  UI_ELEMENT_RADIO = 0x0002,
  UI_ELEMENT_INVERTED_DIAL = 0x0004,
  UI_ELEMENT_NO_HIT = 0x0008,  // never hit, and neither are its children; skipped by focus traversal
  UI_ELEMENT_ALLOW_IN_MOD_ASSIGN = 0x0010,
  UI_ELEMENT_OWN_RIGHT_CLICK = 0x0020,
  UI_ELEMENT_BIPOLAR = 0x0040,
  UI_ELEMENT_LABEL_ALT_POS = 0x0080,
  UI_ELEMENT_DESTROYED = 0x0100,
  UI_ELEMENT_PRESSED = 0x0200,
};

enum UIMessage : int32_t {
  UI_MSG_PAINT = 0,
  UI_MSG_POINTER_QUERY = 1,
  UI_MSG_DROP_QUERY = 3,
  UI_MSG_PRESSED_OVERLAY = 4,
  UI_MSG_DESTROY = 5,
  UI_MSG_LEFT_DOWN = 6,
  UI_MSG_RIGHT_DOWN = 7,
  UI_MSG_RIGHT_UP = 8,
  UI_MSG_RESET = 9,
  UI_MSG_DOUBLE_CLICK = 10,
  UI_MSG_WHEEL = 11,
  UI_MSG_DRAG = 12,
  UI_MSG_DRAG_REBASE = 13,
  UI_MSG_RELEASE = 14,
  UI_MSG_DROP = 15,
  UI_MSG_HOVER = 16,
  UI_MSG_FOCUS_NEXT = 17,
  UI_MSG_FOCUS_PREVIOUS = 18,
  UI_MSG_FOCUS_NEXT_GROUP = 19,
  UI_MSG_FOCUS_PREVIOUS_GROUP = 20,
  UI_MSG_KEY_DOWN = 21,
  UI_MSG_KEY_UP = 22,
  UI_MSG_STEP_UP = 23,
  UI_MSG_STEP_DOWN = 24,
  UI_MSG_ESCAPE = 25,
  UI_MSG_ROLE = 26,
  UI_MSG_TOOLTIP = 27,
  UI_MSG_CHECKED = 28,
  UI_MSG_ACTIVATE = 29,
  UI_MSG_CUSTOM_PAINT = 30,
  UI_MSG_PRESSED_RECTANGLE = 31,
};

enum UIElementRole : int32_t {
  UI_ROLE_STATIC = 1,
  UI_ROLE_DIAL = 4,
  UI_ROLE_RADIO = 5,
  UI_ROLE_CHOOSER = 6,
  UI_ROLE_TOGGLE = 7,
  UI_ROLE_BUTTON = 8,
  UI_ROLE_LINK = 9,
  UI_ROLE_GROUP = 10,
};

// The data of pointer messages; zeroed before each use.
struct UIPointerInfo {
  int32_t x, y;  // design units
  uint8_t shift;
  uint8_t control;
  int32_t wheel;            // wheel delta x 72
  const char *paths;        // dropped files: strings one after another, ended by an empty one
  int32_t result;           // written by the handler
};

// Message 31: the overlay drawn over a pressed element, in units relative to it.
struct UIPressedRectangle {
  int32_t dx, dy, width, height;
  uint32_t colour;
  int32_t cornerRadius;
};

// Message 27: the tooltip query; the handler writes its text into the buffer (at most size bytes with
// the terminator).
struct UITooltipQuery {
  char *buffer;
  uint64_t size;
};

struct UIStringStorage {
  char **items;
  uint64_t count;
  uint64_t capacity;
};

struct UIElementList {
  UIElement **items;
  uint64_t count;
  uint64_t capacity;
  UIStringStorage strings;  // labels and hints of the list's elements
  UIElement *owner;         // null for a root list
};

struct UIElement {
  UIElementList *parent;
  UIElementList *children;  // made on first use
  UIMessageHandler handler;
  void *data;                 // owned by the handler, freed on message 5
  const char *labelOverride;  // in the parent list's string storage
  uint64_t identifier;
  int32_t x, y, width, height;
  float value;
  uint32_t tabMask;  // 0: shown under any tab selection
  float matchValue;
  int32_t referenceCount;
  uint16_t flags;
  int16_t parameter;       // -1 none
  int16_t matchParameter;  // 0 none
  int16_t cluster;
  uint8_t page;  // 255: every page
  uint8_t disabled;
  UIScrollCallback scrollCallback;
};

// Building.
void UILayoutAddElement(EditorState *editor, const char *section, const char *kind, uint64_t kindLength,
                        UITokenList *pairs);
// Parses the whole definition text for one section into `target` (the text comes from the editor
// state's definition, see editor_state.h).
void UILayoutParseSection(EditorState *editor, const char *section, UIElementList *target);
void UIRebuildPage(EditorState *editor);
// A zeroed element with the defaults of a fresh element (page 255, parameter -1, count 1, a new id).
UIElement UIElementMakeDefault();
// Copies `element` into a new record appended to `list`; null when it cannot be made.
UIElement *UIElementListAppend(UIElementList *list, const UIElement *element);
// A copy of the text in the list's string storage; null when it cannot be made.
const char *UIElementListStoreString(UIElementList *list, const char *text, uint64_t length);
// The same for a list's string storage; the copy may hold any bytes (a record of element data).
const char *UIStringStorageStore(UIStringStorage *strings, const char *text, uint64_t length);
UIElementList *UIElementChildList(UIElement *element);

// Queries.
bool UIElementIsVisible(SynthInstance *synth, EditorState *editor, UIElement *element);
UIElement *UIElementFindAt(UIElementList *list, int32_t x, int32_t y, EditorState *editor, SynthInstance *synth);
UIElement *UIElementFindAtRoot(int32_t x, int32_t y, EditorState *editor, SynthInstance *synth);
UIElement *UIGetHoveredElement(EditorState *editor);
bool UIIsElementHovered(EditorState *editor, UIElement *element);
// A pixel coordinate in design units at the current scale.
int32_t UIUnitsFromPixels(int32_t pixels);

// Delivery. Each holds a reference on the element for the length of the call.
void UIElementSend(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                   void *data);
void UIElementHover(MyPlugin *ui, int32_t px, int32_t py, EditorState *editor, SynthInstance *synth);
void UIElementSendDrag(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t px, int32_t py, bool shift);
void UIElementSendDragModifiers(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t px, int32_t py,
                                bool shift, bool control);
void UIElementSendDragRebase(SynthInstance *synth, EditorState *editor, MyPlugin *ui, uint8_t axis);
void UIElementSendRelease(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t px, int32_t py);
void UIHandleKeyCommand(MyPlugin *ui, int32_t command);
void UIFocusSetElement(EditorState *editor, UIElement *element);
// start value + sensitivity * (coordinate - drag origin * 100 / S) / 100.
float UIDragValue(int32_t coordinate, int32_t dragOrigin, float startValue, float sensitivity);

// Painting passes.
void UIDrawElements(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElementList *list,
                    bool polyphonyOnly);
void UIDrawClickTargets(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElementList *list);
void UIDrawDropTargetHints(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElementList *list);

// Moving and destroying.
void UIElementOffset(UIElement *element, int32_t dx, int32_t dy);
void UIElementDestroyChildren(UIElementList *list, EditorState *editor);
// Drops one reference; frees the record (and its child list) at 0.
void UIElementRelease(UIElement *element);

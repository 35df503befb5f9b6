// Keyboard focus: Tab and F6 traversal in document order, and the keys sent to the focused element
// (ui/element.h).
#include "ui/editor_state.h"
#include "ui/element.h"
#include "ui/element_handlers.h"
#include "ui/ui_state.h"

namespace {

bool Enterable(SynthInstance *synth, EditorState *editor, UIElement *element) {
  return !(element->flags & UI_ELEMENT_NO_HIT) && UIElementIsVisible(synth, editor, element);
}

UIElement *FirstOf(UIElementList *list, bool forward) {
  if (!list || !list->count) return nullptr;
  return list->items[forward ? 0 : list->count - 1];
}

// Where a walk stands: the index of the current element in its list, and those of its ancestors that
// the walk entered, so that no step searches a list (a walk through a wide list would be quadratic).
// Ancestors beyond the stack's size, or above where the walk began, are searched for once when the walk
// climbs to them.
struct WalkPlace {
  uint64_t index;
  bool known;
  uint64_t above[128];
  int aboveCount;
  uint64_t aboveLost;  // ancestors entered but not kept
};

uint64_t IndexIn(const UIElementList *list, const UIElement *element, const WalkPlace *place) {
  if (place->known && place->index < list->count && list->items[place->index] == element) return place->index;
  uint64_t index = 0;
  while (index < list->count && list->items[index] != element) index++;
  return index;
}

// The element after (or before) `element` in the walk, wrapping from the end of the roots to their start.
UIElement *Step(SynthInstance *synth, EditorState *editor, UIElement *element, bool forward, WalkPlace *place) {
  if (Enterable(synth, editor, element)) {
    if (UIElement *child = FirstOf(element->children, forward)) {
      uint64_t index = element->parent ? IndexIn(element->parent, element, place) : 0;
      if (place->aboveCount < 128) place->above[place->aboveCount++] = index;
      else place->aboveLost++;
      place->index = forward ? 0 : element->children->count - 1;
      place->known = true;
      return child;
    }
  }
  for (UIElement *at = element; at;) {
    UIElementList *list = at->parent;
    if (!list) break;
    uint64_t index = IndexIn(list, at, place);
    if (index == list->count) break;
    if (forward && index + 1 < list->count) {
      place->index = index + 1;
      place->known = true;
      return list->items[index + 1];
    }
    if (!forward && index > 0) {
      place->index = index - 1;
      place->known = true;
      return list->items[index - 1];
    }
    if (!list->owner) break;
    at = list->owner;
    // The owner's place, when the walk entered it and kept it.
    place->known = place->aboveLost == 0 && place->aboveCount > 0;
    if (place->aboveLost) place->aboveLost--;
    else if (place->aboveCount) place->index = place->above[--place->aboveCount];
  }
  place->aboveCount = 0;
  place->aboveLost = 0;
  place->index = forward || !editor->rootList.count ? 0 : editor->rootList.count - 1;
  place->known = true;
  return FirstOf(&editor->rootList, forward);
}

uint64_t CountElements(UIElementList *list) {
  if (!list) return 0;
  uint64_t count = list->count;
  for (uint64_t i = 0; i < list->count; i++) count += CountElements(list->items[i]->children);
  return count;
}

// Whether the walk can reach the element again: no ancestor hides it or keeps the pointer out.
bool Reachable(SynthInstance *synth, EditorState *editor, UIElement *element) {
  for (UIElementList *list = element->parent; list && list->owner; list = list->owner->parent) {
    if (!Enterable(synth, editor, list->owner)) return false;
  }
  return element->parent != nullptr;
}

bool StopsTraversal(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, bool groups) {
  if (groups) return element->handler && element->handler == UIBindingKindHandler("hc_group");
  int32_t role = 0;
  UIElementSend(synth, editor, ui, element, UI_MSG_ROLE, &role);
  return role >= UI_ROLE_DIAL && role <= UI_ROLE_LINK;
}

void MoveFocus(MyPlugin *ui, bool forward, bool groups) {
  EditorState *editor = uiState.binding.editorOf(ui);
  SynthInstance *synth = editor->synth;
  UIElement *start = editor->focused;
  // A focus inside a hidden subtree would never be met again: the walk then starts as with no focus.
  if (start && !Reachable(synth, editor, start)) start = nullptr;
  bool hadFocus = start != nullptr;
  if (!start) start = FirstOf(&editor->rootList, true);
  if (!start) return;
  // Every element is met at most once per round, so the walk ends even if the tree changes under it.
  uint64_t limit = CountElements(&editor->rootList) + 1;
  UIElement *at = start;
  WalkPlace place = {};
  for (uint64_t steps = 0; steps < limit; steps++) {
    at = Step(synth, editor, at, forward, &place);
    if (!at || at == start) break;
    if (!Enterable(synth, editor, at)) continue;
    if (StopsTraversal(synth, editor, ui, at, groups)) {
      UIFocusSetElement(editor, at);
      return;
    }
  }
  // Back at the start: a focus that could not be reached is dropped rather than kept out of sight.
  UIFocusSetElement(editor, hadFocus ? start : nullptr);
}

}  // namespace

void UIFocusSetElement(EditorState *editor, UIElement *element) {
  if (editor->focused == element) return;
  if (editor->focused) editor->focused->flags &= ~UI_ELEMENT_PRESSED;
  editor->keyStepped = nullptr;
  editor->focused = element;
}

void UIHandleKeyCommand(MyPlugin *ui, int32_t command) {
  if (!ui || !uiState.binding.editorOf) return;
  EditorState *editor = uiState.binding.editorOf(ui);
  switch (command) {
    case UI_MSG_FOCUS_NEXT: MoveFocus(ui, true, false); break;
    case UI_MSG_FOCUS_PREVIOUS: MoveFocus(ui, false, false); break;
    case UI_MSG_FOCUS_NEXT_GROUP: MoveFocus(ui, true, true); break;
    case UI_MSG_FOCUS_PREVIOUS_GROUP: MoveFocus(ui, false, true); break;
    case UI_MSG_KEY_DOWN:
    case UI_MSG_KEY_UP:
    case UI_MSG_STEP_UP:
    case UI_MSG_STEP_DOWN:
      if (editor->focused) UIElementSend(editor->synth, editor, ui, editor->focused, command, nullptr);
      break;
    case UI_MSG_ESCAPE:
      if (uiState.binding.showPopup) uiState.binding.showPopup(editor, 0);
      break;
    default: break;
  }
}

// The element tree's lists, records, visibility, hit testing and message delivery (ui/element.h).
#include "ui/element.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/ui_state.h"

namespace {

// Keeps the editor's elements as a tree of lists that hold pointers to separately allocated
// records, and routes pointer messages to them. UIElementTreeInitialise has to run first: it makes
// the three roots whose child lists take the elements. A pointer position in pixels becomes units,
// a search in list order finds the element, and its handler is called at once. Reference counts
// keep a record alive while its handler runs, even if that handler destroys it. Destruction goes
// children first and clears the editor's pointers before a record is released.
std::atomic<uint64_t> nextIdentifier{1};

// Makes room for `needed` items, doubling from 8 to 16, 32 and so on. On failure the old array and
// capacity stay valid. Items are moved as raw bytes by realloc, so T must be a plain type such as
// a pointer.
template <typename T>
bool GrowItems(T **items, uint64_t *capacity, uint64_t needed) {
  if (needed <= *capacity) return true;
  uint64_t grown = *capacity ? *capacity * 2 : 8;
  if (grown < needed) grown = needed;
  T *moved = static_cast<T *>(realloc(*items, grown * sizeof(T)));
  if (!moved) return false;
  *items = moved;
  *capacity = grown;
  return true;
}

// Clears every reference the editor keeps to an element that is going away.
void ForgetElement(EditorState *editor, UIElement *element) {
  if (!editor) return;
  // A field of EditorState that points at an element needs an entry here, or it would be left
  // pointing at freed memory. Several fields may hold the same element, so the loop does not stop
  // at a match.
  UIElement **references[] = {&editor->hovered, &editor->focused, &editor->savedFocus, &editor->keyStepped,
                              &editor->dragged, &editor->pressed, &editor->pickerElement, &editor->textClip};
  for (UIElement **reference : references) {
    if (*reference == element) *reference = nullptr;
  }
}

// Frees the pointer array and the stored strings, but neither the elements nor the list record
// itself. The list is left empty with its owner kept, so it can be filled again.
void FreeList(UIElementList *list) {
  free(list->items);
  for (uint64_t i = 0; i < list->strings.count; i++) free(list->strings.items[i]);
  free(list->strings.items);
  UIElement *owner = list->owner;
  *list = UIElementList{};
  list->owner = owner;
}

}  // namespace

// The defaults make an element visible: page 255 matches any page, and a zero tab mask and match
// parameter set no condition. The one reference belongs to the list that will hold the element.
UIElement UIElementMakeDefault() {
  UIElement element{};
  element.page = 255;
  element.parameter = -1;
  element.referenceCount = 1;
  element.identifier = nextIdentifier.fetch_add(1);
  return element;
}

// Copies the given record as it is, including its identifier, reference count and children
// pointer. The returned address stays the same when the list grows, because the array holds
// pointers and not records. Null means no memory, with the count unchanged.
UIElement *UIElementListAppend(UIElementList *list, const UIElement *element) {
  if (!GrowItems(&list->items, &list->capacity, list->count + 1)) return nullptr;
  UIElement *record = static_cast<UIElement *>(malloc(sizeof(UIElement)));
  if (!record) return nullptr;
  *record = *element;
  record->parent = list;
  list->items[list->count++] = record;
  return record;
}

const char *UIElementListStoreString(UIElementList *list, const char *text, uint64_t length) {
  return UIStringStorageStore(&list->strings, text, length);
}

// The source may be a slice of a longer text, as the copy gets its own terminator. The copy lives
// until the list that holds it is freed.
const char *UIStringStorageStore(UIStringStorage *strings, const char *text, uint64_t length) {
  if (!GrowItems(&strings->items, &strings->capacity, strings->count + 1)) return nullptr;
  char *copy = static_cast<char *>(malloc(length + 1));
  if (!copy) return nullptr;
  // With length 0 the text may be null, which memcpy does not allow.
  if (length) memcpy(copy, text, length);
  copy[length] = 0;
  strings->items[strings->count++] = copy;
  return copy;
}

// The list is made on first use; zeroed memory is a valid empty list. Null means no memory, and a
// later call tries again.
UIElementList *UIElementChildList(UIElement *element) {
  if (!element->children) {
    element->children = static_cast<UIElementList *>(calloc(1, sizeof(UIElementList)));
    if (element->children) element->children->owner = element;
  }
  return element->children;
}

bool UIElementIsVisible(SynthInstance *, EditorState *editor, UIElement *element) {
  if (element->page != 255 && element->page != editor->currentPage) return false;
  // Parameter 0 cannot serve as a condition, since 0 marks an element without one. An index out of
  // range, or missing live values, also leaves the element visible.
  if (element->matchParameter > 0 && element->matchParameter < uiState.binding.parameterCount && editor->parameters) {
    // An exact comparison: a NaN never matches.
    if (!(editor->parameters[element->matchParameter] == element->matchValue)) return false;
  }
  // Every bit of the mask must be selected: with selection 6, mask 2 passes and mask 3 does not.
  // Mask 0 passes on any selection.
  return (editor->tabSelection & element->tabMask) == element->tabMask;
}

// The first match in list order wins, and children are tried before their parent's own rectangle,
// so a child outside its parent can still be hit. A hidden or no-hit element takes its whole
// subtree out of the search.
UIElement *UIElementFindAt(UIElementList *list, int32_t x, int32_t y, EditorState *editor, SynthInstance *synth) {
  if (!list) return nullptr;
  for (uint64_t i = 0; i < list->count; i++) {
    UIElement *element = list->items[i];
    if (!element || (element->flags & UI_ELEMENT_NO_HIT) || !UIElementIsVisible(synth, editor, element)) continue;
    if (UIElement *child = UIElementFindAt(element->children, x, y, editor, synth)) return child;
    // In 64 bits: definitions may place elements anywhere in the 32-bit range.
    if (element->x <= x && (int64_t)x - element->x < element->width && element->y <= y &&
        (int64_t)y - element->y < element->height) {
      return element;
    }
  }
  return nullptr;
}

// The roots were added as tutorial, popup and main page, so an overlay is found before what lies
// under it.
UIElement *UIElementFindAtRoot(int32_t x, int32_t y, EditorState *editor, SynthInstance *synth) {
  return UIElementFindAt(&editor->rootList, x, y, editor, synth);
}

// While the modulation-destination picker is open nothing counts as hovered, although
// editor->hovered keeps its value.
UIElement *UIGetHoveredElement(EditorState *editor) {
  return editor->pickerParameter >= 0 ? nullptr : editor->hovered;
}

bool UIIsElementHovered(EditorState *editor, UIElement *element) { return UIGetHoveredElement(editor) == element; }

// Truncates as Scale does, so a round trip can lose a unit: at 125, 5 units are pixel 6, and pixel
// 6 is unit 4. A scale that is not positive counts as 100, which avoids dividing by zero.
int32_t UIUnitsFromPixels(int32_t pixels) {
  int32_t scale = uiState.scale > 0 ? uiState.scale : 100;
  return (int32_t)((int64_t)pixels * 100 / scale);
}

void UIElementRelease(UIElement *element) {
  if (!element || --element->referenceCount > 0) return;
  if (element->children) {
    FreeList(element->children);
    free(element->children);
  }
  free(element);
}

void UIElementSend(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                   void *data) {
  if (!element || !element->handler) return;
  // If the handler destroys its own element, the count goes from 2 to 1 and the record stays
  // readable until the release below frees it. A caller must not use the element afterwards unless
  // it holds a reference.
  element->referenceCount++;
  element->handler(synth, editor, ui, element, message, data);
  UIElementRelease(element);
}

void UIElementHover(MyPlugin *ui, int32_t px, int32_t py, EditorState *editor, SynthInstance *synth) {
  int32_t x = UIUnitsFromPixels(px), y = UIUnitsFromPixels(py);
  editor->hovered = UIElementFindAtRoot(x, y, editor, synth);
  if (!editor->hovered) return;
  UIPointerInfo info{};
  info.x = x;
  info.y = y;
  UIElementSend(synth, editor, ui, editor->hovered, UI_MSG_HOVER, &info);
}

void UIElementSendDragModifiers(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t px, int32_t py,
                                bool shift, bool control) {
  // The captured element gets the message wherever the pointer is, so a drag goes on outside its
  // rectangle. A dragged element comes before a pressed one.
  UIElement *captured = editor->dragged ? editor->dragged : editor->pressed;
  if (!captured) return;
  UIPointerInfo info{};
  info.x = UIUnitsFromPixels(px);
  info.y = UIUnitsFromPixels(py);
  info.shift = shift;
  info.control = control;
  UIElementSend(synth, editor, ui, captured, UI_MSG_DRAG, &info);
}

void UIElementSendDrag(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t px, int32_t py, bool shift) {
  UIElementSendDragModifiers(synth, editor, ui, px, py, shift, false);
}

void UIElementSendDragRebase(SynthInstance *synth, EditorState *editor, MyPlugin *ui, uint8_t axis) {
  UIElement *captured = editor->dragged ? editor->dragged : editor->pressed;
  // The data points at a local variable, valid just for this call. With nothing captured,
  // UIElementSend returns without doing anything.
  UIElementSend(synth, editor, ui, captured, UI_MSG_DRAG_REBASE, &axis);
}

void UIElementSendRelease(SynthInstance *synth, EditorState *editor, MyPlugin *ui, int32_t px, int32_t py) {
  UIElement *captured = editor->dragged ? editor->dragged : editor->pressed;
  // Cleared before the message goes out, so the handler already sees the gesture as ended and can
  // set a new one without losing it here.
  editor->dragged = nullptr;
  editor->pressed = nullptr;
  if (!captured) return;
  UIPointerInfo info{};
  info.x = UIUnitsFromPixels(px);
  info.y = UIUnitsFromPixels(py);
  UIElementSend(synth, editor, ui, captured, UI_MSG_RELEASE, &info);
}

// The coordinate is in units but the origin in pixels. At scale 200, origin 100 is unit 50, so
// coordinate 150 with sensitivity 0.5 adds 0.5 to the start value. The result is not limited to a
// range.
float UIDragValue(int32_t coordinate, int32_t dragOrigin, float startValue, float sensitivity) {
  return startValue + sensitivity * (float)(coordinate - UIUnitsFromPixels(dragOrigin)) / 100.0f;
}

// Positions are absolute, not relative to the parent, so the whole subtree has to move along.
void UIElementOffset(UIElement *element, int32_t dx, int32_t dy) {
  element->x += dx;
  element->y += dy;
  if (!element->children) return;
  for (uint64_t i = 0; i < element->children->count; i++) UIElementOffset(element->children->items[i], dx, dy);
}

void UIElementDestroyChildren(UIElementList *list, EditorState *editor) {
  if (!list) return;
  // Children before their parent, as deep as the tree goes, without recursion: `entered` holds the
  // place in each list above the one being emptied.
  struct Place {
    UIElementList *list;
    uint64_t index;
  };
  Place *entered = nullptr;
  uint64_t depth = 0, capacity = 0;
  Place at = {list, 0};
  for (;;) {
    // The count is read again on each pass, so elements that a destroy handler appends to this
    // list are destroyed too.
    if (at.index == at.list->count) {
      FreeList(at.list);
      if (!depth) break;
      at = entered[--depth];
      continue;
    }
    UIElement *element = at.list->items[at.index];
    // An empty slot belongs to an element already destroyed, for instance by a handler that called
    // back into this function.
    if (!element) {
      at.index++;
      continue;
    }
    if (element->children && element->children->count) {
      if (GrowItems(&entered, &capacity, depth + 1)) {
        // The index is saved without moving on. When the child list is done, the same element
        // comes up again with no children left and is destroyed itself.
        entered[depth++] = at;
        at = Place{element->children, 0};
        continue;
      }
      UIElementDestroyChildren(element->children, editor);  // no memory to keep the place
    }
    if (element->children) {
      FreeList(element->children);
      free(element->children);
      element->children = nullptr;
    }
    ForgetElement(editor, element);
    if (element->handler) {
      // The handler may get a null editor, synth and ui. The list still holds its reference here,
      // so the record is valid throughout the call.
      element->handler(editor ? editor->synth : nullptr, editor, editor ? editor->ui : nullptr,
                       element, UI_MSG_DESTROY, nullptr);
    }
    element->flags |= UI_ELEMENT_DESTROYED;
    // The slot is emptied before the release, so a search cannot reach a freed record. If a
    // UIElementSend is under way for this element, the memory stays until that call ends.
    at.list->items[at.index++] = nullptr;
    UIElementRelease(element);
  }
  free(entered);
}

bool UIElementTreeInitialise(EditorState *editor, MyPlugin *ui) {
  editor->ui = ui;
  // Zero would read as an open picker, since UIGetHoveredElement tests for 0 and above.
  editor->pickerParameter = -1;
  editor->resetParameter = -1;
  // An existing tree is not freed here, so it must have been destroyed before this call.
  editor->rootList = UIElementList{};
  UIElementList **lists[] = {&editor->tutorialList, &editor->popupList, &editor->mainList};
  for (UIElementList **list : lists) {
    UIElement root = UIElementMakeDefault();
    UIElement *made = UIElementListAppend(&editor->rootList, &root);
    *list = made ? UIElementChildList(made) : nullptr;
    if (!*list) {
      // Removes the roots made so far and sets the list pointers to null.
      UIElementTreeDestroy(editor);
      return false;
    }
  }
  editor->target = editor->mainList;
  return true;
}

// The list pointers stay set while the destroy handlers run and are cleared afterwards. A second
// call finds an empty root list and does nothing more.
void UIElementTreeDestroy(EditorState *editor) {
  UIElementDestroyChildren(&editor->rootList, editor);
  editor->tutorialList = editor->popupList = editor->mainList = nullptr;
  editor->target = nullptr;
}

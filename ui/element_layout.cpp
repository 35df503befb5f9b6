// Elements from UI definition lines, popup pages rebuilt from their descriptors (ui/element.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/text_escape.h"
#include "ui/editor_state.h"
#include "ui/element.h"
#include "ui/element_handlers.h"
#include "ui/palette.h"
#include "ui/ui_definition.h"
#include "ui/ui_state.h"

namespace {

// Turns UI definition lines into elements and fills popup pages. UILayoutParseSection puts the
// section name, target list and outermost list on the editor, then passes UILayoutAddElement to
// the parser. That callback drops lines of other sections, moves the target at block boundaries,
// stores preview areas, or builds an element on the stack: handler first, then its pairs, then a
// copy appended to the target. UIRebuildPage empties the popup list and refills it from the page's
// section and build function. The section name is null between parses, so the callback then does
// nothing.
struct KindHandler {
  const char *kind;
  UIMessageHandler handler;
};

// The toolkit's own kinds; the editor's come from the binding (ui/binding.h).
const KindHandler kKindHandlers[] = {
    {"null", UIElementStaticMessage},
};

// The kind carries its own length and need not be terminated. Comparing lengths first keeps memcmp
// inside both strings and refuses prefixes: "dia" does not match "dial".
bool KindIs(const char *kind, uint64_t length, const char *name) {
  return strlen(name) == length && memcmp(kind, name, length) == 0;
}

// A key written without a value has an end token in the value's place, so tokens can still be read
// two at a time.
bool IsFlag(const UIToken &value) { return value.type == UI_TOKEN_END; }

// The index of the parameter with exactly this long name, or -1 (reported).
int32_t ParameterFind(const UIToken &name) {
  // With no lookup bound, or no text, the name counts as not found and is reported like an unknown
  // one.
  int32_t found = uiState.binding.parameterFind && name.text ? uiState.binding.parameterFind(name.text, name.length) : -1;
  if (found >= 0) return found;
  TextPrintEscaped(stderr, "Error: param '%.*s' not found.\n", (int)name.length, name.text ? name.text : "");
  return -1;
}

// Copies the bits instead of converting the number: 0x3F800000 gives 1.0.
float FloatFromBits(uint32_t bits) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// Collects the area in a local and stores it only at the end, because the id may come after the
// other keys. A missing or out-of-range id stores nothing; keys left out stay 0, except the page,
// which starts as 255 (every page).
void ReadPreviewConfiguration(EditorState *editor, const UITokenList *pairs) {
  int32_t id = -1;
  PreviewConfiguration area{};
  area.page = 255;
  for (uint64_t i = 0; i + 1 < pairs->count; i += 2) {
    const UIToken &key = pairs->tokens[i];
    const UIToken &value = pairs->tokens[i + 1];
    if (IsFlag(value)) continue;
    int32_t number = UITokenToInteger(&value);
    if (UITokenEquals(&key, "id")) id = number;
    else if (UITokenEquals(&key, "x")) area.x = number;
    else if (UITokenEquals(&key, "y")) area.y = number;
    else if (UITokenEquals(&key, "w")) area.width = number;
    else if (UITokenEquals(&key, "h")) area.height = number;
    else if (UITokenEquals(&key, "page")) area.page = (uint8_t)number;
    else if (UITokenEquals(&key, "color")) {
      // The area points at the palette entry itself, so a later change of that entry shows
      // through. An unknown name leaves null.
      area.colour = nullptr;
      for (uint32_t p = 0; p < PAL_COUNT; p++) {
        if (UITokenEquals(&value, uiPaletteNames[p])) area.colour = &uiState.palette[p];
      }
    }
  }
  if (id >= 0 && id < UI_PREVIEW_COUNT) editor->previews[id] = area;
}

// Pairs apply in order, so a later one wins; "which" and "value" both write the same field. The
// handler must be set beforehand, since the size flags test it. Text is copied into the target
// list's storage, the list the element will be appended to.
void ApplyPair(UIElement *element, UIElementList *target, const UIToken &key, const UIToken &value) {
  if (IsFlag(value)) {
    bool dial = element->handler && element->handler == UIBindingKindHandler("dial");
    if (UITokenEquals(&key, "tiny")) {
      if (dial) element->value = 3.0f;
    } else if (UITokenEquals(&key, "small")) {
      if (dial) element->value = 2.0f;
    } else if (UITokenEquals(&key, "no_hit")) element->flags |= UI_ELEMENT_NO_HIT;
    else if (UITokenEquals(&key, "bipolar")) element->flags |= UI_ELEMENT_BIPOLAR;
    else if (UITokenEquals(&key, "invert_dial")) element->flags |= UI_ELEMENT_INVERTED_DIAL;
    else if (UITokenEquals(&key, "label_alt_pos")) element->flags |= UI_ELEMENT_LABEL_ALT_POS;
    else if (UITokenEquals(&key, "has_used_indicator")) element->flags |= UI_ELEMENT_USED_INDICATOR;
    else if (UITokenEquals(&key, "allow_in_mod_assign")) element->flags |= UI_ELEMENT_ALLOW_IN_MOD_ASSIGN;
    return;
  }
  int32_t number = UITokenToInteger(&value);
  if (UITokenEquals(&key, "x")) element->x = number;
  else if (UITokenEquals(&key, "y")) element->y = number;
  else if (UITokenEquals(&key, "w")) element->width = number;
  else if (UITokenEquals(&key, "h")) element->height = number;
  else if (UITokenEquals(&key, "tab")) element->tabMask = number >= 0 && number < 32 ? 1u << number : 0;
  else if (UITokenEquals(&key, "page")) element->page = (uint8_t)number;
  else if (UITokenEquals(&key, "which")) element->value = (float)number;
  else if (UITokenEquals(&key, "value")) element->value = FloatFromBits(UITokenToHexadecimal(&value));
  else if (UITokenEquals(&key, "match_i")) element->matchValue = (float)number;
  else if (UITokenEquals(&key, "cluster")) element->cluster = (int16_t)number;
  else if (UITokenEquals(&key, "param")) {
    // A failed lookup must not be stored: the element keeps its default of -1, no parameter.
    int32_t found = ParameterFind(value);
    if (found >= 0) element->parameter = (int16_t)found;
  } else if (UITokenEquals(&key, "match_p")) {
    int32_t found = ParameterFind(value);
    if (found >= 0) element->matchParameter = (int16_t)found;
  } else if (UITokenEquals(&key, "hc_label")) {
    element->labelOverride = UIElementListStoreString(target, value.text, value.length);
  } else if (UITokenEquals(&key, "check_hint")) {
    element->data = (void *)UIElementListStoreString(target, value.text, value.length);
  }
}

}  // namespace

void UILayoutAddElement(EditorState *editor, const char *section, const char *kind, uint64_t kindLength,
                        UITokenList *pairs) {
  // This test comes before the block markers, so that another section's markers cannot move the
  // target.
  if (!editor->buildSection || strcmp(section, editor->buildSection) != 0) return;
  UIElementList *target = editor->target;
  if (!target) return;
  // Block boundaries that do not pair (an opening with no element before it, a closing at the
  // outermost list) leave the target where it is.
  if (KindIs(kind, kindLength, "__open")) {
    // The last element of the target becomes the parent. For a, __open, b, __close, c, the element
    // b lands in a's child list and c beside a.
    if (target->count && target->items[target->count - 1]) {
      UIElementList *children = UIElementChildList(target->items[target->count - 1]);
      if (children) editor->target = children;
    }
    return;
  }
  if (KindIs(kind, kindLength, "__close")) {
    // Climbs to the list that holds the owner, but never above the list the parse began with.
    if (target != editor->buildList && target->owner && target->owner->parent) editor->target = target->owner->parent;
    return;
  }
  if (KindIs(kind, kindLength, "preview_configuration")) {
    ReadPreviewConfiguration(editor, pairs);
    return;
  }

  UIElement element = UIElementMakeDefault();
  for (const KindHandler &row : kKindHandlers) {
    if (KindIs(kind, kindLength, row.kind)) element.handler = row.handler;
  }
  const UIBinding &binding = uiState.binding;
  // Searched after the toolkit's table without stopping at a match, so an editor kind of the same
  // name replaces the toolkit's handler.
  for (uint64_t i = 0; i < binding.editorKindCount; i++) {
    if (KindIs(kind, kindLength, binding.editorKinds[i].kind)) element.handler = binding.editorKinds[i].handler;
  }
  // Starting values, set before the pairs so these can override them: a dial begins at 1, "small"
  // makes it 2 and "tiny" 3.
  if (KindIs(kind, kindLength, "dial")) element.value = 1.0f;
  else if (KindIs(kind, kindLength, "slider")) element.value = 4.0f;
  else if (KindIs(kind, kindLength, "radio")) element.flags |= UI_ELEMENT_RADIO;
  if (!element.handler) {
    // The record points at the stack element, so the hook has to fill it in during the call.
    // Reporting success is not enough: without a handler the line is dropped.
    UIElementCreation creation{&element, kind, kindLength, pairs, &target->strings};
    if (!binding.hook || !binding.hook(editor->parameters, editor, editor->ui, EDITOR_HOOK_MAKE_ELEMENT, -1, &creation) ||
        !element.handler) {
      return;
    }
  }
  // Runs after the hook, so pairs override what it set. An unpaired last token is ignored: 5
  // tokens give two pairs.
  for (uint64_t i = 0; i + 1 < pairs->count; i += 2) ApplyPair(&element, target, pairs->tokens[i], pairs->tokens[i + 1]);
  UIElementListAppend(target, &element);
}

// The editor holds the state of one parse at a time, so calls must not nest. Without a definition
// the target list stays as it was.
void UILayoutParseSection(EditorState *editor, const char *section, UIElementList *target) {
  editor->buildSection = section;
  editor->target = target;
  editor->buildList = target;
  if (editor->definition) {
    DefinitionFileParse(editor, editor->definition, editor->definition + editor->definitionLength,
                        UILayoutAddElement);
  }
  editor->buildSection = nullptr;
  editor->target = editor->mainList;
  editor->buildList = nullptr;
}

void UIRebuildPage(EditorState *editor) {
  // The old page goes first, so the list holds only what the new descriptor adds.
  UIElementDestroyChildren(editor->popupList, editor);
  UIElement *mainRoot = editor->mainList ? editor->mainList->owner : nullptr;
  // Cleared even when no popup follows, which makes the main page clickable again after one
  // closes.
  if (mainRoot) mainRoot->flags &= ~UI_ELEMENT_NO_HIT;
  if (const PageDescriptor *page = editor->popup) {
    if (page->section) UILayoutParseSection(editor, page->section, editor->popupList);
    // Runs after the section, so elements it appends to the popup list come behind the defined
    // ones.
    if (page->build) page->build(editor);
    if (mainRoot) mainRoot->flags |= UI_ELEMENT_NO_HIT;
  }
  // Only an open popup puts the main page's focus aside: closing one gives the focus back.
  if (editor->popup && editor->focused) {
    editor->savedFocus = editor->focused;
    // Climbs from the focused element to its root. The focus is cleared only if it lies under the
    // main page; one in another root stays.
    for (UIElement *e = editor->focused; e; e = e->parent ? e->parent->owner : nullptr) {
      if (e == mainRoot) {
        editor->focused = nullptr;
        break;
      }
    }
  }
}

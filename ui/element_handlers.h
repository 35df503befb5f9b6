// Message handlers of element kinds, by the name the UI definition's kinds map to, and the few kinds
// the toolkit draws itself: static areas, code-built text buttons and labels, and scroll bars.
//
// The synthesizer editor's own kinds, its hook and its popups reach the toolkit through its binding
// (ui/binding.h); the commands the toolkit sends the hook are named here.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"
#include "ui/element.h"
#include "ui/menu_item.h"

#define UI_HANDLER(name) \
  void name(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message, void *data)

// The toolkit's own kinds.
UI_HANDLER(UIElementStaticMessage);
UI_HANDLER(WidgetTextButtonMessage);
UI_HANDLER(WidgetTextLabelMessage);
UI_HANDLER(WidgetScrollBarMessage);

// The record of the editor hook's '(' command: the element being made from a definition line.
struct UIElementCreation {
  UIElement *element;
  const char *kind;
  uint64_t kindLength;
  UITokenList *pairs;
  UIStringStorage *strings;  // the target list's string storage
};

// The editor hook's commands: make the element of a kind the toolkit does not know (the record is a
// UIElementCreation; 1 when the kind got its handler, 0 refuses it), paint the main page's pictures
// (the parameter is the partial-paint flag), paint the value tooltip of an element (its parameter, the
// element).
constexpr char EDITOR_HOOK_MAKE_ELEMENT = '(';
constexpr char EDITOR_HOOK_MAIN_PICTURES = '!';
constexpr char EDITOR_HOOK_VALUE_TOOLTIP = '"';

// Text buttons call `function` with a context {ui, element, 0, editor, synth, argument} when activated.
typedef void (*UITextButtonFunction)(MenuContext context);
enum UITextButtonIcon : int32_t { UI_ICON_NONE = 0, UI_ICON_DROP_DOWN = 1, UI_ICON_PENCIL = 2 };

struct UITextButton {
  WideChar *label;
  UITextButtonFunction function;
  void *argument;
  int32_t iconStyle;
};

struct UITextLabel {
  WideChar *text;
  int32_t alignment;
  int32_t style;
};

UIElement *PopupAddTextButton(EditorState *editor, int32_t x, int32_t y, int32_t width, int32_t height,
                              const WideChar *label, UITextButtonFunction function, void *argument,
                              int32_t iconStyle);
UIElement *PopupAddTextLabel(EditorState *editor, int32_t x, int32_t y, int32_t width, int32_t height,
                             const WideChar *text, int32_t alignment, int32_t style);
// Frees the old string and stores a copy of the new text (an empty string for null or empty text).
void WideStringReplace(WideChar **string, const WideChar *text);

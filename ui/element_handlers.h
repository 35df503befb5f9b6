// Message handlers of element kinds, by the name the UI definition's kinds map to, and the few kinds
// the toolkit draws itself: static areas, code-built text buttons and labels, and scroll bars.
//
// The parameter widgets, pickers and buttons of the synthesizer editor are named here so that the
// definition reader can give each kind its handler; until the editor provides them (see
// ui/widget_pending.cpp) each behaves as a static area.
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

// The editor's kinds.
UI_HANDLER(WidgetDialMessage);
UI_HANDLER(WidgetToggleMessage);
UI_HANDLER(WidgetXYPadMessage);
UI_HANDLER(WidgetHighContrastGroupMessage);
UI_HANDLER(WidgetHighContrastLabelMessage);
UI_HANDLER(WidgetHighContrastTitleMessage);
UI_HANDLER(WidgetPolyphonyMessage);
UI_HANDLER(WidgetInfoTextMessage);
UI_HANDLER(WidgetResizePadMessage);
UI_HANDLER(WidgetCopyButtonMessage);
UI_HANDLER(WidgetHelpButtonMessage);
UI_HANDLER(WidgetSettingsButtonMessage);
UI_HANDLER(WidgetBypassFXButtonMessage);
UI_HANDLER(WidgetBypassSequencerButtonMessage);
UI_HANDLER(WidgetPatchMenuButtonMessage);
UI_HANDLER(WidgetPreviousPatchButtonMessage);
UI_HANDLER(WidgetNextPatchButtonMessage);
UI_HANDLER(WidgetPitchBendButtonMessage);
UI_HANDLER(WidgetClosePopupButtonMessage);
UI_HANDLER(WidgetClosePopupButton2Message);
UI_HANDLER(WidgetWebsiteLinkMessage);
UI_HANDLER(WidgetChatLinkMessage);
UI_HANDLER(WidgetModulationDestinationPickerMessage);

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

// The synthesizer editor's hook, one of the commands above.
int32_t EditorHook(float *liveParameters, EditorState *editor, MyPlugin *ui, char command, int32_t parameter,
                   void *record);
// Opens the popup with that id, or closes the open one for id 0.
void EditorShowPopup(EditorState *editor, int32_t popupId);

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

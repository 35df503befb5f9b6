// The editor hook: the synthesizer's own element kinds made from the UI definition, the main page's
// pictures and the value tooltip (editor/editor.h).
#include <cstring>

#include "editor/hook_pictures.h"
#include "editor/pickers.h"
#include "ui/element_handlers.h"

namespace {

struct NamedKind {
  const char *name;
  UIMessageHandler handler;  // null: the sample slot's kinds, not made yet
};

const NamedKind kNamedKinds[] = {
    {"pick_sample", nullptr},
    {"page_switcher", WidgetPageSwitcherMessage},
    {"unison_voices", WidgetUnisonVoicesMessage},
    {"pick_arp_time", WidgetPickArpTimeMessage},
    {"sequence_pitch", WidgetSequencePitchMessage},
    {"sequence_style", WidgetSequenceStyleMessage},
    {"pick_lfo_waveform", WidgetPickLFOWaveMessage},
    {"button_next_sample", nullptr},
    {"oscillator_waveform", WidgetOscWaveformMessage},
    {"pick_reverb_algorithm", WidgetPickReverbMessage},
    {"pick_modulation_source", WidgetPickModSourceMessage},
    {"button_previous_sample", nullptr},
    {"pick_distortion_algorithm", WidgetPickDistortionMessage},
};

int32_t MakeElement(UIElementCreation *creation) {
  if (!creation || !creation->element || !creation->kind) return 0;
  for (const NamedKind &kind : kNamedKinds) {
    if (strlen(kind.name) != creation->kindLength || memcmp(kind.name, creation->kind, creation->kindLength) != 0) continue;
    if (!kind.handler) return 0;
    creation->element->handler = kind.handler;
    return 1;
  }
  return 0;
}

}  // namespace

int32_t EditorHook(float *liveParameters, EditorState *editor, MyPlugin *ui, char command, int32_t parameter,
                   void *record) {
  (void)liveParameters;
  if (command == EDITOR_HOOK_MAKE_ELEMENT) return MakeElement(static_cast<UIElementCreation *>(record));
  if (!editor || !ui) return 0;
  if (command == EDITOR_HOOK_MAIN_PICTURES) EditorPaintMainPictures(editor, ui);
  if (command == EDITOR_HOOK_VALUE_TOOLTIP) {
    EditorPaintValueTooltip(editor, ui, parameter, static_cast<const UIElement *>(record));
  }
  return 0;
}

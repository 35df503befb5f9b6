// The editor hook: the synthesizer's own element kinds made from the UI definition, the main page's
// pictures and the value tooltip (editor/editor.h).
#include <cstring>

#include "editor/hook_pictures.h"
#include "editor/pickers.h"
#include "editor/samples.h"
#include "runtime/wav_decode.h"
#include "ui/editor_state.h"
#include "ui/element_handlers.h"
#include "ui/ui_definition.h"

namespace {

// Connects the general UI code to the synthesizer through one entry point, EditorHook, which acts
// on a command character. To make an element, MakeElement looks up the kind's name in a table and
// stores the handler found there; the sample slot also gets a configuration built from its key and
// value pairs. The two paint commands go on to the picture functions. The result matters only for
// making: 1 means the element was made, and everything else returns 0.
struct NamedKind {
  const char *name;
  UIMessageHandler handler;
};

const NamedKind kNamedKinds[] = {
    {"pick_sample", WidgetSampleSlotMessage},
    {"page_switcher", WidgetPageSwitcherMessage},
    {"unison_voices", WidgetUnisonVoicesMessage},
    {"pick_arp_time", WidgetPickArpTimeMessage},
    {"sequence_pitch", WidgetSequencePitchMessage},
    {"sequence_style", WidgetSequenceStyleMessage},
    {"pick_lfo_waveform", WidgetPickLFOWaveMessage},
    {"button_next_sample", WidgetNextSampleButtonMessage},
    {"oscillator_waveform", WidgetOscWaveformMessage},
    {"pick_reverb_algorithm", WidgetPickReverbMessage},
    {"pick_modulation_source", WidgetPickModSourceMessage},
    {"button_previous_sample", WidgetPreviousSampleButtonMessage},
    {"pick_distortion_algorithm", WidgetPickDistortionMessage},
};

// The sample slot's popup offsets and resource type, kept in the list's string storage.
bool AttachPickerConfiguration(UIElementCreation *creation) {
  // These defaults hold for each key the definition leaves out.
  SamplePickerConfiguration configuration = {0, 0, 0, 0, kSampleResourceSample};
  const UITokenList *pairs = creation->pairs;
  // Walks in pairs; a last key without a value is ignored.
  for (uint64_t i = 0; pairs && i + 1 < pairs->count; i += 2) {
    const UIToken &key = pairs->tokens[i];
    const UIToken &value = pairs->tokens[i + 1];
    if (value.type == UI_TOKEN_END) continue;
    if (UITokenEquals(&key, "popup_x")) configuration.popupX = UITokenToInteger(&value);
    else if (UITokenEquals(&key, "popup_y")) configuration.popupY = UITokenToInteger(&value);
    else if (UITokenEquals(&key, "resource_type")) configuration.resourceType = UITokenToInteger(&value);
  }
  if (!creation->strings) return false;
  // The record is a local, so the element must point at the stored bytes instead. The size is
  // passed along because the record contains zero bytes.
  const char *stored = UIStringStorageStore(creation->strings, (const char *)&configuration, sizeof configuration);
  creation->element->data = (void *)stored;
  return stored != nullptr;
}

int32_t MakeElement(UIElementCreation *creation) {
  if (!creation || !creation->element || !creation->kind) return 0;
  for (const NamedKind &kind : kNamedKinds) {
    // The kind comes with a length and need not be terminated, so the lengths are compared before
    // the bytes.
    if (strlen(kind.name) != creation->kindLength || memcmp(kind.name, creation->kind, creation->kindLength) != 0) continue;
    if (!kind.handler) return 0;
    // Runs before the handler is stored, so a failure leaves the element's handler untouched.
    if (kind.handler == WidgetSampleSlotMessage && !AttachPickerConfiguration(creation)) return 0;
    creation->element->handler = kind.handler;
    return 1;
  }
  return 0;
}

}  // namespace

int32_t EditorHook(float *liveParameters, EditorState *editor, MyPlugin *ui, char command, int32_t parameter,
                   void *record) {
  (void)liveParameters;
  // Handled before the null test, as making an element needs neither editor nor ui. The command
  // also decides what record points to: a creation here, an element for the tooltip.
  if (command == EDITOR_HOOK_MAKE_ELEMENT) return MakeElement(static_cast<UIElementCreation *>(record));
  if (!editor || !ui) return 0;
  if (command == EDITOR_HOOK_MAIN_PICTURES) EditorPaintMainPictures(editor, ui);
  if (command == EDITOR_HOOK_VALUE_TOOLTIP) {
    EditorPaintValueTooltip(editor, ui, parameter, static_cast<const UIElement *>(record));
  }
  return 0;
}

// The one write path of a parameter from the editor, the reset toggle and the rules of which kind
// and which enabling a parameter has now (editor/widgets.h).
#include <cmath>

#include "editor/frame.h"
#include "editor/widgets.h"
#include "engine/parameters.h"

// Writes parameter values from the editor and works out what kind, enabling and step a parameter
// has at the moment. Writes end in ParameterSet, which clamps to 0..1 and updates the patch and
// the live values under one lock, so code that takes the lock sees them agree. The other functions
// read the live values, because a switch or the arpeggiator mode can change how another parameter
// behaves.
void ParameterSet(MyPlugin *ui, int32_t parameter, float value) {
  if (!ui || parameter < 0 || parameter >= PARAMETER_COUNT) return;
  value = FiniteOrZero(value);
  value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
  pthread_mutex_lock(&parameterMutex);
  ui->patch.values[parameter] = value;
  ui->synth.liveParameters[parameter] = value;
  pthread_mutex_unlock(&parameterMutex);
  ui->editor.dirty = 1;
}

void EditorParameterSet(MyPlugin *ui, int32_t parameter, float value) { ParameterSet(ui, parameter, value); }

void ParameterResetToggle(MyPlugin *ui, EditorState *editor, UIElement *element) {
  int32_t parameter = element->parameter;
  if (!ui || parameter < 0 || parameter >= PARAMETER_COUNT || element->disabled) return;
  float live = ui->synth.liveParameters[parameter];
  float fallback = parameterTable[parameter].defaultValue;
  // With a default of 0.5 and a live value of 0.7, the first call remembers 0.7 and sets 0.5, and
  // the second brings 0.7 back. One parameter is remembered at a time, so resetting another
  // replaces it.
  if (editor->resetParameter != parameter || live != fallback) {
    editor->resetParameter = parameter;
    editor->resetValue = live;
    ParameterSet(ui, parameter, fallback);
  } else {
    editor->resetParameter = -1;
    ParameterSet(ui, parameter, editor->resetValue);
  }
}

int32_t ParameterGetActiveKind(const float *liveParameters, int32_t parameter) {
  if (parameter < 0 || parameter >= PARAMETER_COUNT) return 0;
  const ParameterDescriptor &row = parameterTable[parameter];
  // The alternate kind applies while the switch parameter is above one half. A negative switch or
  // alternate kind means the row has none, and must be ruled out before the switch is used as an
  // index.
  if (row.switchParameter >= 0 && row.alternateKind >= 0 && liveParameters[row.switchParameter] > 0.5f) {
    return row.alternateKind;
  }
  return row.kind;
}

bool ArpeggiatorDisables(const float *liveParameters, int32_t parameter) {
  bool sequence = liveParameters[P_ArpMode] == 1.0f;
  // The gate needs retrigger switched on and the mode not at 1.0, the setting in which the steps
  // are enabled instead.
  if (parameter == P_ArpGate) return liveParameters[P_ArpRtrgE] <= 0.5f || sequence;
  if (parameter == P_ArpRange || parameter == P_ArpRtrgE) return sequence;
  return false;
}

bool ArpeggiatorStepsDisabled(const float *liveParameters) { return liveParameters[P_ArpMode] != 1.0f; }

float ParameterSnapToSteps(const float *liveParameters, int32_t parameter, float value) {
  int32_t steps = parameterSteps[parameter];
  if (ParameterGetActiveKind(liveParameters, parameter) == DISPLAY_KIND_TEMPO_SYNC) steps = TEMPO_SYNC_NAME_COUNT;
  // One step or none never divides.
  if (steps <= 1) return value;
  // The factor 0.9999 keeps a value of 1 in the last step. With 5 steps, 1.0 gives floor(4.9995) =
  // 4 and 4 / 4 = 1, where a plain product would give 5 / 4.
  return floorf(value * (float)steps * 0.9999f) / (float)(steps - 1);
}

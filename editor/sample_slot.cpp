// The sample slot element, the previous and next sample buttons and the slot's "Copy"/"Paste" menu
// (editor/samples.h).
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/pickers.h"
#include "editor/samples.h"
#include "engine/status.h"
#include "runtime/natural_order.h"
#include "runtime/sample_database.h"
#include "runtime/wav_decode.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/text.h"

namespace {

// These two constants are in ABGR order and go through UIColourFromABGR before drawing, while
// palette colours are used as they are.
constexpr uint32_t kSlotFrameGreen = 0xFF00FF00;
constexpr uint32_t kWhite = 0xFFFFFFFF;

const char *const kSlotEmpty = "Select...";
// PaintSlot picks its error colour by comparing the state text with this constant, so the wording
// can change here without breaking that choice.
const char *const kSlotMissing = "Missing sample!";

// One identifier for every instance of the program.
uint64_t sampleClipboard;

// A copy of the first dropped path as wide text; null when none was dropped.
WideChar *FirstDroppedPath(const void *data) {
  const UIPointerInfo *info = static_cast<const UIPointerInfo *>(data);
  if (!info || !info->paths || !info->paths[0]) return nullptr;
  return WideStringFromBytes(info->paths, -1);
}

void PaintGreenFrame(EditorState *editor, const UIElement *element) {
  if (!uiState.highContrast) return;
  UIDrawBorderScaled(&editor->canvas, element->x, element->y, element->width, element->height,
                     UIColourFromABGR(kSlotFrameGreen), 1);
}

void PaintSlot(MyPlugin *ui, EditorState *editor, UIElement *element) {
  PaintGreenFrame(editor, element);
  int32_t slot = (int32_t)element->value;
  const char *text = SampleSlotStateText(ui, slot);
  // Names longer than 255 bytes are cut, and snprintf always terminates the copy.
  char shown[256];
  snprintf(shown, sizeof shown, "%s", text);
  uint32_t colour;
  // The empty slot is tested first and by identifier, not by text. What remains is either the
  // missing text or a normal state, so "Importing...", "Waiting..." and "Loading..." share the
  // colour of a sample's name.
  if (SampleSlotGet(ui, slot) == 0) colour = uiState.palette[PAL_TXT_MAIN_LABEL_DIM];
  else if (strcmp(text, kSlotMissing) == 0) colour = uiState.palette[PAL_TXT_MAIN_LABEL_ERROR];
  else colour = uiState.highContrast ? UIColourFromABGR(kWhite) : uiState.palette[PAL_TXT_MAIN_LABEL];
  // The order of the fields is left, right, top, bottom.
  UIRectangle clip = {element->x, element->x + element->width, element->y, element->y + element->height};
  UIDrawString(&editor->canvas, shown, element->x, element->y, element->width, element->height, colour,
               UI_ALIGN_CENTRE, 0, &clip);
}

// The sorted array holds pointers to names, so the comparison receives pointers to those pointers
// and has to dereference once.
int CompareNames(const void *a, const void *b) {
  return StringCompareNatural(*(const char *const *)a, *(const char *const *)b);
}

// The previous and next buttons: the slot is the element's value.
void StepButton(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                void *data, bool previous) {
  switch (message) {
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_ACTIVATE:
      SampleStepInCategory(ui, (int32_t)element->value, previous);
      break;
    case UI_MSG_CUSTOM_PAINT:
      PaintGreenFrame(editor, element);
      // Without high contrast nothing is drawn here; the label and the green frame belong to that
      // mode alone.
      if (uiState.highContrast) {
        UIDrawString(&editor->canvas, element->labelOverride, element->x, element->y, element->width, element->height,
                     UIColourFromABGR(kWhite), UI_ALIGN_CENTRE, 0, nullptr);
      }
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

}  // namespace

uint64_t SampleSlotGet(MyPlugin *ui, int32_t slot) {
  if (!ui || slot != 0) return 0;
  SynthInstance *synth = &ui->synth;
  // The lock covers both the test of the pointer and the read through it, so the pair is seen as
  // one state. A null instance, a slot other than 0 and a patch without a reference all give 0.
  pthread_mutex_lock(&synth->instanceMutex);
  uint64_t identifier = synth->sampleReference ? *synth->sampleReference : 0;
  pthread_mutex_unlock(&synth->instanceMutex);
  return identifier;
}

void SampleSlotSet(MyPlugin *ui, int32_t slot, uint64_t identifier) {
  if (!ui || slot != 0) return;
  SynthInstance *synth = &ui->synth;
  // A patch without a sample has no reference yet; it is made outside the lock.
  uint64_t *made = nullptr;
  // Allocating under the lock could make the audio thread wait for the allocator. This first test
  // only decides whether to allocate; the one that counts is repeated under the lock.
  if (!synth->sampleReference) made = (uint64_t *)calloc(1, sizeof(uint64_t));
  pthread_mutex_lock(&synth->instanceMutex);
  if (!synth->sampleReference && made) {
    synth->sampleReference = made;
    made = nullptr;
  }
  // If the allocation failed there is still no reference, and the write is dropped without a
  // report.
  if (synth->sampleReference) *synth->sampleReference = identifier;
  pthread_mutex_unlock(&synth->instanceMutex);
  // This releases a block that turned out not to be needed; after a normal hand-over the pointer
  // is null and free does nothing.
  free(made);
}

const char *SampleSlotStateText(MyPlugin *ui, int32_t slot) {
  uint64_t identifier = SampleSlotGet(ui, slot);
  if (identifier == 0) return kSlotEmpty;
  const SynthStatus *status = ui->synth.status;
  // The marker holds the slot number plus one, so slot 0 is matched by 1 and a marker of 0 matches
  // no import. The test comes before the database lookup, so an import in progress wins over a
  // missing entry.
  if (status && StatusGet(status->importMarker) == (uint64_t)slot + 1) return "Importing...";
  const SampleEntry *entry = SampleDatabaseFindById(identifier);
  if (!entry) return kSlotMissing;
  // Without a status block the slot counts as SAMPLE_STATUS_NONE and shows "Waiting...". A status
  // outside the three cases shows the missing text even though the database knows the sample.
  switch (status ? StatusGet(status->sampleStatus) : SAMPLE_STATUS_NONE) {
    case SAMPLE_STATUS_NONE: return "Waiting...";
    case SAMPLE_STATUS_LOADING: return "Loading...";
    case SAMPLE_STATUS_READY: return entry->name;
    default: return kSlotMissing;
  }
}

void SampleStepInCategory(MyPlugin *ui, int32_t slot, bool previous) {
  const SampleEntry *current = SampleDatabaseFindById(SampleSlotGet(ui, slot));
  if (!current) return;
  // The whole database is the upper bound for one category, so the filter below needs no growth or
  // bounds check.
  const char **names = (const char **)calloc(sampleDatabase.count, sizeof(const char *));
  if (!names) return;
  uint64_t count = 0;
  for (uint64_t i = 0; i < sampleDatabase.count; i++) {
    const SampleEntry &entry = sampleDatabase.entries[i];
    if (entry.category == kSampleResourceSample && entry.subcategory == current->subcategory) names[count++] = entry.name;
  }
  SortMerge(names, count, sizeof(const char *), CompareNames);
  // By identity: a wavetable is not among them.
  uint64_t j = 0;
  while (j < count && names[j] != current->name) j++;
  if (j < count) {
    // The index is unsigned, so count is added before 1 is taken away. With 5 names, previous from
    // 0 gives (0 + 5 - 1) % 5 = 4 and next from 4 gives 5 % 5 = 0; a single name leads back to
    // itself.
    uint64_t neighbour = previous ? (j + count - 1) % count : (j + 1) % count;
    SampleSlotSet(ui, slot, SampleDatabaseFindByName(names[neighbour], current->subcategory));
  }
  // Only the array is freed, since the names belong to the database entries.
  free(names);
}

void SampleSlotMenuItems(MenuContext context) {
  MyPlugin *ui = context.ui;
  int32_t slot = context.element ? (int32_t)context.element->value : 0;
  if (MenuAddItem(&context, U"Copy", 0)) sampleClipboard = SampleSlotGet(ui, slot);
  // Identifier 0 stands for no sample, so "Paste" stays disabled until a filled slot has been
  // copied, and copying an empty slot disables it again.
  if (MenuAddItem(&context, U"Paste", sampleClipboard ? 0 : MENU_DISABLED)) SampleSlotSet(ui, slot, sampleClipboard);
}

UI_HANDLER(WidgetSampleSlotMessage) {
  switch (message) {
    case UI_MSG_DROP_QUERY:
      // Accepts without looking at the paths; a drop that carries none is ignored in UI_MSG_DROP.
      static_cast<UIPointerInfo *>(data)->result = 1;
      break;
    case UI_MSG_RIGHT_UP:
      editor->pressed = editor->dragged = nullptr;
      ElementShowMenu(ui, element, SampleSlotMenuItems);
      break;
    case UI_MSG_DROP:
      if (WideChar *path = FirstDroppedPath(data)) {
        // The picker opens first so that the import popup works with this element's slot and
        // configuration. The path is then handed over to the import, which owns it, so it must not
        // be freed here.
        SamplePickerOpen(ui, editor, element);
        SampleImportBegin(ui, editor, path);
      }
      break;
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_ACTIVATE:
      SamplePickerOpen(ui, editor, element);
      break;
    case UI_MSG_CUSTOM_PAINT:
      PaintSlot(ui, editor, element);
      break;
    case UI_MSG_DESTROY:
      // The picker configuration lives in the element list's string storage.
      element->data = nullptr;
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

UI_HANDLER(WidgetPreviousSampleButtonMessage) { StepButton(synth, editor, ui, element, message, data, true); }

UI_HANDLER(WidgetNextSampleButtonMessage) { StepButton(synth, editor, ui, element, message, data, false); }

// EditorState: the editor's record inside MyPlugin, and the records it holds that the element tree,
// the popup pages and the displays share. Fields are added by the modules that own them; every field
// is zero when the instance is made, and UIElementTreeInitialise sets up the element lists.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"
#include "ui/bitmap.h"
#include "ui/element.h"

struct MyPlugin;
struct SynthInstance;

// One of the 32 areas of the definition's "preview_configuration" lines.
struct PreviewConfiguration {
  int32_t x, y, width, height;
  uint8_t page;
  const uint32_t *colour;  // a palette entry, or null
  uint8_t spectrumMode;    // 0 oscilloscope, 1 harmonic levels (the area's menu)
};
constexpr int32_t UI_PREVIEW_COUNT = 32;

// One popup page: its definition section (or null), a builder that adds elements in code after the
// section is read, and a draw function that paints under the popup's elements.
struct PageDescriptor {
  const char *section;
  uint64_t codeBuilt;
  void (*build)(EditorState *editor);
  void (*draw)(MyPlugin *ui, float *liveParameters, EditorState *editor);
};

// The "remove" area of the modulation-destination picker, 20 units high.
struct UIRemoveArea {
  int32_t x, y, width;
};

// What a "pick_sample" element takes from its definition line (units; kept in the element list's
// string storage): the offset of both popups, that of the import popup (0 takes the popup offset) and
// the resource type of its samples (1 sample, 2 wavetable).
struct SamplePickerConfiguration {
  int32_t popupX, popupY;
  int32_t importX, importY;
  int32_t resourceType;
};

struct TutorialStep;

// The text box of the tutorial step on show (units).
struct TutorialBox {
  int32_t x, margin, textWidth, textHeight, textTop;
};

struct EditorState {
  uint8_t initialised;
  uint8_t menuSeparator;
  int32_t voicesActive;
  void *fftPlan;
  uint8_t nameShown;
  int32_t resetParameter;
  float resetValue;
  WideChar *userFolders[3];
  // The sample picker and the sample import page (editor/samples.h).
  int32_t samplePickerCategory;     // 0-9, the category the list shows
  int32_t sampleSelectionCategory;  // the picker category when the current sample name was set
  WideChar currentSampleName[256];
  WideChar **sampleNames;  // the list's rows, owned
  uint64_t sampleNameCount;
  int32_t sampleListScroll;  // units
  int32_t sampleTargetSlot;
  const SamplePickerConfiguration *samplePickerConfiguration;  // of the slot element that opened the picker
  WideChar *importPath;  // owned
  int32_t importRootKey;
  WideChar importName[256];

  Bitmap canvas;  // pixels owned by the platform window
  uint8_t dirty;
  UIElement *textClip;  // labels clip their text to it
  PreviewConfiguration previews[UI_PREVIEW_COUNT];
  float backingScaleFactor;
  int32_t currentPage;  // 0 main, 1 effects
  uint32_t tabSelection;
  UIElement *hovered, *focused, *savedFocus, *keyStepped;
  uint8_t firstSetupFlags;
  uint8_t fileDragActive;
  int32_t tickSampleStatus;  // the sample status the refresh tick last saw

  // A definition parse: the section wanted and where its elements go.
  const char *buildSection;
  UIElementList *target;
  UIElementList *buildList;  // the list the parse started in: closings never climb above it
  // The three roots (tutorial overlay, popup, main page) and their child lists.
  UIElementList rootList;
  UIElementList *tutorialList;
  UIElementList *popupList;
  UIElementList *mainList;
  const PageDescriptor *popup;
  int32_t popupId;
  // The running tutorial (editor/tutorial.h): a copy of the step on show (null while none runs),
  // the pack row it was read from, where it stands, the popup its step waits for and the text box.
  TutorialStep *tutorialStep;
  uint32_t tutorialResource;
  int32_t tutorialStepIndex, tutorialStepCount;
  int32_t tutorialAwaitedPopup;
  TutorialBox tutorialBox;
  uint8_t tutorialShowing;  // a step is being shown: popup openers leave the advance to it

  UIRemoveArea pickerRemoveArea;
  int32_t pickerParameter;  // -1 while the modulation-destination picker is closed
  UIElement *pickerElement;

  int32_t dragOriginX, dragOriginY;  // pixels
  int32_t pressX, pressY;            // pixels
  float dragStartX, dragStartY;
  UIElement *dragged, *pressed;
  int32_t scrollGrabOffset;  // units
  WideChar *backgroundJobText;

  // The UI definition text that sections are parsed from (read in place, not owned).
  const char *definition;
  uint64_t definitionLength;
  // The instance that holds this record (handed to the editor hook), its engine record (handed to
  // element handlers) and its live parameter values (read for visibility and enabling); set by the
  // layer that makes the instance (ui/binding.h).
  MyPlugin *ui;
  SynthInstance *synth;
  float *parameters;

  // The parameter of the context menu last shown, for its callback (-1 none).
  int32_t contextMenuParameter;
};

// Makes the three root elements with their child lists; false (and nothing made) without memory.
bool UIElementTreeInitialise(EditorState *editor, MyPlugin *ui);
// Destroys every element of the three roots and the roots themselves.
void UIElementTreeDestroy(EditorState *editor);

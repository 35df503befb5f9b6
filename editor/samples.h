// Choosing the patch's sample: the sample slot element ("pick_sample") and the previous and next
// sample buttons, the select-sample popup (id -3) with its categories, list and library menu, and the
// sample import popup (id -4) with its root note grid, which hands the file to the importer.
//
// Only slot 0 exists: the instance holds one sample reference. Every write of the slot's identifier
// takes the instance mutex around the store, since the render step reads it on the audio thread; the
// import marker and root key of SynthStatus are written without a lock and only read by the engine.
// Everything else runs on the UI thread.
#pragma once

#include <cstdint>

#include "editor/editor.h"

constexpr int32_t kSampleCategoryCount = 10;
// "Bass", "Drum", ... "Voice": the sample database's subcategories 0-9.
extern const WideChar *const sampleCategoryNames[kSampleCategoryCount];
// The lowest and highest root key the import's grid can reach (A0 to G#9).
constexpr int32_t kImportLowestKey = 21;
constexpr int32_t kImportHighestKey = 127;

UI_HANDLER(WidgetSampleSlotMessage);
UI_HANDLER(WidgetPreviousSampleButtonMessage);
UI_HANDLER(WidgetNextSampleButtonMessage);
UI_HANDLER(WidgetSelectSamplePopupBackgroundMessage);
UI_HANDLER(WidgetSampleCategoriesImageMessage);
UI_HANDLER(WidgetSampleListMessage);
UI_HANDLER(WidgetSampleCategoryMessage);
UI_HANDLER(WidgetImportSampleButtonMessage);
UI_HANDLER(WidgetSampleImportPopupBackgroundMessage);
UI_HANDLER(WidgetSampleImportImagesMessage);
UI_HANDLER(WidgetRootNotePickerMessage);
UI_HANDLER(WidgetRenameSampleButtonMessage);
UI_HANDLER(WidgetFinishImportButtonMessage);
UI_HANDLER(WidgetCancelImportButtonMessage);
// The scroll bar's query of the list: view and content height (units) and the list scroll.
void WidgetSampleListScrollInfoMessage(UIElement *element, MyPlugin *ui, int32_t query, UIScrollState *out,
                                       int32_t message, void *data);

// The slot's identifier (0 for none) and its write under the instance mutex.
uint64_t SampleSlotGet(MyPlugin *ui, int32_t slot);
void SampleSlotSet(MyPlugin *ui, int32_t slot, uint64_t identifier);
// The slot's state text: "Select...", "Importing...", "Waiting...", "Loading...", "Missing sample!" or
// the sample's name (a pointer into the database, valid until it reloads).
const char *SampleSlotStateText(MyPlugin *ui, int32_t slot);
// Writes the neighbour of the slot's sample in its category (natural order, wrapping around); nothing
// for no sample, an unknown one or a wavetable.
void SampleStepInCategory(MyPlugin *ui, int32_t slot, bool previous);

// The configuration of the slot element that opened the picker, or the default one (offset 0, samples).
const SamplePickerConfiguration *SamplePickerConfigurationOf(const EditorState *editor);
// Opens the select-sample popup for a slot element, or, with none (coming back from the import popup),
// for the slot and configuration it had.
void SamplePickerOpen(MyPlugin *ui, EditorState *editor, UIElement *slotElement);
// Rebuilds the name list of the picker category, takes the current name again from the slot and clamps
// the scroll.
void SamplePickerRefresh(MyPlugin *ui, EditorState *editor);
// The largest list scroll for the current names (never below 0), and the scroll clamped to it.
int32_t SampleListMaximumScroll(const EditorState *editor);
void SampleListClampScroll(EditorState *editor);

// Starts an import of the file at `path` (owned; the editor keeps it until the next import): a first
// pass, then the import popup with the marker set so that the engine plays the file.
void SampleImportBegin(MyPlugin *ui, EditorState *editor, WideChar *path);
// Opens the import popup the way EditorShowPopup does, moved by the configuration's import offset.
void SampleImportPopupOpen(EditorState *editor);
// The root key after choosing grid button `value` (1-12 notes, 13-21 octaves) from `key`.
int32_t SampleRootKeyAfter(int32_t key, int32_t value);

// The popup picture at the element's position with its shadow strips, and `name` in its title line.
void SamplePopupPaintPicture(EditorState *editor, const UIElement *element, uint32_t picture, const WideChar *name);

void SampleSelectPopupBuild(EditorState *editor);
void SampleImportPopupBuild(EditorState *editor);

// The menus: the library menu of a list row and the slot's "Copy"/"Paste" menu.
void SampleLibraryMenuItems(MenuContext context);
void SampleSlotMenuItems(MenuContext context);
// The completions of the import's file chooser and of the rename prompt.
void SampleImportFileChosen(MyPlugin *ui, void *user, int file, const WideChar *path);
void SampleImportNameEntered(const char *text, MenuContext context);

// Frees what the pages own (name list, import path); the editor's tear-down.
void SamplePagesFree(EditorState *editor);

// The editor's place in the toolkit's binding, its set-up and tear-down, and the popup switch
// (editor/editor.h).
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "editor/display.h"
#include "editor/editor.h"
#include "editor/patch_browser.h"
#include "editor/samples.h"
#include "editor/tutorial.h"
#include "host/platform.h"
#include "instance/editor_binding.h"
#include "resources/pack_locations.h"
#include "ui/editor_state.h"
#include "ui/ui_state.h"

namespace {

// The popup rows by id (-2 to -8); the pages of their own modules add their builders and draw
// functions.
PageDescriptor kPopupRows[] = {
    {"about", 0, nullptr, AboutPageDraw},  // -2 about
    {nullptr, 1, SampleSelectPopupBuild, nullptr},  // -3 sample selection
    {nullptr, 1, SampleImportPopupBuild, nullptr},  // -4 sample import
    {nullptr, 1, FirstSetupPageBuild, FirstSetupPageDraw},  // -5 user content folders and first setup
    {nullptr, 0, nullptr, nullptr},  // -6 blank overlay: MIDI learn and the busy page
    {nullptr, 1, nullptr, nullptr},  // -7 audio and MIDI settings
    {nullptr, 1, PatchBrowserPageBuild, PatchBrowserPageDraw},  // -8 patch browser
};

void BindEditorKinds() {
  uiState.binding.editorKinds = editorElementKinds;
  uiState.binding.editorKindCount = editorElementKindCount;
  uiState.binding.hook = EditorHook;
  uiState.binding.showPopup = EditorShowPopup;
}

}  // namespace

void EditorBindUI() {
  PluginBindUI();
  BindEditorKinds();
}

void EditorBind(MyPlugin *plugin) {
  PluginBindEditor(plugin);
  BindEditorKinds();
}

UI_HANDLER(EditorRootElementMessage) {
  (void)synth, (void)editor, (void)ui, (void)element, (void)data;
  if (message == UI_MSG_ROLE && data) *(int32_t *)data = UI_ROLE_GROUP;
}

void EditorInitialise(EditorState *editor, MyPlugin *ui) {
  EditorBind(ui);
  if (!UIElementTreeInitialise(editor, ui)) return;
  editor->initialised = 1;
  editor->dirty = 1;
  for (uint64_t i = 0; i < editor->rootList.count; i++) editor->rootList.items[i]->handler = EditorRootElementMessage;
  editor->definition = (const char *)ResPack(resPackDefinitionOffset);
  editor->definitionLength = editor->definition ? resPackDefinitionSize : 0;
  UILayoutParseSection(editor, "default", editor->mainList);
  editor->pickerParameter = -1;
  editor->resetParameter = -1;
  editor->importRootKey = 60;
  if (FFTPlan *plan = (FFTPlan *)calloc(1, sizeof(FFTPlan))) {
    FFTInitialise(plan, DISPLAY_POINTS);
    editor->fftPlan = plan;
  }
  editor->samplePickerCategory = 4;
  UIRebuildPage(editor);
  // The platform fills the user folders (EditorInitialiseUserFolders); only those the settings named
  // are created here, defaults waiting for the folders page's confirmation.
  PlatformGraphicsInitialiseInstance(ui);
  EditorCreateStoredUserFolders(editor);
}

void EditorDestroy(EditorState *editor) {
  if (!editor->initialised) return;
  TutorialEnd(editor);
  SamplePagesFree(editor);
  UIElementTreeDestroy(editor);
  free(editor->fftPlan);
  editor->fftPlan = nullptr;
  for (WideChar *&folder : editor->userFolders) {
    free(folder);
    folder = nullptr;
  }
  free(editor->backgroundJobText);
  editor->backgroundJobText = nullptr;
  editor->initialised = 0;
}

void EditorSetPopupPage(int32_t popupId, const PageDescriptor *page) {
  if (popupId > EDITOR_POPUP_ABOUT || popupId < EDITOR_POPUP_PATCH_BROWSER || !page) return;
  kPopupRows[EDITOR_POPUP_ABOUT - popupId] = *page;
}

void EditorShowPopup(EditorState *editor, int32_t popupId) {
  if (popupId == EDITOR_POPUP_NONE) {
    editor->focused = editor->savedFocus;
    editor->popup = nullptr;
  } else if (popupId <= EDITOR_POPUP_ABOUT && popupId >= EDITOR_POPUP_PATCH_BROWSER) {
    editor->popup = &kPopupRows[EDITOR_POPUP_ABOUT - popupId];
  }
  editor->popupId = popupId;
  UIRebuildPage(editor);
  editor->hovered = nullptr;
  TutorialAdvanceIfWaiting(editor);
}

void MIDILearnStart(MyPlugin *ui, uint8_t action) {
  // The MIDI input must never see the new action with a controller learned for the old one.
  ui->learnedController.store(0);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  ui->midiLearnAction.store(action);
  EditorShowPopup(&ui->editor, EDITOR_POPUP_BLANK);
}

void EditorSetTextClipElement(EditorState *editor, UIElement *element) { editor->textClip = element; }

void EditorClearTextClipElement(EditorState *editor) { editor->textClip = nullptr; }

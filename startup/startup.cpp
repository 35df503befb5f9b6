// The instance's life cycle, and what the first instance sets up for the whole program.
#include "startup/startup.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/cpu_features.h"
#include "engine/dispatch.h"
#include "engine/render_step.h"
#include "engine/tuning.h"
#include "host/platform.h"
#include "editor/editor.h"
#include "instance/patch.h"
#include "instance/patch_browser_list.h"
#include "instance/patch_database.h"
#include "instance/patch_recent.h"
#include "resources/pack_locations.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/text.h"
#include "ui/ui_settings.h"

namespace {

// Once for the program, when the first instance is created.
void ProgramInitialise() {
  UISettingsRead();
  pluginSettings.priorPatchController.store((uint8_t)SettingsGetInteger(kSettingMIDILearnCCForPriorPatch));
  pluginSettings.nextPatchController.store((uint8_t)SettingsGetInteger(kSettingMIDILearnCCForNextPatch));
  srand((unsigned)time(nullptr));
  // Must come before UIFontSetPack, which is handed an address inside the loaded pack.
  ResPackLoad();
  UIFontSetPack(ResPack(resPackFontOffset), resPackFontSize);
  PaletteLoad();
  pthread_mutex_init(&parameterMutex, nullptr);
  SampleDatabaseLoad();
  PatchDatabaseLoad();
}

// The font is cleared before ResPackUnload, because it was given an address inside the pack.
void ProgramDestroy() {
  pthread_mutex_destroy(&parameterMutex);
  SkinImagesFree();
  UIFontClearPack();
  SampleDatabaseFree();
  PatchDatabaseFree();
  ResPackUnload();
}

}  // namespace

void PluginInitialise(MyPlugin *plugin) {
  // The count is read before PluginInstanceAdd, so the first instance still sees 0. Adding first
  // would skip the shared setup.
  if (PluginInstanceCount() == 0) ProgramInitialise();
  PluginInstanceAdd(plugin);
  EditorBind(plugin);
  SynthInstance *instance = &plugin->synth;
  // A pointer into the plugin itself, so a MyPlugin must stay at its address once initialised.
  instance->status = &plugin->status;

  CPUFeaturesDetect();
  SynthDispatchMessage(instance, SYNTH_MESSAGE_NONE, false, nullptr);
  SynthEngineStart(instance);

  pthread_mutex_init(&instance->instanceMutex, nullptr);
  plugin->stateMagic = PLUGIN_STATE_MAGIC;
  plugin->stateVersion = PLUGIN_STATE_VERSION;

  // Clearing the whole array leaves zeros, not old bytes, after the short name.
  memset(plugin->patch.name, 0, sizeof plugin->patch.name);
  strcpy(plugin->patch.name, "init");
  // The patch, live and render copies start out equal, so none of them holds an unset value before
  // the initial patch is loaded.
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    float value = parameterTable[i].initialValue;
    plugin->patch.values[i] = value;
    instance->liveParameters[i] = value;
    instance->renderParameters[i] = value;
  }

  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_CREATE, false, nullptr);
  PatchLoadInitial(plugin);
  PatchPushRecent(plugin);
  MTSClientRegister();
}

bool PluginDestroy(MyPlugin *plugin) {
  SynthInstance *instance = &plugin->synth;
  BankWorker *worker = &plugin->bankWorker;
  // The cancel flag is raised before the join, so a job that is still waiting ends early instead
  // of holding up the teardown. joined prevents a second join of the same thread, and the state is
  // freed only once the thread has ended.
  if (worker->started) {
    plugin->cancel = 1;
    if (!worker->joined) ThreadJoin(&worker->thread);
    ThreadFree(&worker->thread);
    free(worker->state);
    worker->state = nullptr;
    worker->joined = 0;
    worker->started = 0;
  }
  SynthNotesFreeAll(instance);
  free(instance->noteEvents);
  PatchBrowserDestroy(plugin);
  free(plugin->patchSource);
  free(plugin->workerMessage);
  plugin->patchSource = nullptr;
  plugin->workerMessage = nullptr;

  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  SynthDispatchMessage(instance, SYNTH_MESSAGE_RENDER_STATE_FREE, false, nullptr);
  instance->renderState = nullptr;
  instance->noteEvents = nullptr;
  instance->noteEventCount = instance->noteEventCapacity = 0;

  pthread_mutex_destroy(&instance->instanceMutex);
  MTSClientDeregister();

  for (RecentPatch &recent : plugin->recentPatches) BufferFree(&recent);
  EditorDestroy(&plugin->editor);

  // Removal comes before the count, so 0 means that no other instance is left. The answer is kept
  // in last because the shared data is freed before returning.
  PluginInstanceRemove(plugin);
  bool last = PluginInstanceCount() == 0;
  if (last) ProgramDestroy();
  return last;
}

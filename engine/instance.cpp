// The instance's life cycle and the global list of live instances.
#include "engine/instance.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/cpu_features.h"
#include "engine/dispatch.h"
#include "engine/tuning.h"
#include "host/platform.h"
#include "runtime/patch.h"
#include "runtime/patch_recent.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"
#include "resources/pack_locations.h"
#include "ui/skin.h"
#include "ui/text.h"

PluginSettings pluginSettings;
// Usable only while an instance exists: ProgramInitialise creates it and ProgramDestroy destroys
// it.
pthread_mutex_t parameterMutex;

namespace {

MyPlugin **instances;
uint64_t instanceCount;
uint64_t instanceCapacity;

// Capacity grows 1, 2, 4, 8. When realloc fails, the old array and its entries stay valid and
// false is returned.
bool InstanceListAppend(MyPlugin *plugin) {
  if (instanceCount == instanceCapacity) {
    uint64_t capacity = instanceCapacity ? instanceCapacity * 2 : 1;
    void *grown = realloc(instances, capacity * sizeof(MyPlugin *));
    if (!grown) return false;
    instances = (MyPlugin **)grown;
    instanceCapacity = capacity;
  }
  instances[instanceCount++] = plugin;
  return true;
}

// The last entry fills the gap, so removal changes the order, and an index kept from before may
// name another instance. Removing the last one returns the list to its unallocated state.
void InstanceListRemove(MyPlugin *plugin) {
  for (uint64_t i = 0; i < instanceCount; i++) {
    if (instances[i] == plugin) {
      instances[i] = instances[--instanceCount];
      break;
    }
  }
  if (instanceCount == 0) {
    free(instances);
    instances = nullptr;
    instanceCapacity = 0;
  }
}

// Once for the program, when the first instance is created.
void ProgramInitialise() {
  UISettingsRead();
  pluginSettings.priorPatchController.store((uint8_t)SettingsGetInteger(kSettingMIDILearnCCForPriorPatch));
  pluginSettings.nextPatchController.store((uint8_t)SettingsGetInteger(kSettingMIDILearnCCForNextPatch));
  srand((unsigned)time(nullptr));
  // The font is taken out of the pack, so the pack has to be loaded first.
  ResPackLoad();
  UIFontSetPack(ResPack(resPackFontOffset), resPackFontSize);
  PaletteLoad();
  pthread_mutex_init(&parameterMutex, nullptr);
  SampleDatabaseLoad();
}

void ProgramDestroy() {
  pthread_mutex_destroy(&parameterMutex);
  SkinImagesFree();
  // Dropped before the pack it came from is unloaded.
  UIFontClearPack();
  SampleDatabaseFree();
  ResPackUnload();
}

}  // namespace

uint64_t PluginInstanceCount() { return instanceCount; }

MyPlugin *PluginInstanceAt(uint64_t index) { return index < instanceCount ? instances[index] : nullptr; }

void PluginInitialise(MyPlugin *plugin) {
  // This test has to come before the append, which raises the count above 0.
  if (instanceCount == 0) ProgramInitialise();
  InstanceListAppend(plugin);
  SynthInstance *instance = &plugin->synth;
  // The engine does not see MyPlugin, so it reaches the status record through this pointer.
  instance->status = &plugin->status;

  CPUFeaturesDetect();
  SynthDispatchMessage(instance, 'B', false, nullptr);

  pthread_mutex_init(&instance->instanceMutex, nullptr);
  plugin->stateMagic = PLUGIN_STATE_MAGIC;
  plugin->stateVersion = PLUGIN_STATE_VERSION;

  memset(plugin->patch.name, 0, sizeof plugin->patch.name);
  strcpy(plugin->patch.name, "init");
  // All three copies start equal, so the engine reads valid values even before the live parameters
  // are first copied to the render side.
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    float value = parameterTable[i].initialValue;
    plugin->patch.values[i] = value;
    instance->liveParameters[i] = value;
    instance->renderParameters[i] = value;
  }

  SynthDispatchMessage(instance, '>', false, nullptr);
  // Runs after the defaults are written, as they would otherwise overwrite what it loads.
  PatchLoadInitial(plugin);
  PatchPushRecent(plugin);
  MTSClientRegister();
}

// Returns true when this was the last instance, in which case the program-wide resources are gone
// too.
bool PluginDestroy(MyPlugin *plugin) {
  SynthInstance *instance = &plugin->synth;
  BankWorker *worker = &plugin->bankWorker;
  // The worker is cancelled and joined before anything else is freed, because its thread may still
  // be using its state. A thread that was already joined must not be joined a second time.
  if (worker->started) {
    plugin->cancel = 1;
    if (!worker->joined) ThreadJoin(&worker->thread);
    ThreadFree(&worker->thread);
    free(worker->state);
    worker->state = nullptr;
    worker->joined = 0;
    worker->started = 0;
  }
  // The array owns its notes, so each one is freed before the array itself.
  for (uint64_t i = 0; i < instance->noteCount; i++) SynthNoteFree(instance->notes[i]);
  free(instance->notes);
  free(instance->noteEvents);
  free(plugin->patchSource);
  free(plugin->workerMessage);
  plugin->patchSource = nullptr;
  plugin->workerMessage = nullptr;

  SynthDispatchMessage(instance, '?', false, nullptr);
  SynthDispatchMessage(instance, 'C', false, nullptr);
  // Cleared only after both messages have gone out; the record belongs to the engine, so it is not
  // freed here.
  instance->renderState = nullptr;
  instance->notes = nullptr;
  instance->noteCount = 0;
  instance->noteEvents = nullptr;
  instance->noteEventCount = instance->noteEventCapacity = 0;

  pthread_mutex_destroy(&instance->instanceMutex);
  MTSClientDeregister();

  for (RecentPatch &recent : plugin->recentPatches) BufferFree(&recent);

  // Leaving the list comes after the instance's own teardown, since an empty list triggers
  // ProgramDestroy, which takes away the parameter mutex and the shared data.
  InstanceListRemove(plugin);
  bool last = instanceCount == 0;
  if (last) ProgramDestroy();
  return last;
}

void PluginRequestReset(SynthInstance *instance) {
  // The render step moves pendingReset into reset under this same mutex, so the request cannot be
  // lost between its read and its clear.
  pthread_mutex_lock(&parameterMutex);
  instance->pendingReset = 1;
  pthread_mutex_unlock(&parameterMutex);
}

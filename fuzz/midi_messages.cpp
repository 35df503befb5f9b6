// Feeds arbitrary MIDI channel messages to an instance, rendering a short block after every few, so
// that any note, pedal, controller or bend sequence meets the engine.
#include <cstdint>
#include <cstdlib>

#include "engine/dispatch.h"
#include "engine/instance.h"

namespace {

MyPlugin *Instance() {
  static MyPlugin *plugin = [] {
    MyPlugin *created = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    PluginInitialise(created);
    created->synth.sampleRate = 48000.0f;
    created->synth.samplesPerBeat = 48000.0f * 60.0f / 135.0f;
    return created;
  }();
  return plugin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MyPlugin *plugin = Instance();
  SynthInstance *instance = &plugin->synth;
  float buffer[2 * 97];
  for (size_t i = 0; i + 3 <= size; i += 3) {
    MIDIProcessMessage(plugin, data[i], data[i + 1], data[i + 2]);
    if (i % 12 == 9) {
      SynthDispatchRender(instance, buffer, 1 + data[i] % 97);
      instance->noteEventCount = 0;
      SynthNotesRemoveFinished(instance, nullptr, nullptr);
    }
  }
  // Leave no notes behind for the next input.
  SynthNotesReleaseAll(instance);
  SynthNotesRemoveMatching(instance, [](SynthInstance *, SynthNote *, void *) { return true; }, nullptr);
  SynthDispatchRender(instance, buffer, 0);
  instance->noteEventCount = 0;
  return 0;
}

// Feeds arbitrary MIDI channel messages to an instance, rendering a short block after every few, so
// that any note, pedal, controller or bend sequence meets the engine.
#include <cstdint>
#include <cstdlib>

#include "engine/render_step.h"
#include "fuzz/fuzz_instance.h"
#include "instance/plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MyPlugin *plugin = FuzzInstance();
  SynthInstance *instance = &plugin->synth;
  instance->sampleRate = 48000.0f;
  instance->samplesPerBeat = 48000.0f * 60.0f / 135.0f;
  float buffer[2 * 97];
  for (size_t i = 0; i + 3 <= size; i += 3) {
    MIDIProcessMessage(plugin, data[i], data[i + 1], data[i + 2]);
    if (i % 12 == 9) {
      SynthRenderStep(instance, nullptr, buffer, 1 + data[i] % 97);
    }
  }
  // Leave no notes behind for the next input.
  SynthNotesReleaseAll(instance);
  SynthNotesRemoveMatching(instance, [](SynthInstance *, SynthNote *, void *) { return true; }, nullptr);
  SynthRenderStep(instance, nullptr, buffer, 0);
  return 0;
}

// Drives an instance from arbitrary bytes as a host and an editor would: MIDI messages, any float written
// into the live parameters, the rate and tempo, and blocks of 0 to 300 frames. Every rendered sample
// must be finite and bounded, and once everything is let go the notes must all be freed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/dispatch.h"
#include "engine/render_step.h"
#include "fuzz/fuzz_instance.h"
#include "instance/plugin.h"

namespace {

struct Reader {
  const uint8_t *data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    size--;
    return *data++;
  }
  float Float() {
    float value = 0;
    if (size >= sizeof value) {
      memcpy(&value, data, sizeof value);
      data += sizeof value;
      size -= sizeof value;
    }
    return value;
  }
};

float buffer[2 * 300];

void Render(SynthInstance *instance, uint64_t frames) {
  SynthRenderStep(instance, nullptr, buffer, frames);
  for (uint64_t i = 0; i < 2 * frames; i++) {
    if (!(std::fabs(buffer[i]) <= 64.0f)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MyPlugin *plugin = FuzzInstance();
  SynthInstance *instance = &plugin->synth;
  static const float rates[] = {44100.0f, 8000.0f, 192000.0f, 1000.0f};
  Reader in{data, size};
  float rate = rates[in.Byte() % 4];
  float tempo = 30.0f + in.Byte() * 2.0f;
  instance->sampleRate = rate;
  instance->samplesPerBeat = rate * 60.0f / tempo;
  while (in.size) {
    uint8_t op = in.Byte();
    if (op < 0x80) {
      // A parameter write: any float, at any index.
      instance->liveParameters[op % PARAMETER_COUNT] = in.Float();
    } else if (op < 0xf0) {
      uint8_t data1 = in.Byte();
      MIDIProcessMessage(plugin, op, data1, in.Byte());
    } else if (op < 0xf8) {
      Render(instance, in.Byte() + (op & 1) * 44u);
    } else if (op == 0xf8) {
      instance->sampleRate = in.Float();
    } else if (op == 0xf9) {
      instance->samplesPerBeat = in.Float();
    } else if (op == 0xfa) {
      instance->sampleRate = rate;
      instance->samplesPerBeat = rate * 60.0f / tempo;
    } else if (op == 0xfb) {
      instance->pendingReset = 1;
    } else {
      Render(instance, 1);
    }
  }
  // Keys and pedals let go, the patch's own values back and a tail long enough for its release.
  for (uint8_t channel = 0; channel < 16; channel++) {
    MIDIProcessMessage(plugin, 0xb0 | channel, 64, 0);
    MIDIProcessMessage(plugin, 0xb0 | channel, 66, 0);
    for (uint8_t key = 0; key < 128; key++) MIDIProcessMessage(plugin, 0x80 | channel, key, 0);
  }
  memcpy(instance->liveParameters, plugin->patch.values, sizeof instance->liveParameters);
  instance->sampleRate = rate;
  instance->samplesPerBeat = rate * 60.0f / tempo;
  for (int block = 0; block < 3 * rate / 300 && instance->noteCount; block++) Render(instance, 300);
  if (instance->noteCount) abort();
  // The next input starts from a fresh engine.
  instance->pendingReset = 1;
  Render(instance, 0);
  return 0;
}

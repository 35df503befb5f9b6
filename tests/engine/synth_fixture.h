// A synthesizer instance for engine tests: created zero-filled, initialised, rendered block by block
// as the standalone host's render step does.
#pragma once

#include <cstdlib>
#include <vector>

#include "engine/dispatch.h"
#include "engine/render_state.h"
#include "engine/render_step.h"
#include "startup/startup.h"

struct TestSynth {
  MyPlugin *plugin;

  explicit TestSynth(float sampleRate = 48000.0f, float tempo = 135.0f) {
    plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    PluginInitialise(plugin);
    synth().sampleRate = sampleRate;
    synth().samplesPerBeat = sampleRate * 60.0f / tempo;
  }
  ~TestSynth() {
    PluginDestroy(plugin);
    free(plugin);
  }
  TestSynth(const TestSynth &) = delete;
  TestSynth &operator=(const TestSynth &) = delete;

  SynthInstance &synth() { return plugin->synth; }

  void Set(int parameter, float value) {
    synth().liveParameters[parameter] = value;
    synth().renderParameters[parameter] = value;
  }

  void Midi(uint8_t status, uint8_t data1, uint8_t data2) { MIDIProcessMessage(plugin, status, data1, data2); }

  // One block as the render step does it: copy the parameters, render, empty the event list and free
  // the finished notes.
  std::vector<float> Render(uint64_t frames) {
    std::vector<float> buffer(frames * 2 + 1, 123.0f);
    SynthRenderStep(&synth(), nullptr, buffer.data(), frames);
    buffer.pop_back();
    return buffer;
  }
};

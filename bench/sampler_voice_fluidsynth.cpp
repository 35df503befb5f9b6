// The sampler voice against FluidSynth: one looping 16-bit mono zone (root key 60, 48 kHz), 32 held
// notes from key 36 up at 48 kHz, in voices per core (voices times seconds of audio per CPU second).
// bench/soundfont_write.py makes the WAV, a one-zone SoundFont of the same samples and the MIDI file
// of the notes. Each iteration renders the same length of audio with Tamsine (the zone handed to the
// render state as the loader would; this thread's CPU time) and with FluidSynth's fast file render,
// reverb and chorus off (the child's CPU time less that of a run whose notes last a moment).
//
// Needs python3 and the fluidsynth program (Debian package fluidsynth). Run pinned to one core:
//   taskset -c 3 build/release/bench/bench_sampler_voice_fluidsynth
// The initial patch's delay is switched off: the peers play without effects.
// Counters: tamsine and fluidsynth voices per core, and their ratio (min, median, max).
#include <cstdio>

#include "bench/voice_bench.h"

namespace {

using namespace voice_bench;

const float kLoopStart = 1000.0f;  // as soundfont_write.py writes it; the loop runs to the end

// The 16-bit mono samples of the writer's WAV as the loader keeps them (floats, 5 guard frames).
bool ReadTone(const std::string &path, std::vector<float> *frames) {
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> bytes(1 << 20);
  size_t size = fread(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  const size_t header = 44;  // the writer's plain header: RIFF, fmt (16 bytes), data
  if (size <= header) return false;
  for (size_t i = header; i + 1 < size; i += 2) {
    int16_t sample = (int16_t)(bytes[i] | (bytes[i + 1] << 8));
    frames->push_back((float)sample / 32768.0f);
  }
  frames->insert(frames->end(), 5, 0.0f);
  return true;
}

Settings SamplerVoice() {
  return {{"Osc1Vol", 0.0f}, {"Osc2Vol", 0.0f}, {"Osc3Vol", 0.0f}, {"SmpVol", 0.7f}, {"SmpKeyTk", 1.0f}, {"DlyEnbl", 0.0f}};
}

std::vector<std::string> FluidSynth(const std::string &folder, const char *midi) {
  return {"fluidsynth", "-ni", "-R", "0", "-C", "0", "-r", "48000", "-T", "wav", "-F", folder + "/out.wav",
          folder + "/tone.sf2", folder + "/" + midi};
}

void SamplerVoiceAgainstFluidSynth(benchmark::State &state) {
  PinToOneCore();
  TemporaryFolder folder;
  std::string writer = std::string(TAMSINE_BENCH_DIR) + "/soundfont_write.py";
  std::string seconds = std::to_string(kSeconds);
  std::vector<float> frames;
  if (ChildSeconds({"python3", writer, folder.path, std::to_string(kVoices), "0.02"}) < 0 ||
      ChildSeconds({"mv", folder.path + "/notes.mid", folder.path + "/startup.mid"}) < 0 ||
      ChildSeconds({"python3", writer, folder.path, std::to_string(kVoices), seconds}) < 0 ||
      !ReadTone(folder.path + "/tone.wav", &frames)) {
    state.SkipWithError("soundfont_write.py could not be run");
    return;
  }
  float loopEnd = (float)(frames.size() - 5);
  CompareWithPeer(
      state, "fluidsynth",
      [&] {
        SampleZone zone = LoopingZone(&frames, kRate, kLoopStart, loopEnd);
        Instance instance(SamplerVoice(), kVoices, kRate, &zone);
        return VoicesPerCore(&instance, kVoices, kSeconds, kRate);
      },
      [&] {
        return PeerVoicesPerCore(FluidSynth(folder.path, "notes.mid"), FluidSynth(folder.path, "startup.mid"),
                                 kVoices, kSeconds);
      });
}

struct Registration {
  Registration() {
    ForEachVariant("SamplerVoiceAgainstFluidSynth", kIterations,
                   [](benchmark::State &state, int) { SamplerVoiceAgainstFluidSynth(state); });
  }
} registration;

}  // namespace

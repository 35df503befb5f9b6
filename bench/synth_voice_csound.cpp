// The synth voice against Csound: two sawtooth oscillators, a resonant low-pass filter, two envelopes
// (amplifier and filter) and one LFO (vibrato), 32 held notes at 48 kHz, in voices per core (voices
// times seconds of audio per CPU second). Each iteration renders the same length of audio with
// Tamsine (this thread's CPU time) and with Csound (vco2 saws, svfilter low-pass, two madsr, one lfo,
// ksmps 32, written with -o; the child's CPU time less that of a run whose notes last a moment), so
// the ratio comes from one moment of the machine.
//
// Needs the csound program (Debian package csound). Run pinned to one core:
//   taskset -c 3 build/release/bench/bench_synth_voice_csound
// The initial patch's delay is switched off: the peers play without effects.
// Counters: tamsine and csound voices per core, and their ratio (min, median, max over the iterations).
#include <cstdio>

#include "bench/voice_bench.h"

namespace {

using namespace voice_bench;

Settings SynthVoice() {
  return {{"Osc1Vol", 0.7f},   {"Osc1Wave", Option(2)},  {"Osc2Vol", 0.7f},
          {"Osc2Wave", Option(2)}, {"Osc2Fine", 0.52f},  {"FltCut", 0.45f},
          {"FltRes", 0.7f},    {"FltMode", Option(0)},   {"Env1Dest1", Destination("FltCut")},
          {"Env1Amt1", 0.8f},  {"LFO1Dest1", Destination("Osc1Fine")}, {"LFO1Amt1", 0.55f},  {"DlyEnbl", 0.0f}};
}

// A Csound document for the same voice, its notes lasting `seconds`.
std::string CsoundDocument(const std::string &folder, const char *name, double seconds) {
  std::string path = folder + "/" + name;
  FILE *file = fopen(path.c_str(), "w");
  if (!file) return "";
  fprintf(file,
          "<CsoundSynthesizer>\n<CsOptions>\n-d -m0 -W -o %s/out.wav\n</CsOptions>\n<CsInstruments>\n"
          "sr = 48000\nksmps = 32\nnchnls = 2\n0dbfs = 1\n"
          "instr 1\n"
          "  icps = cpsmidinn(p4)\n"
          "  kamp madsr 0.01, 0.2, 0.7, 0.3\n"
          "  kcut madsr 0.05, 0.4, 0.3, 0.3\n"
          "  kvib lfo 0.01, 5, 0\n"
          "  a1 vco2 0.1, icps * (1 + kvib)\n"
          "  a2 vco2 0.1, icps * 1.005 * (1 + kvib)\n"
          "  alow, ahigh, aband svfilter a1 + a2, 500 + 3000 * kcut, 5\n"
          "  aout = alow * kamp\n"
          "  outs aout, aout\n"
          "endin\n</CsInstruments>\n<CsScore>\n",
          folder.c_str());
  for (int v = 0; v < kVoices; v++) fprintf(file, "i 1 0 %g %d\n", seconds, 36 + v);
  fprintf(file, "</CsScore>\n</CsoundSynthesizer>\n");
  fclose(file);
  return path;
}

void SynthVoiceAgainstCsound(benchmark::State &state) {
  PinToOneCore();
  TemporaryFolder folder;
  std::string full = CsoundDocument(folder.path, "voice.csd", kSeconds);
  std::string startup = CsoundDocument(folder.path, "startup.csd", 0.01);
  CompareWithPeer(
      state, "csound",
      [&] {
        Instance instance(SynthVoice(), kVoices, kRate);
        return VoicesPerCore(&instance, kVoices, kSeconds, kRate);
      },
      [&] { return PeerVoicesPerCore({"csound", full}, {"csound", startup}, kVoices, kSeconds); });
}

struct Registration {
  Registration() {
    ForEachVariant("SynthVoiceAgainstCsound", kIterations,
                   [](benchmark::State &state, int) { SynthVoiceAgainstCsound(state); });
  }
} registration;

}  // namespace

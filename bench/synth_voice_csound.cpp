// The synth voice against Csound: two sawtooth oscillators, a resonant low-pass filter, two envelopes
// (amplifier and filter) and one LFO (vibrato), 32 held notes at 48 kHz, in voices per core (voices
// times seconds of audio per CPU second). Each iteration renders the same length of audio with
// Tamsine (this thread's CPU time) and with Csound (vco2 saws, svfilter low-pass, two madsr, one lfo,
// ksmps 32, written with -o; the child's CPU time), so the ratio comes from one moment of the machine.
//
// Needs the csound program (Debian package csound). Run pinned to one core:
//   taskset -c 3 build/release/bench/bench_synth_voice_csound
// Counters: tamsine and csound voices per core, and their ratio (min, median, max over the iterations).
#include <unistd.h>

#include <cstdio>

#include "bench/voice_bench.h"

namespace {

using namespace voice_bench;

const float kRate = 48000.0f;
const int kVoices = 32;
const double kSeconds = 4.0;
const int kIterations = 5;

Settings SynthVoice() {
  return {{"Osc1Vol", 0.7f},   {"Osc1Wave", Option(2)},  {"Osc2Vol", 0.7f},
          {"Osc2Wave", Option(2)}, {"Osc2Fine", 0.52f},  {"FltCut", 0.45f},
          {"FltRes", 0.7f},    {"FltMode", Option(0)},   {"Env1Dest1", Destination("FltCut")},
          {"Env1Amt1", 0.8f},  {"LFO1Dest1", Destination("Osc1Fine")}, {"LFO1Amt1", 0.55f}};
}

// The Csound document for the same voice and notes, written once into a temporary folder.
std::string CsoundDocument(const std::string &folder) {
  std::string path = folder + "/voice.csd";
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
  for (int v = 0; v < kVoices; v++) fprintf(file, "i 1 0 %g %d\n", kSeconds, 36 + v);
  fprintf(file, "</CsScore>\n</CsoundSynthesizer>\n");
  fclose(file);
  return path;
}

void SynthVoiceAgainstCsound(benchmark::State &state, int) {
  PinToOneCore();
  char folder[] = "/tmp/tamsine-bench.XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string document = CsoundDocument(folder);
  std::vector<double> ours, theirs, ratio;
  for (auto _ : state) {
    Instance instance(SynthVoice(), kVoices, kRate);
    double start = ThreadSeconds();
    instance.Render(kSeconds, kRate);
    double tamsine = kVoices * kSeconds / (ThreadSeconds() - start);
    double child = ChildSeconds({"csound", document});
    if (child <= 0) {
      state.SkipWithError("csound could not be run");
      break;
    }
    double csound = kVoices * kSeconds / child;
    ours.push_back(tamsine);
    theirs.push_back(csound);
    ratio.push_back(tamsine / csound);
  }
  ReportSpread(state, "tamsine", ours);
  ReportSpread(state, "csound", theirs);
  ReportSpread(state, "ratio", ratio);
  std::string out = std::string(folder) + "/out.wav";
  unlink(out.c_str());
  unlink(document.c_str());
  rmdir(folder);
}

struct Registration {
  Registration() {
    ForEachVariant("SynthVoiceAgainstCsound", kIterations, [](benchmark::State &state, int variant) {
      SynthVoiceAgainstCsound(state, variant);
    });
  }
} registration;

}  // namespace

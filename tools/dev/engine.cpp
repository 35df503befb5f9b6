// tamsine-dev engine commands: params, format, variants, render.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/dispatch.h"
#include "engine/parameters.h"
#include "engine/render_step.h"
#include "startup/startup.h"
#include "tools/dev/dev.h"
#include "tools/dev/midi_file.h"
#include "tools/dev/parameter_args.h"
#include "tools/dev/patches.h"
#include "tools/dev/wav_writer.h"

// Turns command-line text into engine calls for four subcommands and prints or writes what comes
// back. The parsing helpers return false on bad input and leave the caller to stop with exit code
// 1. The format and render commands work on a temporary DevSynth, whose destructor releases the
// plugin on every return after its creation. Rendering has a fixed order: options, MIDI file,
// length limits, engine variant, patch or default sample, --set values, then a loop that feeds
// MIDI and audio block by block. The parsed MIDI data has no owning object, so the early returns
// after parsing free it by hand.
bool DevParseNumber(const char *text, double *value) {
  char *end = nullptr;
  double parsed = strtod(text, &end);
  // Text with no digits leaves end at the start, and trailing characters, as in "12x", leave it
  // before the final zero. The finite test refuses "inf", "nan" and overflow such as "1e999". On
  // failure *value keeps its old content.
  if (end == text || *end != 0 || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

// Splits at the first '=' and prints its own error, so callers only have to return 1. Numbers
// outside 0 to 1 are clamped, not refused: "X=1.7" stores 1. *parameter is already overwritten
// when a later check fails, so use it only after true.
bool DevParseParameterSet(const char *text, int *parameter, float *value) {
  const char *equals = strchr(text, '=');
  if (!equals) {
    DevFail("expected IDENT=VALUE, got '%s'", text);
    return false;
  }
  char identifier[64];
  size_t length = (size_t)(equals - text);
  // Names are cut to 63 bytes to leave room for the closing zero; the lookup and the error message
  // both see the cut name.
  if (length >= sizeof identifier) length = sizeof identifier - 1;
  memcpy(identifier, text, length);
  identifier[length] = 0;
  *parameter = ParameterFindByIdentifier(identifier);
  if (*parameter < 0) {
    DevFail("unknown parameter '%s'", identifier);
    return false;
  }
  double number;
  if (!DevParseNumber(equals + 1, &number)) {
    DevFail("'%s' is not a number", equals + 1);
    return false;
  }
  *value = number < 0.0 ? 0.0f : number > 1.0 ? 1.0f : (float)number;
  return true;
}

namespace {

// An initialised instance for one command.
struct DevSynth {
  // This initialiser runs before the constructor body, so PluginInitialise receives a block that
  // is already zeroed.
  MyPlugin *plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
  DevSynth() { PluginInitialise(plugin); }
  ~DevSynth() {
    PluginDestroy(plugin);
    free(plugin);
  }
  // Writes the live value and the patch value together so that the two agree. The index is not
  // checked here; it must come from a successful parameter lookup.
  void Set(int parameter, float value) {
    plugin->synth.liveParameters[parameter] = value;
    plugin->patch.values[parameter] = value;
  }
};

// Standard MIDI Files this tool plays are small; a huge file is a mistake.
constexpr uint64_t kMidiFileMaximum = 64u << 20;
// The longest render, tail included.
constexpr double kRenderMaximumSeconds = 3600;

}  // namespace

int DevCommandParams(int argc, char **) {
  if (argc != 0) return DevFail("params takes no arguments");
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    const ParameterDescriptor &row = parameterTable[i];
    // One tab-separated line per parameter, in table order. Nine significant digits are enough to
    // read a float back exactly.
    printf("%d\t%s\t%s\t%d\t%.9g\t%.9g\t%d\t%d\t%d\n", i, row.name, row.identifier, row.kind,
           (double)row.defaultValue, (double)row.initialValue, row.modulatable, row.enablingSwitch,
           parameterSteps[i]);
  }
  return 0;
}

int DevCommandFormat(int argc, char **argv) {
  if (argc < 2) return DevFail("usage: format IDENT VALUE [--set IDENT=VALUE]...");
  int parameter = ParameterFindByIdentifier(argv[0]);
  if (parameter < 0) return DevFail("unknown parameter '%s'", argv[0]);
  double value;
  // Out-of-range values are refused here, whereas --set clamps them: 1.2 fails as VALUE but
  // becomes 1 in a --set.
  if (!DevParseNumber(argv[1], &value) || value < 0 || value > 1) {
    return DevFail("VALUE is a parameter value from 0 to 1, not '%s'", argv[1]);
  }
  DevSynth synth;
  for (int i = 2; i < argc; i++) {
    // A --set at the very end has no value after it and is reported as unexpected.
    if (strcmp(argv[i], "--set") != 0 || i + 1 >= argc) return DevFail("unexpected argument '%s'", argv[i]);
    int setParameter;
    float setValue;
    if (!DevParseParameterSet(argv[++i], &setParameter, &setValue)) return 1;
    synth.Set(setParameter, setValue);
  }
  char text[256];
  // VALUE is handed straight to the formatter and not stored in the synth; only the --set values
  // change the state it is formatted against.
  ParameterFormatValue(&synth.plugin->synth, parameter, text, sizeof text, false, (float)value);
  printf("%s\n", text);
  return 0;
}

int DevCommandVariants(int argc, char **) {
  if (argc != 0) return DevFail("variants takes no arguments");
  // No DevSynth is created in this command, so it runs processor detection itself before asking
  // which variants are supported.
  CPUFeaturesDetect();
  for (int i = 0; i < EngineVariantCount(); i++) {
    printf("%s %s\n", EngineVariantName(i), EngineVariantSupported(i) ? "supported" : "unsupported");
  }
  printf("selected: %s\n", EngineVariantName(EngineVariantSelected()));
  return 0;
}

int DevCommandRender(int argc, char **argv) {
  const char *midiPath = nullptr, *outPath = nullptr, *patchPath = nullptr, *variantName = nullptr;
  double rate = 48000, block = 256, tempo = 135, tail = 2;
  // Held back until the synth exists and its patch is loaded.
  std::vector<std::pair<int, float>> sets;
  for (int i = 0; i < argc; i++) {
    const char *option = argv[i];
    if (i + 1 >= argc) return DevFail("option '%s' needs a value", option);
    const char *value = argv[++i];
    double number = 0;
    // Numeric options are parsed once here, so their branches below check only the range.
    bool numeric = strcmp(option, "--rate") == 0 || strcmp(option, "--block") == 0 ||
                   strcmp(option, "--tempo") == 0 || strcmp(option, "--tail") == 0;
    if (numeric && !DevParseNumber(value, &number)) return DevFail("%s: '%s' is not a number", option, value);
    if (strcmp(option, "--midi") == 0) {
      midiPath = value;
    } else if (strcmp(option, "--out") == 0) {
      outPath = value;
    } else if (strcmp(option, "--patch") == 0) {
      patchPath = value;
    } else if (strcmp(option, "--variant") == 0) {
      variantName = value;
    } else if (strcmp(option, "--set") == 0) {
      int parameter;
      float setValue;
      if (!DevParseParameterSet(value, &parameter, &setValue)) return 1;
      sets.push_back({parameter, setValue});
    } else if (strcmp(option, "--rate") == 0) {
      if (number < 1000 || number > 1000000 || number != floor(number)) {
        return DevFail("--rate must be a whole number of hertz from 1000 to 1000000");
      }
      rate = number;
    } else if (strcmp(option, "--block") == 0) {
      if (number < 1 || number > 65536 || number != floor(number)) return DevFail("--block must be 1 to 65536 frames");
      block = number;
    } else if (strcmp(option, "--tempo") == 0) {
      if (number <= 0) return DevFail("--tempo must be above 0");
      tempo = number;
    } else if (strcmp(option, "--tail") == 0) {
      if (number < 0 || number > 3600) return DevFail("--tail must be 0 to 3600 seconds");
      tail = number;
    } else {
      return DevFail("unknown option '%s'", option);
    }
  }
  if (!midiPath || !outPath) return DevFail("usage: render --midi FILE.mid --out FILE.wav [options]");

  uint64_t size;
  uint8_t *bytes = DevReadFile(midiPath, kMidiFileMaximum, &size);
  if (!bytes) return 1;
  MidiFile midi;
  const char *reason;
  bool parsed = MidiFileParse(bytes, size, &midi, &reason);
  // Freed before the result is checked, so one call covers both outcomes. Neither midi nor reason
  // may point into these bytes.
  free(bytes);
  if (!parsed) return DevFail("%s: %s", midiPath, reason);
  double seconds = midi.lastSeconds + tail;
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(seconds <= kRenderMaximumSeconds)) {
    MidiFileFree(&midi);
    return DevFail("'%s' with a tail of %g s would render %.6g s of audio; at most %.0f s are rendered", midiPath,
                   tail, seconds, kRenderMaximumSeconds);
  }
  // A partial last frame is rounded up. A last event at 10.5 s with a 2 s tail at 48000 Hz gives
  // 12.5 s, or 600000 frames.
  uint64_t totalFrames = (uint64_t)ceil(seconds * rate);
  if (totalFrames > kWavWriterMaximumFrames) {
    MidiFileFree(&midi);
    return DevFail("%.6g s at %.0f Hz is more than a WAV file holds (4 GB)", seconds, rate);
  }

  DevSynth synth;
  if (variantName) {
    int variant = EngineVariantFind(variantName);
    if (variant < 0) {
      MidiFileFree(&midi);
      return DevFail("unknown variant '%s'", variantName);
    }
    if (!EngineVariantForce(variant)) {
      MidiFileFree(&midi);
      return DevFail("this processor cannot run variant '%s'", variantName);
    }
  }
  // Every render starts with its sample in place, the default one included, so renders repeat.
  if (patchPath && !DevLoadPatch(synth.plugin, patchPath)) {
    MidiFileFree(&midi);
    return 1;
  }
  if (!patchPath) SynthDispatchMessage(&synth.plugin->synth, SYNTH_MESSAGE_SAMPLE_WAIT, false, nullptr);
  // Applied after the patch so that --set overrides it; when a parameter is repeated, the last
  // value wins.
  for (auto &[parameter, value] : sets) synth.Set(parameter, value);

  WavWriter writer;
  if (!WavWriterBegin(&writer, outPath, totalFrames, (uint32_t)rate)) {
    MidiFileFree(&midi);
    EngineVariantForce(-1);
    return DevFail("cannot write '%s'", outPath);
  }
  SynthInstance *instance = &synth.plugin->synth;
  uint64_t blockFrames = (uint64_t)block;
  // Two floats per frame: the default block of 256 frames needs 512. A shorter last block uses
  // only the front.
  std::vector<float> output(blockFrames * 2);
  size_t nextEvent = 0;
  // The clock keeps the address of tempo, so that variable must outlive the loop.
  SynthRenderClock clock{nullptr, (double)rate, &tempo};
  for (uint64_t start = 0; start < totalFrames && !writer.failed; start += blockFrames) {
    // With 600000 frames and blocks of 256, 2343 full blocks are followed by one of 192.
    uint64_t frames = totalFrames - start < blockFrames ? totalFrames - start : blockFrames;
    // MIDI reaches the instance between blocks, as the host's input does.
    double blockEnd = (double)(start + frames) / rate;
    // An event is sent before the block that contains it, so it can sound up to one block early:
    // at 48000 Hz and 256 frames, an event at 0.005 s goes in before frame 0. One exactly on the
    // block's end waits for the next block. The scan relies on events being in time order.
    while (nextEvent < midi.count && midi.events[nextEvent].seconds < blockEnd) {
      const MidiFileEvent &event = midi.events[nextEvent++];
      MIDIProcessMessage(synth.plugin, event.status, event.data1, event.data2);
    }
    SynthRenderStep(instance, &clock, output.data(), frames);
    WavWriterAppend(&writer, output.data(), frames);
  }
  MidiFileFree(&midi);
  EngineVariantForce(-1);
  if (!WavWriterFinish(&writer)) return DevFail("cannot write '%s'", outPath);
  return 0;
}

// Build-time compiler of the factory patches: reads the patch sources (resources/patches/<Category>.patches)
// and writes OUT/patches/<Category>/<Name>.synthpatch, as the program saves a patch.
//
// Usage: tamsine-factory-patches INDEX.ini OUT_DIR SOURCE.patches...
//
// A source holds one section per patch, "[LD Saw Lead]", followed by "IDENT=VALUE" lines for the
// parameters that differ from the initial patch, and "sample=NAME" for the factory sample the patch
// refers to (by its name in the factory index; the default sample when absent). Lines starting with ';'
// are comments. The category is the source's file name without its extension.
//
// VALUE is one of:
//   a plain number          the stored value itself (0 to 1)
//   a number with a unit    "0.5s", "20ms", "800Hz", "30%", "-6dB", "7cents", converted by the
//                           parameter's display kind ("%" is -100..100 for bipolar parameters)
//   a text                  the text the program shows for the value ("Sawtooth", "1/16", "on",
//                           "7 semitones", "Filter Cutoff"); every value the parameter can take is
//                           formatted with the program's own formatter and the one showing this text is
//                           chosen, so sources stay readable and can never pick an invalid option.
#include "engine/instance.h"
#include "engine/parameters.h"
#include "engine/patch_image.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr uint64_t kDefaultSample = 0x93BDEE399AF80BD6ull;

[[noreturn]] void Fail(const std::string &where, const std::string &message) {
  fprintf(stderr, "tamsine-factory-patches: %s: %s\n", where.c_str(), message.c_str());
  exit(1);
}

std::string Trim(const std::string &text) {
  size_t start = text.find_first_not_of(" \t\r"), end = text.find_last_not_of(" \t\r");
  return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

// The factory index's sample names, each with its identifier.
std::map<std::string, uint64_t> ReadIndex(const char *path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::map<std::string, uint64_t> names;
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.size() > 2 && line[0] == '[') section = line.substr(1, line.size() - 2);
    if (line.rfind("name=", 0) == 0) names[line.substr(5)] = strtoull(section.c_str(), nullptr, 16);
  }
  return names;
}

int ParameterIndexOf(const std::string &identifier) {
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    if (identifier == parameterTable[i].identifier) return i;
  }
  return -1;
}

// The values a parameter that shows names or steps can take; empty for a continuous parameter.
std::vector<float> Choices(int parameter, int kind) {
  std::vector<float> choices;
  auto fractions = [&](std::initializer_list<float> list) { choices.assign(list); };
  switch (kind) {
    case DISPLAY_KIND_SWITCH: fractions({0.0f, 1.0f}); return choices;
    case DISPLAY_KIND_DELAY_RATIO: fractions({0.0f, 0.5f, 1.0f}); return choices;
    case DISPLAY_KIND_ARP_MODE:
    case DISPLAY_KIND_ARP_RANGE: fractions({0.25f, 0.5f, 0.75f, 1.0f}); return choices;
    case DISPLAY_KIND_OCTAVE_SHIFT: fractions({1 / 16.0f, 1 / 8.0f, 1 / 4.0f, 1 / 2.0f, 1.0f}); return choices;
    case DISPLAY_KIND_MODULATION_DESTINATION:
    case DISPLAY_KIND_MODULATION_SOURCE:
    case DISPLAY_KIND_POLYPHONY:
    case DISPLAY_KIND_OSCILLATOR_WAVEFORM:
    case DISPLAY_KIND_LFO_WAVEFORM:
    case DISPLAY_KIND_REVERB_ALGORITHM:
    case DISPLAY_KIND_DISTORTION_ALGORITHM:
    case DISPLAY_KIND_ARP_TIME:
    case DISPLAY_KIND_FILTER_MODE:
      for (int i = 0; i < 185; i++) choices.push_back((float)(i + 1) / 65536.0f);
      if (kind == DISPLAY_KIND_MODULATION_DESTINATION || kind == DISPLAY_KIND_MODULATION_SOURCE)
        choices.push_back(0.0f);
      return choices;
    default: break;
  }
  int steps = kind == DISPLAY_KIND_TEMPO_SYNC ? displayKinds[kind].stepCount : parameterSteps[parameter];
  for (int k = 0; k < steps; k++) choices.push_back(((float)k + 0.5f) / (float)steps);
  return choices;
}

// The kind the program shows the parameter with, given the values set so far (the LFO rates follow
// their sync switch).
int ResolvedKind(const SynthInstance *instance, int parameter) {
  const ParameterDescriptor &row = parameterTable[parameter];
  if (row.switchParameter >= 0 && instance->liveParameters[row.switchParameter] > 0.5f) return row.alternateKind;
  return row.kind;
}

bool ParseUnit(const std::string &text, int kind, float *value) {
  char *end;
  double number = strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  std::string unit = Trim(end);
  double v;
  if (unit.empty()) {
    v = number;
  } else if ((unit == "s" || unit == "ms") && kind == DISPLAY_KIND_TIME) {
    v = pow(fmax(0, unit == "ms" ? number / 1000 : number) / 16, 0.25);
  } else if (unit == "Hz" && kind == DISPLAY_KIND_FILTER_FREQUENCY) {
    v = log(number / 40) / log(537.5);
  } else if (unit == "Hz" && kind == DISPLAY_KIND_LFO_RATE) {
    v = pow(fmax(0, number) / 100, 0.25);
  } else if (unit == "Hz" && kind == DISPLAY_KIND_PHASER_FREQUENCY) {
    v = (number - 200) / 2000;
  } else if (unit == "Hz" && kind == DISPLAY_KIND_PHASER_RATE) {
    v = number / 2;
  } else if (unit == "%" && kind == DISPLAY_KIND_BIPOLAR_PERCENT) {
    v = (number + 100) / 200;
  } else if (unit == "%") {
    v = number / 100;
  } else if (unit == "dB" && kind == DISPLAY_KIND_DECIBELS) {
    v = (number + 20) / 40;
  } else if (unit == "dB" && (kind == DISPLAY_KIND_VOLUME || kind == DISPLAY_KIND_MASTER_VOLUME)) {
    v = pow(10, number / 20 / (kind == DISPLAY_KIND_VOLUME ? 2 : 3));
  } else if (unit == "cents" && kind == DISPLAY_KIND_CENTS) {
    v = (number + 50) / 100;
  } else {
    return false;
  }
  if (!(v >= 0 && v <= 1)) return false;
  *value = (float)v;
  return true;
}

float ParseValue(SynthInstance *instance, int parameter, const std::string &text, const std::string &where) {
  int kind = ResolvedKind(instance, parameter);
  std::vector<float> choices = Choices(parameter, kind);
  float live = instance->liveParameters[parameter];
  for (float choice : choices) {
    char shown[128];
    instance->liveParameters[parameter] = choice;  // the polyphony shows the live value
    ParameterFormatValue(instance, parameter, shown, sizeof shown, false, choice);
    instance->liveParameters[parameter] = live;
    if (text == shown && text != "invalid") return choice;
  }
  float value;
  if (ParseUnit(text, kind, &value)) {
    if (!choices.empty() && text.find_first_not_of("0123456789.") != std::string::npos)
      Fail(where, "'" + text + "' is not a value the parameter shows");
    return value;
  }
  Fail(where, "cannot read the value '" + text + "'");
}

struct PatchText {
  std::string name;
  std::string where;
  std::vector<std::pair<std::string, std::string>> lines;  // key, value
  std::vector<std::string> lineWhere;
};

std::vector<PatchText> ReadSource(const std::string &path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::vector<PatchText> patches;
  std::string line;
  for (int number = 1; std::getline(in, line); number++) {
    line = Trim(line);
    std::string where = path + ":" + std::to_string(number);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') Fail(where, "a section header lacks its ']'");
      patches.push_back({line.substr(1, line.size() - 2), where, {}, {}});
      continue;
    }
    size_t equals = line.find('=');
    if (patches.empty() || equals == std::string::npos) Fail(where, "expected [NAME] or IDENT=VALUE");
    patches.back().lines.push_back({Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
    patches.back().lineWhere.push_back(where);
  }
  return patches;
}

// Two capital letters and a blank, then the rest of the name, as the patch display and browser show it.
bool HasCategoryPrefix(const std::string &name) {
  return name.size() > 3 && isupper((unsigned char)name[0]) && isupper((unsigned char)name[1]) && name[2] == ' ';
}

void WritePatch(const std::string &path, const PatchImage &image, uint64_t sample) {
  uint8_t bytes[PATCH_IMAGE_SIZE + PATCH_SAMPLE_REFERENCE_SIZE];
  PatchImageEncode(&image, bytes);
  bytes[PATCH_IMAGE_SIZE] = 1;
  for (int i = 0; i < 8; i++) bytes[PATCH_IMAGE_SIZE + 1 + i] = (uint8_t)(sample >> (8 * i));
  FILE *out = fopen(path.c_str(), "wb");
  if (!out || fwrite(bytes, 1, sizeof bytes, out) != sizeof bytes || fclose(out) != 0) Fail(path, "cannot be written");
}

std::string CategoryOf(const std::string &sourcePath) {
  std::string file = sourcePath.substr(sourcePath.find_last_of('/') + 1);
  return file.substr(0, file.find('.'));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: tamsine-factory-patches INDEX.ini OUT_DIR SOURCE.patches...\n");
    return 1;
  }
  std::map<std::string, uint64_t> samples = ReadIndex(argv[1]);
  std::string out = std::string(argv[2]) + "/patches";
  mkdir(out.c_str(), 0775);
  static SynthInstance instance;
  std::map<std::string, std::string> seen;
  for (int a = 3; a < argc; a++) {
    std::string category = CategoryOf(argv[a]);
    std::string folder = out + "/" + category;
    mkdir(folder.c_str(), 0775);
    for (const PatchText &source : ReadSource(argv[a])) {
      if (!HasCategoryPrefix(source.name) || source.name.size() >= PATCH_NAME_SIZE ||
          source.name.find_first_of("./") != std::string::npos)
        Fail(source.where, "a patch name is two capitals, a blank and a name without '.' or '/'");
      if (seen.count(source.name)) Fail(source.where, "the name is also used at " + seen[source.name]);
      seen[source.name] = source.where;

      PatchImage image = {};
      image.magic = PATCH_MAGIC;
      image.version = PATCH_VERSION;
      memcpy(image.name, source.name.data(), source.name.size());
      for (int i = 0; i < PARAMETER_COUNT; i++) image.values[i] = parameterTable[i].initialValue;
      memcpy(instance.liveParameters, image.values, sizeof instance.liveParameters);
      uint64_t sample = kDefaultSample;
      for (size_t l = 0; l < source.lines.size(); l++) {
        const std::string &key = source.lines[l].first, &value = source.lines[l].second;
        const std::string &where = source.lineWhere[l];
        if (key == "sample") {
          if (!samples.count(value)) Fail(where, "no factory sample is named '" + value + "'");
          sample = samples[value];
          continue;
        }
        int parameter = ParameterIndexOf(key);
        if (parameter < 0) Fail(where, "no parameter is named '" + key + "'");
        image.values[parameter] = ParseValue(&instance, parameter, value, where);
        instance.liveParameters[parameter] = image.values[parameter];
      }
      WritePatch(folder + "/" + source.name + ".synthpatch", image, sample);
    }
  }
  return 0;
}

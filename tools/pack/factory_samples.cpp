// Build-time generator of the factory samples: reads resources/samples/factory.ini, synthesises each sound
// as a WAV file, imports it with the program's WAV importer into OUT/store/<IDENTIFIER>.dat and writes
// the factory index OUT/store/index.ini.
//
// Usage: tamsine-factory-samples SOURCE.ini OUT_DIR
#include "host/platform.h"
#include "runtime/hash.h"
#include "runtime/wav_decode.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Section = std::map<std::string, std::string>;

struct SampleSource {
  std::string key;
  Section values;
};

std::vector<SampleSource> ReadSources(const char *path) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "tamsine-factory-samples: cannot read %s\n", path);
    exit(1);
  }
  std::vector<SampleSource> sources;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      sources.push_back({line.substr(1, line.find(']') - 1), {}});
    } else if (!sources.empty() && line.find('=') != std::string::npos) {
      size_t equals = line.find('=');
      sources.back().values[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return sources;
}

const std::string &Value(const SampleSource &source, const char *key) {
  auto found = source.values.find(key);
  if (found == source.values.end()) {
    fprintf(stderr, "tamsine-factory-samples: [%s] lacks \"%s\"\n", source.key.c_str(), key);
    exit(1);
  }
  return found->second;
}

double Number(const SampleSource &source, const char *key) { return atof(Value(source, key).c_str()); }

double NumberOr(const SampleSource &source, const char *key, double fallback) {
  auto found = source.values.find(key);
  return found == source.values.end() ? fallback : atof(found->second.c_str());
}

// A list of numbers separated by blanks ("1 0.5 0.25"), or the fallback when the key is absent.
std::vector<double> Numbers(const SampleSource &source, const char *key, std::vector<double> fallback) {
  auto found = source.values.find(key);
  if (found == source.values.end()) return fallback;
  std::vector<double> numbers;
  std::istringstream words(found->second);
  for (double x; words >> x;) numbers.push_back(x);
  return numbers;
}

// A fixed generator so that the factory samples, and so their identifiers, never change between builds.
struct Noise {
  uint32_t state = 0x2545F491;
  float Next() {
    state = state * 1103515245u + 12345u;
    return (float)((state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
  }
};

double Wave(const std::string &wave, double phase) {
  double p = phase - floor(phase);
  if (wave == "sine") return sin(2 * M_PI * p);
  if (wave == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
  if (wave == "square") return p < 0.5 ? 1 : -1;
  return 2 * p - 1;  // saw
}

double KeyFrequency(double key) { return 440.0 * pow(2.0, (key - 69) / 12.0); }

struct Sound {
  std::vector<std::vector<float>> channels;
  int64_t loopStart = -1, loopEnd = -1;  // a "smpl" loop when set
  int wavetableFrame = 0;                // a "clm " marker when set
};

// Loops the sound over whole cycles of `frequency` after the attack.
void LoopWholeCycles(Sound *sound, double frequency, double attack, int rate, int frames) {
  double period = rate / frequency;
  int64_t start = (int64_t)ceil(attack * rate);
  int64_t cycles = (int64_t)((frames - start) / period);
  sound->loopStart = start;
  sound->loopEnd = start + (int64_t)llround(cycles * period);
}

// Unison voices of a waveform; each channel gets its own spread so that stereo sources are wide.
Sound MakeTone(const SampleSource &source, int rate, int channelCount, int frames) {
  Sound sound;
  double frequency = KeyFrequency(Number(source, "root"));
  int voices = (int)Number(source, "voices");
  double detune = Number(source, "detune");
  double attack = Number(source, "attack");
  const std::string &wave = Value(source, "wave");
  LoopWholeCycles(&sound, frequency, attack, rate, frames);
  double loopLength = (double)(sound.loopEnd - sound.loopStart);
  for (int c = 0; c < channelCount; c++) {
    std::vector<float> out(frames);
    for (int v = 0; v < voices; v++) {
      double spread = voices > 1 ? (double)v / (voices - 1) * 2 - 1 : 0;
      double f = frequency * pow(2.0, spread * detune * (c ? -1 : 1) / 1200.0);
      // Each detuned voice completes whole cycles in the loop, so that the loop joins seamlessly.
      if (voices > 1) f = fmax(1, round(f * loopLength / rate)) * rate / loopLength;
      double phase = 0.17 * v + 0.31 * c;
      for (int i = 0; i < frames; i++) out[i] += (float)(Wave(wave, phase + f * i / rate) / voices);
    }
    for (int i = 0; i < frames && i < attack * rate; i++) out[i] *= (float)(i / (attack * rate));
    sound.channels.push_back(out);
  }
  return sound;
}

// Harmonics with the given amplitudes (the first is the fundamental), each channel with its own phases.
Sound MakeAdditive(const SampleSource &source, int rate, int channelCount, int frames) {
  Sound sound;
  double frequency = KeyFrequency(Number(source, "root"));
  double attack = Number(source, "attack");
  std::vector<double> harmonics = Numbers(source, "harmonics", {1});
  double sum = 0;
  for (double a : harmonics) sum += fabs(a);
  for (int c = 0; c < channelCount; c++) {
    std::vector<float> out(frames);
    for (size_t h = 0; h < harmonics.size(); h++) {
      double f = frequency * (double)(h + 1), phase = 0.37 * (double)h * (c + 1);
      if (f >= rate / 2.0) break;
      for (int i = 0; i < frames; i++) out[i] += (float)(harmonics[h] / sum * sin(2 * M_PI * (phase + f * i / rate)));
    }
    for (int i = 0; i < frames && i < attack * rate; i++) out[i] *= (float)(i / (attack * rate));
    sound.channels.push_back(out);
  }
  LoopWholeCycles(&sound, frequency, attack, rate, frames);
  return sound;
}

// Two-operator frequency modulation: a sine carrier at the root's pitch, a modulator at `ratio` times it
// whose index falls from `index` with `indexdecay` seconds per 60 dB; the amplitude falls likewise in
// `decay` seconds (0: it holds, and the tone loops over whole cycles).
Sound MakeFM(const SampleSource &source, int rate, int frames) {
  Sound sound;
  double frequency = KeyFrequency(Number(source, "root"));
  double ratio = Number(source, "ratio"), index = Number(source, "index");
  double indexDecay = NumberOr(source, "indexdecay", 0), decay = NumberOr(source, "decay", 0);
  std::vector<float> out(frames);
  for (int i = 0; i < frames; i++) {
    double t = (double)i / rate;
    double depth = index * (indexDecay > 0 ? exp(-t * 6.9 / indexDecay) : 1);
    double amplitude = (decay > 0 ? exp(-t * 6.9 / decay) : 1) * fmin(1, t / 0.002);
    out[i] = (float)(amplitude * sin(2 * M_PI * frequency * t + depth * sin(2 * M_PI * frequency * ratio * t)));
  }
  sound.channels.push_back(out);
  if (decay <= 0 && indexDecay <= 0) LoopWholeCycles(&sound, frequency, 0.002, rate, frames);
  return sound;
}

Sound MakePluck(const SampleSource &source, int rate, int frames) {
  Sound sound;
  Noise noise;
  int period = (int)lround(rate / KeyFrequency(Number(source, "root")));
  double feedback = pow(0.001, 1.0 / (Number(source, "decay") * rate / period));
  std::vector<float> line(period);
  for (float &x : line) x = noise.Next();
  std::vector<float> out(frames);
  for (int i = 0; i < frames; i++) {
    int j = i % period;
    float next = line[(j + 1) % period];
    out[i] = line[j];
    line[j] = (float)(feedback * 0.5 * (line[j] + next));
  }
  sound.channels.push_back(out);
  return sound;
}

Sound MakeDrum(const SampleSource &source, int rate, int frames) {
  Sound sound;
  Noise noise;
  double start = Number(source, "start"), end = Number(source, "end"), decay = Number(source, "decay");
  double noiseAmount = NumberOr(source, "noise", 0), noiseDecay = NumberOr(source, "noisedecay", decay);
  std::vector<float> out(frames);
  double phase = 0;
  for (int i = 0; i < frames; i++) {
    double t = (double)i / rate;
    double f = end + (start - end) * exp(-t * 30);
    phase += f / rate;
    double click = t < 0.004 ? noise.Next() * (1 - t / 0.004) * 0.5 : 0;
    double rattle = noiseAmount > 0 ? noiseAmount * noise.Next() * exp(-t * 6.9 / noiseDecay) : 0;
    out[i] = (float)((sin(2 * M_PI * phase) + click) * exp(-t * 6.9 / decay) + rattle);
  }
  sound.channels.push_back(out);
  return sound;
}

// Struck partials: `ratios` to the root's frequency, each falling by 60 dB in its `decays` seconds.
Sound MakeBell(const SampleSource &source, int rate, int frames) {
  std::vector<double> ratios = Numbers(source, "ratios", {1.0, 2.76, 5.40, 8.93});
  std::vector<double> decays = Numbers(source, "decays", {1.4, 0.9, 0.5, 0.3});
  Sound sound;
  double frequency = KeyFrequency(Number(source, "root"));
  std::vector<float> out(frames);
  for (size_t p = 0; p < ratios.size() && p < decays.size(); p++) {
    if (frequency * ratios[p] >= rate / 2.0) continue;
    for (int i = 0; i < frames; i++) {
      double t = (double)i / rate;
      out[i] += (float)(sin(2 * M_PI * frequency * ratios[p] * t) * exp(-t * 6.9 / decays[p]) / (p + 1));
    }
  }
  sound.channels.push_back(out);
  return sound;
}

// A two-pole resonator at `frequency` whose poles lie at `radius` (below 1; nearer 1 rings longer).
struct Resonator {
  double a1, a2, gain, y1 = 0, y2 = 0;
  Resonator(double frequency, double radius, int rate) {
    double w = 2 * M_PI * frequency / rate;
    a1 = 2 * radius * cos(w);
    a2 = -radius * radius;
    gain = 1 - radius;
  }
  double Run(double x) {
    double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// White noise, optionally through one-pole filters (`low`, `high` in Hz) or a band (`band` Hz, `q`), in
// `bursts` short bursts (a clap), falling by 60 dB in `decay` seconds. Without a decay it loops.
Sound MakeNoise(const SampleSource &source, int rate, int channelCount, int frames) {
  Sound sound;
  Noise noise;
  double low = NumberOr(source, "low", 0), high = NumberOr(source, "high", 0), band = NumberOr(source, "band", 0);
  double decay = NumberOr(source, "decay", 0);
  int bursts = (int)NumberOr(source, "bursts", 0);
  for (int c = 0; c < channelCount; c++) {
    std::vector<float> out(frames);
    double lowState = 0, highState = 0, previous = 0;
    double lowCoefficient = low > 0 ? 1 - exp(-2 * M_PI * low / rate) : 1;
    double highCoefficient = high > 0 ? exp(-2 * M_PI * high / rate) : 0;
    double centre = band > 0 ? band : 1000;
    Resonator resonator(centre, exp(-M_PI * centre / rate / NumberOr(source, "q", 2)), rate);
    for (int i = 0; i < frames; i++) {
      double x = noise.Next();
      if (high > 0) {
        highState = highCoefficient * (highState + x - previous);
        previous = x;
        x = highState * 1.5;
      }
      if (low > 0) x = lowState += lowCoefficient * (x - lowState);
      if (band > 0) x = resonator.Run(x) * 4;
      double t = (double)i / rate, envelope = decay > 0 ? exp(-t * 6.9 / decay) : 1;
      if (bursts > 0 && t < bursts * 0.011) envelope = exp(-fmod(t, 0.011) * 400);
      out[i] = (float)(x * envelope);
    }
    sound.channels.push_back(out);
  }
  if (decay <= 0) {
    sound.loopStart = 0;
    sound.loopEnd = frames;
  }
  return sound;
}

Sound MakeSweep(const SampleSource &source, int rate, int channelCount, int frames) {
  Sound sound;
  double start = Number(source, "start"), end = Number(source, "end");
  for (int c = 0; c < channelCount; c++) {
    std::vector<float> out(frames);
    double phase = 0.25 * c;
    for (int i = 0; i < frames; i++) {
      double t = (double)i / frames;
      phase += start * pow(end / start, t) / rate;
      out[i] = (float)(sin(2 * M_PI * phase) * sin(M_PI * t));
    }
    sound.channels.push_back(out);
  }
  return sound;
}

// Two resonators on a sawtooth make a vowel.
Sound MakeVoice(const SampleSource &source, int rate, int frames) {
  Sound sound = MakeTone(source, rate, 1, frames);
  double formants[] = {Number(source, "first"), Number(source, "second")};
  std::vector<float> dry = sound.channels[0], wet(frames);
  for (double formant : formants) {
    Resonator resonator(formant, 0.995, rate);
    for (int i = 0; i < frames; i++) wet[i] += (float)resonator.Run(dry[i]);
  }
  // The resonators pass some of the sawtooth's start as an offset; the loop is centred on zero.
  double mean = 0;
  for (int64_t i = sound.loopStart; i < sound.loopEnd; i++) mean += wet[i];
  mean /= (double)(sound.loopEnd - sound.loopStart);
  for (float &x : wet) x -= (float)mean;
  sound.channels[0] = wet;
  return sound;
}

// One sample of a wavetable frame at `mix` (0 for the first frame, 1 for the last) and `phase` in a cycle:
//   pwm        a pulse whose width narrows from 50 % to 5 %
//   harmonics  band-limited sawtooth partials, from the fundamental alone to 64 partials
//   vowel      harmonics shaped by a formant moving from "oo" through "ah" to "ee"
//   sync       a sawtooth hard-synced at 1 to 5 times the cycle
//   otherwise  a sine morphing into `wave` (sine, triangle, saw, square)
double WavetableFrameSample(const std::string &wave, double mix, double phase) {
  if (wave == "pwm") return phase < 0.5 - 0.45 * mix ? 1 : -1;
  if (wave == "sync") {
    double ratio = 1 + 4 * mix, p = phase * ratio;
    return (2 * (p - floor(p)) - 1) * (1 - phase);
  }
  if (wave == "harmonics" || wave == "vowel") {
    int partials = wave == "vowel" ? 48 : (int)lround(pow(64.0, mix));
    double formant = 2 + 14 * mix, total = 0, sum = 0;
    for (int h = 1; h <= partials; h++) {
      double amplitude = wave == "vowel" ? exp(-pow((h - formant) / 2.5, 2)) + 0.6 * exp(-(h - 1) * 0.8) : 1.0 / h;
      total += amplitude * sin(2 * M_PI * h * phase);
      sum += amplitude;
    }
    return total / sum * 2;
  }
  return (1 - mix) * sin(2 * M_PI * phase) + mix * Wave(wave, phase);
}

Sound MakeWavetable(const SampleSource &source, int channelCount) {
  Sound sound;
  const int size = 2048;
  int frameCount = (int)Number(source, "frames");
  const std::string &wave = Value(source, "wave");
  for (int c = 0; c < channelCount; c++) {
    std::vector<float> out(size * frameCount);
    for (int f = 0; f < frameCount; f++) {
      double mix = frameCount > 1 ? (double)f / (frameCount - 1) : 1;
      // Each frame is centred and scaled to a peak of 1, so that no frame carries an offset.
      std::vector<double> frame(size);
      double mean = 0, peak = 1e-9;
      for (int i = 0; i < size; i++) mean += (frame[i] = WavetableFrameSample(wave, mix, (double)i / size)) / size;
      for (double &x : frame) peak = fmax(peak, fabs(x -= mean));
      for (int i = 0; i < size; i++) out[f * size + i] = (float)(frame[i] / peak);
    }
    sound.channels.push_back(out);
  }
  sound.wavetableFrame = size;
  return sound;
}

void Put16(std::string &out, uint32_t v) { out.append({(char)v, (char)(v >> 8)}); }
void Put32(std::string &out, uint32_t v) { out.append({(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}); }

// A complete WAV file of the sound in the source's sample format.
std::string EncodeWav(const Sound &sound, const std::string &format, int rate) {
  int bits = format == "pcm16" ? 16 : format == "pcm24" ? 24 : 32;
  uint32_t channels = (uint32_t)sound.channels.size();
  size_t frames = sound.channels[0].size();
  std::string data;
  for (size_t i = 0; i < frames; i++) {
    for (uint32_t c = 0; c < channels; c++) {
      float x = fmaxf(-1, fminf(1, sound.channels[c][i] * 0.9f));
      if (bits == 16) {
        Put16(data, (uint32_t)(int32_t)lrintf(x * 32767));
      } else if (bits == 24) {
        int32_t v = (int32_t)lrintf(x * 8388607);
        data.append({(char)v, (char)(v >> 8), (char)(v >> 16)});
      } else {
        uint32_t v;
        memcpy(&v, &x, 4);
        Put32(data, v);
      }
    }
  }
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, 16);
  Put16(body, bits == 32 ? 3 : 1);
  Put16(body, channels);
  Put32(body, (uint32_t)rate);
  Put32(body, (uint32_t)rate * channels * bits / 8);
  Put16(body, channels * bits / 8);
  Put16(body, (uint32_t)bits);
  if (sound.loopEnd > 0) {
    body += "smpl";
    Put32(body, 60);
    for (int i = 0; i < 7; i++) Put32(body, 0);
    Put32(body, 1);  // one loop
    Put32(body, 0);
    Put32(body, 0);  // cue identifier
    Put32(body, 0);  // type: forward
    Put32(body, (uint32_t)sound.loopStart);
    Put32(body, (uint32_t)sound.loopEnd);
    Put32(body, 0);
    Put32(body, 0);
  }
  if (sound.wavetableFrame) {
    char marker[48] = {};
    snprintf(marker, sizeof marker, "%s%d 00000000 wavetable", kSampleWavetableMarker, sound.wavetableFrame);
    body += "clm ";
    Put32(body, sizeof marker);
    body.append(marker, sizeof marker);
  }
  body += "data";
  Put32(body, (uint32_t)data.size());
  body += data;
  std::string file = "RIFF";
  Put32(file, (uint32_t)body.size());
  return file + body;
}

Sound MakeSoundOfKind(const SampleSource &source, int rate, int channels) {
  const std::string &kind = Value(source, "kind");
  if (kind == "wavetable") return MakeWavetable(source, channels);
  int frames = (int)lround(Number(source, "seconds") * rate);
  if (kind == "tone") return MakeTone(source, rate, channels, frames);
  if (kind == "pluck") return MakePluck(source, rate, frames);
  if (kind == "drum") return MakeDrum(source, rate, frames);
  if (kind == "bell") return MakeBell(source, rate, frames);
  if (kind == "noise") return MakeNoise(source, rate, channels, frames);
  if (kind == "additive") return MakeAdditive(source, rate, channels, frames);
  if (kind == "fm") return MakeFM(source, rate, frames);
  if (kind == "sweep") return MakeSweep(source, rate, channels, frames);
  if (kind == "voice") return MakeVoice(source, rate, frames);
  fprintf(stderr, "tamsine-factory-samples: [%s] has the unknown kind \"%s\"\n", source.key.c_str(), kind.c_str());
  exit(1);
}

// The sound of the source's kind, scaled down when it would reach past full scale (the WAV encoding
// would clip it, which makes an offset and distortion).
Sound MakeSound(const SampleSource &source, int rate, int channels) {
  Sound sound = MakeSoundOfKind(source, rate, channels);
  float peak = 0;
  for (const std::vector<float> &channel : sound.channels)
    for (float x : channel) peak = fmaxf(peak, fabsf(x));
  if (peak > 1)
    for (std::vector<float> &channel : sound.channels)
      for (float &x : channel) x /= peak;
  return sound;
}

}  // namespace

// The one platform function the runtime code used here may call (reading a file with a message).
void DialogShowError(MyPlugin *, const char *message) { fprintf(stderr, "tamsine-factory-samples: %s\n", message); }

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: tamsine-factory-samples SOURCE.ini OUT_DIR\n");
    return 1;
  }
  std::string store = std::string(argv[2]) + "/store";
  std::string index;
  for (const SampleSource &source : ReadSources(argv[1])) {
    int rate = (int)Number(source, "rate");
    int channels = (int)Number(source, "channels");
    int root = (int)Number(source, "root");
    bool wavetable = Value(source, "category") == "wavetable";
    std::string wav = EncodeWav(MakeSound(source, rate, channels), Value(source, "format"), rate);

    int32_t rootBytes = root;
    uint64_t identifier = HashFNV1a64(wav.data(), wav.size(), &rootBytes, 4);
    if (source.values.count("identifier")) identifier = strtoull(Value(source, "identifier").c_str(), nullptr, 16);
    char name[32];
    snprintf(name, sizeof name, "/%.16llX.dat", (unsigned long long)identifier);
    std::string path = store + name;
    FILE *out = fopen(path.c_str(), "wb");
    if (!out) {
      fprintf(stderr, "tamsine-factory-samples: cannot write %s\n", path.c_str());
      return 1;
    }
    const char *message = SampleDecodeWAV((const uint8_t *)wav.data(), wav.size(), true,
                                          wavetable ? kSampleResourceWavetable : kSampleResourceSample, root,
                                          fileno(out), 1.0f, nullptr, -1, -1, -1);
    fclose(out);
    if (message) {
      fprintf(stderr, "tamsine-factory-samples: [%s]: %s\n", source.key.c_str(), message);
      return 1;
    }
    char entry[512];
    snprintf(entry, sizeof entry, "\n[%.16llX]\ncategory=%s\nsubcategory=%d\nname=%s\n",
             (unsigned long long)identifier, wavetable ? "wavetable" : "sample", (int)Number(source, "subcategory"),
             Value(source, "name").c_str());
    index += entry;
  }
  std::ofstream(store + "/index.ini", std::ios::binary) << index;
  return 0;
}

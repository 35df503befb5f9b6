// Helpers for the effects tests: render parameters at the initial patch, sub-block rendering, and
// measurements on rendered audio.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include <cstdlib>

#ifndef ENGINE_NS
#define ENGINE_NS engine_generic
#endif
#include "engine/dsp/effects.h"
#include "engine/parameters.h"
#include "tests/engine/audio_measure.h"

namespace effects_test {

using namespace ENGINE_NS;

// A zero-filled render state whose effect lines are freed at the end of the test.
struct FxState {
  SynthVoiceState *s = static_cast<SynthVoiceState *>(calloc(1, sizeof(SynthVoiceState)));
  FxState() = default;
  FxState(const FxState &) = delete;
  FxState &operator=(const FxState &) = delete;
  ~FxState() {
    EffectsFree(s);
    free(s);
  }
  SynthVoiceState *operator->() { return s; }
  operator SynthVoiceState *() { return s; }
};

struct FxParams {
  float v[185] = {};
  FxParams() {
    const float initial[] = {
        1, 0.48f, 0.33f, 0.5f, 0.23f, 0.15f, 1, 0.5f,                 // 112 delay
        0, 0.5f, 8.0f / 9.0f, 0.5f, 0.41f, 0.2f, 0.56f, 0.2f,           // 120 phaser
        0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,                    // 128 equaliser
        0, 0.13f, 0.66f, 1.0f / 65536, 0,                               // 136 reverb
        0, 0.5f, 0.5f, 1.0f / 65536,                                    // 141 distortion
    };
    memcpy(v + P_DlyEnbl, initial, sizeof initial);
  }
  FxParams &Set(int index, float value) {
    v[index] = value;
    return *this;
  }
  // Only the given effect switched on.
  static FxParams Only(int enable) {
    FxParams p;
    p.v[P_DlyEnbl] = 0;
    p.v[enable] = 1;
    return p;
  }
};

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(size_t frames) : left(frames), right(frames) {}
};

inline float OptionOf(int index) { return float(index + 1) / 65536.0f; }

// Step k of a parameter with `steps` steps.
inline float StepValue(int k, int steps) { return (float(k) + 0.5f) / float(steps); }

// Runs the chain over the whole signal in 32-frame sub-blocks, as the block renderer does.
inline void ChainRender(SynthVoiceState *state, const FxParams &p, float rate, float samplesPerBeat, Stereo *s,
                        size_t from = 0, size_t to = SIZE_MAX) {
  if (to > s->left.size()) to = s->left.size();
  for (size_t at = from; at < to; at += ENGINE_SUB_BLOCK) {
    int n = int(std::min<size_t>(ENGINE_SUB_BLOCK, to - at));
    EffectsProcess(state, p.v, rate, samplesPerBeat, &s->left[at], &s->right[at], n);
  }
}

inline Stereo Sine(size_t frames, float frequency, float rate, float amplitude = 0.5f) {
  Stereo s(frames);
  for (size_t i = 0; i < frames; i++) {
    s.left[i] = s.right[i] = amplitude * float(sin(2.0 * M_PI * frequency * double(i) / rate));
  }
  return s;
}

// Amplitude of the component at `frequency` over samples [from, to) (a whole number of its periods).
inline double ToneAmplitude(const std::vector<float> &x, double frequency, double rate, size_t from, size_t to) {
  std::vector<float> part(x.begin() + std::ptrdiff_t(from), x.begin() + std::ptrdiff_t(to));
  return std::sqrt(2.0 * PowerAt(part, frequency, rate));
}

inline double Rms(const std::vector<float> &x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; i++) sum += double(x[i]) * x[i];
  return sqrt(sum / double(to - from));
}

inline size_t PeakIndex(const std::vector<float> &x, size_t from, size_t to) {
  size_t best = from;
  for (size_t i = from; i < to; i++) {
    if (fabsf(x[i]) > fabsf(x[best])) best = i;
  }
  return best;
}

// Level in dB of an amplitude ratio.
inline double AmplitudeDb(double ratio) { return 20.0 * log10(ratio); }

}  // namespace effects_test

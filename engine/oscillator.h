// The three oscillators of a voice: six waveforms, the sawtooth and pulses band-limited by a
// third-order differentiated polynomial above 0.001 cycles per sample, up to seven unison lanes with
// detune and stereo spread (oscillators 1 and 2). Lanes are always computed eight at a time; lanes
// beyond the unison count carry zero gain.
#pragma once

#include <cstdint>

enum OscillatorWaveform : int32_t {
  kWaveSine = 0,
  kWaveTriangle = 1,
  kWaveSawtooth = 2,
  kWavePulse50 = 3,
  kWavePulse25 = 4,
  kWavePulse12 = 5,
};

constexpr int kUnisonLanes = 8;

// Relative frequency offsets of the eight unison lanes.
extern const float UnisonDetuneTable[kUnisonLanes];

// Everything an oscillator needs for one sub-block, worked out once from the parameters.
struct OscillatorSetup {
  float frequency;  // cycles per sample
  float sign;       // +1, or −1 when inverted
  int32_t unisonCount;
  float gainLeft[kUnisonLanes];
  float gainRight[kUnisonLanes];
  float detune;       // Unison Detune squared
  float phaseOffset;  // fraction of a cycle
  int32_t waveform;
  uint8_t disabled;      // Volume exactly 0: not rendered, phases stand still
  uint8_t lowFrequency;  // below 0.001 cycles per sample: the plain waveforms
};

// Option index of an enumerated parameter: trunc(v × 65536 − 1), −1 for 0.
int32_t OptionIndex(float value);

// Pitch of oscillator 0, 1 or 2 as log2 of cycles per sample, for a voice pitch in cents relative to
// key 60 (glide and random detune included). The coarse pitch parameters are already rounded to k/72.
float OscillatorLog2Frequency(int oscillator, const float *params, float cents, float sampleRate);

// The sampler's pitch likewise; it follows the key only when Sampler Key Track is on.
float SamplerLog2Frequency(const float *params, float cents, float sampleRate);

// Sets up oscillator 0, 1 or 2 from the render parameters and its frequency as log2 of cycles per sample.
void OscillatorSetupCompute(OscillatorSetup *setup, int oscillator, float log2Frequency, const float *params);

// Renders n samples (at most 32) into left and right, advancing the eight lane phases.
void OscillatorRender(const OscillatorSetup *setup, float *phases, float *left, float *right, int n);

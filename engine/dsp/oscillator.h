// The three oscillators of a voice: six waveforms, the sawtooth and pulses band-limited by a
// third-order differentiated polynomial above 0.001 cycles per sample, up to seven unison lanes with
// detune and stereo spread (oscillators 1 and 2). Lane phases always advance eight at a time; the
// waveform is worked out for the lanes that sound, with the sums of all eight (lanes beyond the
// unison count carry zero gain).
#pragma once

#include <cstdint>

#include "engine/render_state.h"

namespace ENGINE_NS {

enum OscillatorWaveform : int32_t {
  WAVE_SINE = 0,
  WAVE_TRIANGLE = 1,
  WAVE_SAWTOOTH = 2,
  WAVE_PULSE_50 = 3,
  WAVE_PULSE_25 = 4,
  WAVE_PULSE_12 = 5,
};

// Relative frequency offsets of the eight unison lanes.
static constexpr float UnisonDetuneTable[ENGINE_UNISON_LANES] = {
    0.0f, 0.0628843903541565f, -0.06216537952423096f, 0.110023133456707f, -0.10745242238044739f,
    0.019523559138178825f, -0.01991220936179161f, 0.0f,
};

// Everything an oscillator needs for one sub-block, worked out once from the parameters.
struct OscillatorSetup {
  float frequency;  // cycles per sample
  float sign;       // +1, or −1 when inverted
  int32_t unisonCount;
  float gainLeft[ENGINE_UNISON_LANES];
  float gainRight[ENGINE_UNISON_LANES];
  float detune;       // Unison Detune squared
  float phaseOffset;  // fraction of a cycle
  int32_t waveform;
  uint8_t disabled;      // Volume exactly 0: not rendered, phases stand still
  uint8_t lowFrequency;  // below 0.001 cycles per sample: the plain waveforms
  // Worked out from the above by OscillatorSetupCompute, so that rendering a sub-block in pieces
  // costs no more than rendering it whole: each lane's increment and 1 / (6 increment²), and
  // whether every lane steps less than half a cycle with the phase offset within one cycle.
  float increments[ENGINE_UNISON_LANES];
  float inverseSquares[ENGINE_UNISON_LANES];
  uint8_t narrow;
};

// Pitch of oscillator 0, 1 or 2 as log2 of cycles per sample, for a voice pitch in cents relative to
// key 60 (glide and random detune included). The coarse pitch parameters are already rounded to k/72.
float OscillatorLog2Frequency(int oscillator, const float *params, float cents, float sampleRate);

// log2 of the frequency of key 60 in cycles per sample, with the Master Octave factor; the same for
// every oscillator of a sub-block, which OscillatorLog2FrequencyFromBase takes instead of the rate.
// OscillatorBaseLog2 is log2f of OscillatorBaseArgument, which a caller may keep with its result.
float OscillatorBaseLog2(const float *params, float sampleRate);
float OscillatorBaseArgument(const float *params, float sampleRate);
float OscillatorLog2FrequencyFromBase(int oscillator, const float *params, float cents, float base);

// The sampler's pitch likewise; it follows the key only when Sampler Key Track is on.
float SamplerLog2Frequency(const float *params, float cents, float sampleRate);
float SamplerLog2FrequencyFromBase(const float *params, float cents, float base);

// Sets up oscillator 0, 1 or 2 from the render parameters and its frequency as log2 of cycles per sample.
void OscillatorSetupCompute(OscillatorSetup *setup, int oscillator, float log2Frequency, const float *params);

// Gives a setup that OscillatorSetupCompute made another frequency: the very setup it makes of the
// same parameters and that frequency (only input 0 of OscillatorSetupInputs differs).
void OscillatorSetupRetune(OscillatorSetup *setup, float log2Frequency);

// What OscillatorSetupCompute reads, as ENGINE_OSCILLATOR_SETUP_INPUTS floats: equal inputs bit for
// bit give the same setup.
void OscillatorSetupInputs(float *inputs, int oscillator, float log2Frequency, const float *params);

// Renders n samples (at most 32) into left and right, advancing the eight lane phases.
void OscillatorRender(const OscillatorSetup *setup, float *phases, float *left, float *right, int n);

// The same in two steps, so that the lane phases of several oscillators can advance side by side
// (the chains of dependent steps from one phase to the next then overlap): the rows of a sub-block,
// row j holding the eight lane phases before sample j and `first` lane 0 of each row. Rows from n up
// to the next multiple of eight repeat the phases after the sub-block. A one-lane oscillator's rows
// are written only when its rendering needs them (`hasRows`), from `start`.
struct OscillatorPhaseRows {
  alignas(32) float rows[ENGINE_SUB_BLOCK][ENGINE_UNISON_LANES];
  alignas(32) float first[ENGINE_SUB_BLOCK];
  alignas(32) float start[ENGINE_UNISON_LANES];  // the lane phases before the sub-block
  uint8_t hasRows;
};

// Whether OscillatorAdvance takes the oscillator: a known waveform whose lanes step narrowly.
bool OscillatorAdvancesTogether(const OscillatorSetup *setup);

// Advances the lane phases of `count` (at most OSCILLATOR_ADVANCE_MOST) such oscillators over n
// samples, writing each one's rows.
constexpr int OSCILLATOR_ADVANCE_MOST = 12;
void OscillatorAdvance(const OscillatorSetup **setups, float **phases, OscillatorPhaseRows **rows, int count,
                       int n);

// Renders n samples of a known waveform from the rows that OscillatorAdvance wrote (writing the whole
// rows first where it needs them).
void OscillatorRenderRows(const OscillatorSetup *setup, OscillatorPhaseRows *rows, float *left, float *right, int n);

}  // namespace ENGINE_NS

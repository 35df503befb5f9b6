// The voice's stereo state-variable filter: trapezoidal (zero-delay feedback) integrators, low-pass,
// band-pass or high-pass, one stage (12 dB per octave) or two in series (24 dB). Coefficients are
// computed once per sub-block; the mode is fixed for a sub-block.
#pragma once

#include <cstdint>

struct FilterCoefficients {
  float a1, a2, a3, k;
};

// Per channel: two integrator states for each of the two stages.
struct FilterState {
  float s[2][2][2];  // [channel][stage][state]
};

// Mode number: 0 low-pass, 1 band-pass, 2 high-pass, 3 to 5 the same in two stages; anything else is silent.
int32_t FilterModeNumber(float mode, float steep);

// Coefficients for a cutoff parameter, resonance parameter, key tracking amount and key pitch in cents.
FilterCoefficients FilterCoefficientsCompute(float cutoff, float resonance, float keyTrack, float keyPitch,
                                             float sampleRate);

// Filters n samples of one channel in place.
void FilterProcess(FilterState *state, const FilterCoefficients *c, int channel, int32_t mode, float *samples, int n);

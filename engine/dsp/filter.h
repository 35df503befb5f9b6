// The voice's stereo state-variable filter: trapezoidal (zero-delay feedback) integrators, low-pass,
// band-pass or high-pass, one stage (12 dB per octave) or two in series (24 dB). Coefficients are
// computed once per sub-block; the mode is fixed for a block.
#pragma once

#include <cstdint>

#include "engine/dsp/lanes.h"

namespace ENGINE_NS {

enum FilterCoefficient : int { FILTER_A1 = 0, FILTER_A2 = 1, FILTER_A3 = 2, FILTER_K = 3 };

// Mode number: 0 low-pass, 1 band-pass, 2 high-pass, 3 to 5 the same in two stages; anything else is
// silent. `mode` is Filter Mode as stored, `steep` Filter 24dB/oct.
int FilterModeNumber(float mode, float steep);

// The four coefficients (a1, a2, a3, k) for the cutoff, resonance and key tracking parameters and
// the key pitch in cents.
void FilterCoefficientsCompute(float *coefficients, float cutoff, float resonance, float keyTrack,
                               float keyPitch, float sampleRate);

// Filters n samples of one channel in place; `states` are that channel's [stage][integrator].
void FilterProcess(float (*states)[2], const float *coefficients, int mode, float *samples, int n);

// Both channels of a voice at once, exactly as FilterProcess on each; `states` are the voice's
// [channel][stage][integrator].
void FilterProcessStereo(float (*states)[2][2], const float *coefficients, int mode, float *left, float *right,
                         int n);

// One voice of a FilterGroup: its [channel][stage][integrator] states, its coefficients, and its two
// channels of eight samples, filtered in place.
struct FilterVoice {
  float (*states)[2][2];
  const float *coefficients;
  float *left;
  float *right;
};

constexpr int FILTER_VOICES = 4;

// The filters of FILTER_VOICES voices as vectors, both channels of voice v in elements 2v and 2v + 1,
// exactly as FilterProcessStereo on each: loaded from the voices once for a sub-block, run over its
// groups of at most eight samples (every bus is read and written as eight), and stored back. A place
// not taken needs a voice of its own to work on (zero states, coefficients and samples do).
struct FilterGroup {
  Lanes a1, a2, a3, k;
  Lanes first[2], second[2];  // the integrators of the first and the second stage
};

void FilterGroupLoad(FilterGroup *group, const FilterVoice *voices);
void FilterGroupRun(FilterGroup *group, int mode, FilterVoice *voices, int n);
void FilterGroupStore(const FilterGroup *group, FilterVoice *voices);

}  // namespace ENGINE_NS

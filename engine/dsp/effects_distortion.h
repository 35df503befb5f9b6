// Distortion: four asymmetric arctangent clip curves (Light, Soft, Middle, Hard) and three fold curves,
// applied to each channel separately. Distortion Algorithm picks the curve; Pre Gain and Post Gain are on
// the dB scale (10^(2v - 1)).
#pragma once

#include "engine/effects_state.h"

namespace ENGINE_NS {

void DistortionProcess(const float *params, float *left, float *right, int frames);

// The curves, for `frames` samples in place. `algorithm` is trunc(Distortion Algorithm × 65536), the
// option index + 1: 1 to 4 clip, anything else folds (values other than 5 and 6 fold as "Fold 3").
void DistortionClip(int algorithm, float preGain, float postGain, float *samples, int frames);
void DistortionFold(int algorithm, float preGain, float postGain, float *samples, int frames);

}  // namespace ENGINE_NS

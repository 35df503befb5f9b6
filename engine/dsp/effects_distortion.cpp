/*
 * Shapes the samples of each channel in place with a curve chosen by the algorithm number. Numbers
 * 1 to 4 go to the clip curves, which use a table of separate settings for positive and negative
 * input; other numbers go to the fold curves. No state is carried from one sample or block to the
 * next.
 */
#include "engine/dsp/effects_distortion.h"

#include <math.h>

#include "engine/dsp/effects_line.h"
#include "engine/dsp/effects_svf.h"
#include "engine/parameters.h"
#include "engine/dsp/fast_math.h"

namespace ENGINE_NS {

namespace {

// The negative gain is itself below zero, so the arctangent and power see a positive value; the
// negative output factor then restores the sign.
struct ClipCurve {
  float positiveGain, positiveExponent, positiveOutput;
  float negativeGain, negativeExponent, negativeOutput;
};

// Input gains already carry the factor 0.5 on the pre-gain; outputs scale by the post-gain.
constexpr ClipCurve kClipCurves[4] = {
    {2.65f, 0.84f, 0.28f, -1.5f, 0.9f, -0.544f},
    {5.9f, 0.81f, 0.125f, -0.825f, 0.95f, -1.0f},
    {13.5f, 0.93f, 0.133f, -3.7f, 0.955f, -0.53f},
    {19.0f, 0.707f, 0.18f, -10.0f, 0.69f, -0.365f},
};

// Keeps the sign of the input: 1.25 gives 0.25 and -1.25 gives -0.25.
inline float FoldSignedFraction(float z) { return z >= 0.0f ? z - floorf(z) : z + floorf(-z); }

}  // namespace

// The algorithm must be 1 to 4, because it indexes the table without a check.
void DistortionClip(int algorithm, float preGain, float postGain, float *samples, int frames) {
  const ClipCurve &c = kClipCurves[algorithm - 1];
  float P = powf(10.0f, 2.0f * preGain - 1.0f);
  float Q = powf(10.0f, 2.0f * postGain - 1.0f);
  float pg = c.positiveGain * P, po = c.positiveOutput * Q;
  float ng = c.negativeGain * P, no = c.negativeOutput * Q;
  for (int i = 0; i < frames; i++) {
    float x = samples[i];
    // Samples strictly between -0.001 and 0.001 match neither branch and stay as they are, without
    // pre-gain or post-gain.
    if (x >= 0.001f) {
      samples[i] = FastPow(FastAtan(x * pg), c.positiveExponent) * po;
    } else if (x <= -0.001f) {
      samples[i] = FastPow(FastAtan(x * ng), c.negativeExponent) * no;
    }
  }
}

void DistortionFold(int algorithm, float preGain, float postGain, float *samples, int frames) {
  // Ten times the clip curves' pre-gain: a value of 0.5 gives 10 here and 1 there.
  float P = powf(10.0f, 2.0f * preGain);
  float Q = powf(10.0f, 2.0f * postGain - 1.0f);
  if (algorithm == 5) {
    for (int i = 0; i < frames; i++) samples[i] = FastSin(samples[i] * P) * Q;
  } else if (algorithm == 6) {
    for (int i = 0; i < frames; i++) samples[i] = FoldSignedFraction(samples[i] * P) * Q;
  } else {
    for (int i = 0; i < frames; i++) {
      float z = samples[i] * P;
      samples[i] = (z >= 0.0f ? z - floorf(z) : FastSin(z)) * Q;
    }
  }
}

void DistortionProcess(const float *params, float *left, float *right, int frames) {
  int algorithm = int(params[P_DistAlgo] * 65536.0f);
  float pre = params[P_DistPre], post = params[P_DistPost];
  if (algorithm >= 1 && algorithm <= 4) {
    DistortionClip(algorithm, pre, post, left, frames);
    DistortionClip(algorithm, pre, post, right, frames);
  } else {
    DistortionFold(algorithm, pre, post, left, frames);
    DistortionFold(algorithm, pre, post, right, frames);
  }
}

}  // namespace ENGINE_NS

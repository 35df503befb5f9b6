// The editor's curve pictures: an envelope's shape and the equaliser's response, from the live
// parameters, 128 points into the status's display curve.
#include <math.h>

#include "engine/dsp/envelope.h"
#include "engine/dsp/render.h"

namespace ENGINE_NS {

namespace {

constexpr int CURVE_SAMPLES = 512;  // 4 per point

// Eases from 0 to 1 with a flat slope at both ends; 0.5 stays 0.5.
float SmoothStep(float t) {
  if (t < 0.0f) return 0.0f;
  if (t > 1.0f) return 1.0f;
  return t * t * (3.0f - 2.0f * t);
}

float FourthPowerTime(float parameter) {
  float squared = parameter * parameter;
  return 16.0f * squared * squared;
}

void EnvelopeCurve(const float *live, int which, float *curve) {
  static const int firsts[3] = {P_Env1Att, P_Env2Att, P_AmpAtt};
  int first = firsts[which];
  // Each envelope's parameters lie in the order attack, decay, release, sustain.
  EnvelopeParameters parameters = {live[first], live[first + 1], live[first + 2], live[first + 3]};
  float attack = FourthPowerTime(parameters.attack);
  float decay = FourthPowerTime(parameters.decay);
  float release = FourthPowerTime(parameters.release);
  // Sustain is drawn for one second, and 0.2 seconds are added to the total so that the picture
  // runs past the release. With attack, decay and release of 1 second each, the total is 4.2 and
  // the release begins at point 91.
  float held = attack + decay + 1.0f;
  float total = 0.2f + held + release;
  int releaseAt = (int)(held * 0.25f * (float)CURVE_SAMPLES / total);
  float step = total / (float)CURVE_SAMPLES;

  EnvelopeState envelope = {};
  // Without an attack the envelope starts at full level in its decay, so the first point is not
  // drawn from zero.
  if (parameters.attack == 0.0f) {
    envelope.level = 1.0f;
    envelope.stage = ENVELOPE_DECAY;
  }
  for (int point = 0; point < STATUS_PICTURE_SIZE; point++) {
    if (point == releaseAt && envelope.stage != ENVELOPE_RELEASE) {
      // The release starts from the level reached so far, which need not be the sustain level.
      envelope.releaseStart = envelope.level;
      envelope.releaseProgress = 0.0f;
      envelope.stage = ENVELOPE_RELEASE;
    }
    float sum = 0.0f;
    for (int i = 0; i < CURVE_SAMPLES / STATUS_PICTURE_SIZE; i++) {
      // Levels from 0 to 1 become -1 to 1, and each point is the mean of four steps.
      sum += 2.0f * envelope.level - 1.0f;
      EnvelopeStep(&envelope, &parameters, false, step);
    }
    curve[point] = sum / (float)(CURVE_SAMPLES / STATUS_PICTURE_SIZE);
  }
}

void EqualiserCurve(const float *live, float *curve) {
  float width = 0.3f * live[P_EQMidWdh] + 0.1f;
  for (int i = 0; i < STATUS_PICTURE_SIZE; i++) {
    float x = (float)i / 127.0f;
    // The low band fades out and the high band fades in over 0.25 either side of its own
    // frequency.
    float low = SmoothStep(-2.0f * (x - 0.25f - live[P_EQLowFrq]));
    float high = SmoothStep(2.0f * (x + 0.25f - live[P_EQHiFrq]));
    // The product of a rising and a falling edge peaks at the mid frequency and reaches zero one
    // width away.
    float mid = SmoothStep((x + width - live[P_EQMidFrq]) / width) *
                SmoothStep((live[P_EQMidFrq] + width - x) / width);
    // A gain of 0.5 contributes nothing, so three centred gains draw a flat line at 0.
    curve[i] = 0.6f * ((2.0f * live[P_EQHiGn] - 1.0f) * high + (2.0f * live[P_EQLowGn] - 1.0f) * low +
                       (2.0f * live[P_EQMidGn] - 1.0f) * mid);
  }
}

}  // namespace

void SynthComputeDisplayCurve(SynthInstance *instance, int which) {
  float *curve = instance->status->displayCurve;
  // A number outside 0 to 3 leaves the previous curve in place.
  if (which >= 0 && which <= 2) {
    EnvelopeCurve(instance->liveParameters, which, curve);
  } else if (which == 3) {
    EqualiserCurve(instance->liveParameters, curve);
  }
}

}  // namespace ENGINE_NS

#include "engine/dsp/voice_output.h"

#include "engine/dsp/fast_math.h"
#include "engine/dsp/filter.h"
#include "engine/dsp/lanes.h"

namespace ENGINE_NS {

float VoiceAmpGain(float ampGain, bool velocityToAmp, float velocity) {
  float u = velocityToAmp ? velocity : (velocity > 0.0f ? 0.8f : 0.0f);
  return ampGain * ampGain * 5.4f * u;
}

void VoicePanFactors(float expression1, float *left, float *right) {
  *left = expression1 > 0.0f ? 1.0f - expression1 : 1.0f;
  *right = expression1 < 0.0f ? 1.0f + expression1 : 1.0f;
}

// Drive and warm colouring, eight samples at a time; the buses hold 32 samples, so a short
// sub-block's last group reads the zeros past its end.
static void Shape(float *samples, float driveGain, float warm, float makeUp, int n) {
  for (int j = 0; j < n; j += 8) {
    Lanes h = LoadLanes(samples + j) * driveGain;
    h = Select(IsLess(h, -50.0f), Splat<Lanes>(-50.0f), h);
    h = Select(IsGreater(h, 50.0f), Splat<Lanes>(50.0f), h);
    Lanes e = FastExp2(h);
    Lanes t = (e - 1.0f) / (e + 1.0f);
    StoreLanes(samples + j, (FastSin(1.3f * t) * warm + t * (1.0f - warm)) * makeUp);
  }
}

void VoiceOutputMix(const VoiceOutputSetup *setup, float (*filterStates)[2][2], float *filterLeft,
                    float *filterRight, const float *directLeft, const float *directRight, float *mixLeft,
                    float *mixRight, int n) {
  FilterProcessStereo(filterStates, setup->coefficients, setup->filterMode, filterLeft, filterRight, n);
  float drive = setup->drive;
  float driveGain = 1.0f + 20.0f * drive * drive;
  float inverse = 1.0f - drive;
  float makeUp = 3.4f * inverse * inverse * inverse + 0.6f;
  Shape(filterLeft, driveGain, setup->warmMix, makeUp, n);
  Shape(filterRight, driveGain, setup->warmMix, makeUp, n);
  float difference = setup->gainEnd - setup->gainStart;
  for (int j = 0; j < n; j++) {
    float gain = setup->gainStart + difference * ((float)j / (float)n);
    mixLeft[j] += gain * setup->panLeft * (filterLeft[j] + directLeft[j]);
    mixRight[j] += gain * setup->panRight * (filterRight[j] + directRight[j]);
  }
}

}  // namespace ENGINE_NS

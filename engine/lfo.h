// Low-frequency oscillators: eight shapes, a fade-in, free-running rate (0 to 100 Hz, 100 v^4) or a
// cycle locked to the tempo. Stepped once per sub-block by the number of samples it covers.
#pragma once

#include <cstdint>

enum LFOShape : int32_t {
  kLFOTriangle = 0,
  kLFORampUp = 1,
  kLFORampDown = 2,
  kLFOSine = 3,
  kLFOPulse25 = 4,
  kLFOPulse50 = 5,
  kLFOPulse75 = 6,
  kLFOSampleAndHold = 7,
};

struct LFOState {
  float phase;      // [0, 1)
  float fadeLevel;  // 0 to 1
  float heldValue;  // the sample-and-hold value, redrawn at every cycle start
  int32_t generator;
};

struct LFOParams {
  float rate;
  float fadeIn;
};

// Cycle lengths in beats by tempo-sync index 0 (8/1) to 26 (1/32T).
extern const float LFOSyncTable[27];

// One draw of the engine's linear congruential generator: state × 1103515245 + 12345, low 16 bits / 65536.
float EngineRandomDraw(int32_t *state);

// Advances by `frames` samples; writes the value before the step as 0..1 and as −1..1, both faded in.
void LFOStep(LFOState *state, const LFOParams *params, bool sync, int32_t shape, float *unipolar, float *bipolar,
             float frames, float samplesPerBeat, float sampleRate);

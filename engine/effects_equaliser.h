// Three-band equaliser: a peaking mid band, then a low shelf, then a high shelf, each a biquad from the
// Audio EQ Cookbook with coefficients recomputed every sub-block.
#pragma once

struct EqualiserStage {
  float b0, b1, b2, a1, a2;  // normalised by a0
  float x1[2], x2[2], y1[2], y2[2];  // previous inputs and outputs per channel
};

struct EqualiserState {
  EqualiserStage mid, low, high;
};

void EqualiserProcess(EqualiserState *state, const float *params, float sampleRate, float *left, float *right,
                      int frames);
// Clears the filter histories; the coefficients are recomputed on the next call anyway.
void EqualiserClear(EqualiserState *state);

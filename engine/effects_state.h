// The records of the effects chain inside the render state. Shared by every engine variant, so they
// hold data only; the effects that work on them are in engine/dsp/effects_*.
#pragma once

#include <cstdint>

// A ring of f32 samples. `length` is what the effect asked for; `capacity` what is allocated, so a new
// length within it only clears the line (see engine/dsp/effects_line.h).
struct DelayLine {
  float *data;
  int32_t length;
  int32_t position;  // next sample written; the oldest sample sits here before the write
  int32_t capacity;
};

// One stage of the k = 2 state-variable filter used on the delay's and the reverb's wet signal.
struct EffectsSvfCoefficients {
  float a1, a2, a3;
};

struct EffectsSvfState {
  float s1, s2;
};

struct PhaserChannel {
  float feedback;
  float phase;  // LFO phase in [0, 1)
  float stages[6];
};

struct PhaserState {
  PhaserChannel channel[2];
};

struct EqualiserStage {
  float b0, b1, b2, a1, a2;          // normalised by a0
  float x1[2], x2[2], y1[2], y2[2];  // previous inputs and outputs per channel
};

struct EqualiserState {
  EqualiserStage mid, low, high;
};

struct DelayState {
  DelayLine lines[2];  // left, right
  float lfoPhase[2];
  EffectsSvfState damping[2];
  EffectsSvfState highPass[2][2];  // per channel, two stages
};

enum ReverbLineIndex {
  REVERB_DIFFUSER_1, REVERB_DIFFUSER_2, REVERB_DIFFUSER_3, REVERB_DIFFUSER_4,
  REVERB_TANK_DELAY_A1, REVERB_TANK_ALLPASS_A, REVERB_TANK_DELAY_A2,  // 4453, 1800, 3720
  REVERB_TANK_DELAY_B1, REVERB_TANK_ALLPASS_B, REVERB_TANK_DELAY_B2,  // 4217, 2656, 3163
  REVERB_MODULATED_A, REVERB_MODULATED_B,                             // 0.2 s each
  REVERB_LINE_COUNT,
};

struct ReverbCoefficients {
  float decay;
  float inputDiffusion1, decayDiffusion1, inputDiffusion2, decayDiffusion2;
  float bandwidth, damping;   // one-pole coefficients
  float modulationIncrement;  // cycles per sample
  float modulationDepth;      // samples
  float highPassFrequency;    // Hz
};

struct ReverbState {
  DelayLine lines[REVERB_LINE_COUNT];
  float bandwidthState;
  float damping[2];
  float modulationPhase;  // cycles, [0, 1)
  EffectsSvfState highPass[2], lowPass[2];
  EffectsSvfCoefficients highPassCoefficients, lowPassCoefficients;
  ReverbCoefficients coefficients;
  float tapScale;  // sample rate / 29761
  uint8_t ready;   // every line has the length the sample rate asks for
};

struct ReverbEffectState {
  DelayLine predelay[2];
  ReverbState reverb;
};

// The render parameters of the initial patch for the voice stages, as a plain array, with the few
// values the tests change named.
#pragma once

#include <vector>

#include "engine/voice_params.h"

inline std::vector<float> InitialVoiceParams() {
  std::vector<float> p(185, 0.0f);
  p[kVPMstOct] = 0.25f;
  p[kVPVelToAmp] = 1.0f;
  p[kVPOsc1Vol] = 0.667f;
  for (int i = 0; i < 4; i++) p[kVPOsc1Coar + i] = 0.5f;
  p[kVPOsc1Coar + 2] = 24.0f / 72.0f;  // 25/73 rounded to k/72 as the block does
  p[kVPOsc1Wave] = p[kVPOsc1Wave + 1] = 3.0f / 65536.0f;  // sawtooth
  p[kVPOsc1Wave + 2] = 2.0f / 65536.0f;                   // triangle
  p[kVPOsc1Pan] = p[kVPOsc1Pan + 1] = 0.5f;
  p[kVPOsc1Fine] = p[kVPOsc1Fine + 1] = 0.5f;
  p[kVPOsc1Det] = p[kVPOsc1Det + 1] = 0.5f;
  p[kVPFltCut] = 1.0f;
  p[kVPFltMode] = 1.0f / 65536.0f;
  p[kVPFltWarm] = 1.0f;
  for (int i = 0; i < 4; i++) p[kVPFltIn1 + i] = 1.0f;
  p[kVPAmpAtt] = 0.145f;
  p[kVPAmpAtt + 2] = 0.175f;
  p[kVPAmpAtt + 3] = 1.0f;
  p[kVPAmpGain] = 0.65f;
  return p;
}

// The stored value of option i of an enumerated parameter.
inline float OptionValue(int i) { return (i + 1) / 65536.0f; }

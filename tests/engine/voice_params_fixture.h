// The render parameters of the initial patch as the voice stages see them during a block (coarse
// pitches rounded to whole semitones), as a plain array that tests change.
#pragma once

#include <cmath>
#include <vector>

#include "engine/parameters.h"

inline std::vector<float> InitialVoiceParams() {
  std::vector<float> p(PARAMETER_COUNT);
  for (int i = 0; i < PARAMETER_COUNT; i++) p[i] = parameterTable[i].initialValue;
  for (int i = 0; i < 4; i++) p[P_Osc1Coar + i] = std::floor(p[P_Osc1Coar + i] * 72.9927f) / 72.0f;
  return p;
}

// The stored value of option i of an enumerated parameter.
inline float OptionValue(int i) { return (i + 1) / 65536.0f; }

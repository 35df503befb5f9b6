// Indices of the render parameters that the effects chain reads.
#pragma once

enum EffectsParameter {
  kFxBypass = 4,
  kFxDelayEnable = 112,
  kFxDelayTime = 113,
  kFxDelayMix = 114,
  kFxDelayFeedback = 115,
  kFxDelayDamp = 116,
  kFxDelayHighPass = 117,
  kFxDelayRatio = 118,
  kFxDelayModulate = 119,
  kFxPhaserEnable = 120,
  kFxPhaserSteps = 121,
  kFxPhaserFeedback = 122,
  kFxPhaserMix = 123,
  kFxPhaserBase = 124,
  kFxPhaserRate = 125,
  kFxPhaserGain = 126,
  kFxPhaserStereo = 127,
  kFxEqEnable = 128,
  kFxEqMidFrequency = 129,
  kFxEqMidGain = 130,
  kFxEqMidWidth = 131,
  kFxEqLowFrequency = 132,
  kFxEqLowGain = 133,
  kFxEqHighFrequency = 134,
  kFxEqHighGain = 135,
  kFxReverbEnable = 136,
  kFxReverbMix = 137,
  kFxReverbTime = 138,
  kFxReverbAlgorithm = 139,
  kFxReverbPredelay = 140,
  kFxDistortionEnable = 141,
  kFxDistortionPre = 142,
  kFxDistortionPost = 143,
  kFxDistortionAlgorithm = 144,
};

// Longest sub-block the effects are handed.
constexpr int kEffectsMaxFrames = 32;

// 40 Hz to 21.5 kHz, the scale of every filter-frequency parameter.
float EffectsFilterFrequency(float value);

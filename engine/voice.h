// One sounding voice: its record and the rendering of one sub-block (oscillators and sampler into the
// filter and direct buses, then the output stage). Starting voices, glide and the per-block values
// belong to the block renderer.
#pragma once

#include <cstdint>

#include "engine/filter.h"
#include "engine/modulation.h"
#include "engine/oscillator.h"
#include "engine/sample_zone.h"

struct SynthNote;

struct SynthVoice {
  SynthNote *note;
  float velocity;        // note velocity + accent, refreshed every block
  float pitch;           // cents relative to key 60, refreshed every block
  float expressions[3];  // expression 1 pans the voice
  float age;             // samples rendered since the start
  float randomDetune;    // cents in [−2, 2)
  float pitchOffset;     // cents added by the arpeggiator
  float accent;
  float glideStart;  // cents
  uint8_t released;
  uint8_t finished;
  uint8_t zoneChosen;
  int32_t zoneIndex;
  FilterState filter;
  FilterCoefficients coefficients;
  float oscillatorPhases[3][kUnisonLanes];
  float samplerPosition;  // frames; −1 once a one-shot has ended
  float picturePhases[4];
  ModulationState modulation;
};

constexpr int kSourcePictureSize = 128;

// What rendering a voice reads besides the voice.
struct VoiceRenderContext {
  const float *params;  // render parameters after this voice's routes
  float sampleRate;
  int32_t filterMode;  // FilterModeNumber of the block
  const SampleZone *zones;
  uint64_t zoneCount;
  uint64_t importRootKey;  // root key of a file being imported, 0 otherwise
  float (*pictures)[kSourcePictureSize];  // four source pictures to fill, or none
};

// Renders n samples (at most 32) of the voice at `currentPitch` cents (glide applied), ramping the
// amplifier from `ampBefore` to `ampAfter`, and adds it into mixLeft and mixRight.
void SynthVoiceRender(SynthVoice *voice, const VoiceRenderContext *context, float currentPitch, float ampBefore,
                      float ampAfter, float *mixLeft, float *mixRight, int n);

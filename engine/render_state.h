// The engine's render state: one record per instance, allocated zero-filled on the first engine call
// that needs it and freed by engine message "C".
//
// These are plain records shared by every compiled variant of the engine (engine/dsp/, see
// engine/CMakeLists.txt): all variants must see one layout, so nothing here depends on the variant and
// this header defines no functions (it declares one, shared). Each stage's record is filled in by the module that runs the stage.
#pragma once

#include <cstdint>

#include "engine/effects_state.h"
#include "engine/parameters.h"

struct SynthNote;

constexpr int ENGINE_VOICE_LIMIT = 32;
constexpr int ENGINE_SUB_BLOCK = 32;  // samples per sub-block, at most
constexpr int ENGINE_ROUTE_COUNT = 16;
constexpr int ENGINE_UNISON_LANES = 8;
constexpr int ENGINE_OSCILLATOR_SETUP_INPUTS = 9;   // floats an oscillator's setup is worked out from
constexpr int ENGINE_OSCILLATOR_SETUP_BYTES = 160;  // room for one (see engine/dsp/oscillator.h)
constexpr int ENGINE_FILTER_INPUTS = 5;
constexpr int ENGINE_SAMPLER_SETUP_INPUTS = 15;  // values the sampler's setup is worked out from
constexpr int ENGINE_SAMPLER_SETUP_BYTES = 16;   // one setup (see engine/dsp/sampler.h)

// One channel of a decoded sample zone: loop end + 5 frames, the last 5 copied from the loop start so
// that interpolation across the loop point needs no test.
struct SampleChannel {
  float *data;
  float startOffset;
  int32_t length;
};

// One decoded zone of the patch's sample.
struct SampleZone {
  float rate;       // frames per second after the root adjustments
  float loopStart;  // frames
  float loopEnd;    // frames, exclusive
  SampleChannel channels[2];
  uint8_t record[64];  // the zone record of the sample file
  uint8_t stereo;
};

// A loaded sample: its zones and the identifier they were loaded for.
struct SampleZoneSet {
  SampleZone *zones;
  uint64_t count;
  uint64_t identifier;
  uint8_t loaded;  // the load succeeded
};

struct LFOState {
  float phase;  // [0, 1)
  float fade;   // fade-in level
  float held;   // sample-and-hold value
  int32_t generator;
};

enum EnvelopeStage : int32_t {
  ENVELOPE_ATTACK = 0,
  ENVELOPE_DECAY = 1,
  ENVELOPE_SUSTAIN = 2,
  ENVELOPE_RELEASE = 3,
};

struct EnvelopeState {
  float level;
  float releaseStart;  // level when the release began
  float decayProgress;
  float releaseProgress;
  int32_t stage;       // EnvelopeStage
};

// Attack, decay, release and sustain parameters of one envelope, as stored (not yet in seconds).
struct EnvelopeParameters {
  float attack;
  float decay;
  float release;
  float sustain;
};

// Rate and fade-in time of one LFO, as stored.
struct LFOParameters {
  float rate;
  float fade;
};

enum ModulationEnvelope : int {
  MOD_ENVELOPE_1 = 0,
  MOD_ENVELOPE_2 = 1,
  AMP_ENVELOPE = 2,
};

// The modulation of one voice; the render state keeps one more for the effects (a held note).
struct ModulationState {
  LFOState lfos[2];
  EnvelopeState envelopes[3];  // ModulationEnvelope order
  float routeAmounts[ENGINE_ROUTE_COUNT];
  EnvelopeParameters envelopeParameters[3];
  LFOParameters lfoParameters[2];
  float random;  // 0 to 1, drawn at the start
  float expression2;
  float expression3;
  float keyPitch;  // cents
  float velocity;
};

// One sounding instance of a note.
struct SynthVoice {
  SynthNote *note;
  float velocity;     // note velocity + accent, refreshed every block
  float pitch;        // cents relative to key 60, refreshed every block
  float expressions[3];
  float age;          // samples rendered since the start
  float randomDetune; // cents in [-2, 2)
  float pitchOffset;  // cents from the arpeggiator or sequencer
  float accent;
  float glideStart;   // cents
  uint8_t released;
  uint8_t finished;   // died; removed at the end of the block
  uint8_t zoneChosen;
  int32_t zoneIndex;  // -1 none
  float filterStates[2][2][2];  // channel, stage, integrator
  float filterCoefficients[4];  // a1, a2, a3, k of the current sub-block
  float oscillatorPhases[3][ENGINE_UNISON_LANES];
  float samplerPosition;        // frames; -1 once a one-shot has ended
  float picturePhases[4];
  ModulationState modulation;
  // The last setup of each oscillator and what it was worked out from, so that a sub-block whose
  // inputs are bit for bit the same takes it as it is; likewise the filter coefficients. A setup has
  // one layout in every variant (all compute the same values). 0 in `...Known` until the first.
  float oscillatorSetupInputs[3][ENGINE_OSCILLATOR_SETUP_INPUTS];
  uint8_t oscillatorSetupKnown[3];
  uint8_t filterCoefficientsKnown;
  float filterInputs[ENGINE_FILTER_INPUTS];
  unsigned char oscillatorSetups[3][ENGINE_OSCILLATOR_SETUP_BYTES];
  // log2 of the pitch base and the Master Octave and rate it was worked out from; 0 in
  // `baseLog2Known` until the first.
  float baseLog2Inputs[2];
  float baseLog2;
  uint8_t baseLog2Known;
  // log2 of Master Octave for the key pitch, kept likewise with the value it was taken of.
  float octaveLog2Argument;
  float octaveLog2;
  uint8_t octaveLog2Known;
  // The sampler's last setup and the values it was worked out from, kept as the oscillators' are;
  // 0 in `samplerSetupKnown` until the first.
  float samplerSetupInputs[ENGINE_SAMPLER_SETUP_INPUTS];
  unsigned char samplerSetup[ENGINE_SAMPLER_SETUP_BYTES];
  uint8_t samplerSetupKnown;
};

struct ArpeggiatorState {
  double stepPhase;   // samples since the current step began
  double stepLength;  // samples
  uint64_t stepCounter;
};

// What one LFO step is worked out from, bit for bit: the LFO before it, its parameters and the
// step's other inputs.
struct LFOStepInputs {
  LFOState before;
  LFOParameters parameters;
  float sync;   // the Sync and Wave parameters as they stand, decoded only for a step worked out
  float shape;
  float frames;
  float samplesPerBeat;
  float sampleRate;
};

// An LFO step kept with its inputs and what it gave.
struct LFOStepKept {
  LFOStepInputs inputs;
  LFOState after;
  float unipolar;
  float bipolar;
  uint8_t known;  // 0 until the first
};

struct SynthVoiceState {
  SynthVoice voices[ENGINE_VOICE_LIMIT];  // oldest first
  uint64_t voiceCount;
  int32_t subBlockLength;                 // length of the last sub-block
  float parameterSnapshot[PARAMETER_COUNT];
  float lastPitch;                        // cents, with glide, of the newest rendered voice
  ModulationState globalModulation;
  int32_t randomState;
  float silenceCounter;                   // samples rendered without voices
  SampleZoneSet sample;
  float scopePhases[2];                   // pre-effect, post-effect
  float scopeIncrement;
  SampleZone *playingZone;
  PhaserState phaser;
  EqualiserState equaliser;
  DelayState delay;
  ReverbEffectState reverb;
  ArpeggiatorState arpeggiator;
  // The last step of each of the two LFOs: the voices share their LFOs, which run in one phase, so
  // the voices after the first of a sub-block find their step here.
  LFOStepKept lfoSteps[2];
};

struct SynthInstance;

// The instance's render state, created zero-filled (random state 0x12345678) when absent; null only
// when memory is exhausted.
SynthVoiceState *SynthVoiceStateEnsure(SynthInstance *instance);

// Voices: starting one for a note (voice limit, random values, legato take-over, glide), its pitch
// with glide, and rendering its sources through the filter and amplifier. The modulation is in
// engine/dsp/modulation.cpp.
#include "engine/dsp/voice.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "engine/dsp/envelope.h"
#include "engine/dsp/filter.h"
#include "engine/dsp/fast_math.h"
#include "engine/dsp/modulation.h"
#include "engine/dsp/oscillator.h"
#include "engine/dsp/sampler.h"
#include "engine/dsp/voice_output.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

constexpr float MIN_GLIDE_SAMPLES = 100.0f;

static int VoiceLimit(const float *parameters) {
  int limit = ParameterOptionIndex(parameters[P_MaxPoly]);
  return limit >= 2 && limit <= ENGINE_VOICE_LIMIT ? limit : ENGINE_VOICE_LIMIT;
}

SynthVoice *SynthVoiceStart(SynthVoiceState *state, SynthInstance *instance, SynthNote *note, bool legato,
                            float pitchOffset, float accent) {
  const float *parameters = instance->renderParameters;
  // Stealing: the oldest voice goes, whatever its state.
  if (state->voiceCount >= (uint64_t)VoiceLimit(parameters)) SynthVoiceRemove(state, 0);
  uint64_t earlier = state->voiceCount;
  SynthVoice *voice = &state->voices[state->voiceCount++];
  memset(voice, 0, sizeof *voice);
  voice->note = note;
  voice->zoneIndex = -1;

  ModulationState *modulation = &voice->modulation;
  modulation->random = SynthRandom(&state->randomState);
  voice->randomDetune = SynthRandom(&state->randomState) * 4.0f - 2.0f;

  float octave = parameters[P_MstOct];
  float sampleRate = instance->sampleRate;
  float scopeIncrement = exp2f(log2f(1046.5023f * octave / sampleRate) + 1.0f +
                               (note->extraPitch + note->pitch + 1200.0f * log2f(octave)) / 1200.0f);
  // A voice started while the host's rate is unusable would otherwise leave an infinite increment
  // that turns the scope phase into NaN once rendering resumes.
  state->scopeIncrement = __builtin_isfinite(scopeIncrement) ? scopeIncrement : 0.0f;

  ModulationCopyParameters(modulation, parameters);
  for (int e = 0; e < 3; e++) EnvelopeStart(&modulation->envelopes[e], modulation->envelopeParameters[e].attack);

  for (int o = 0; o < 2; o++) {
    if (parameters[P_Osc1Rtrg + o] != 0.0f) continue;
    for (int lane = 0; lane < 7; lane++) voice->oscillatorPhases[o][lane] = SynthRandom(&state->randomState);
  }

  bool glide = legato || parameters[P_Glide] > 0.5f;
  if (earlier > 0) {
    // Every voice shares the oldest voice's LFOs, so they all run in one phase.
    memcpy(modulation->lfos, state->voices[0].modulation.lfos, sizeof modulation->lfos);
    bool takeOver = parameters[P_Legato] > 0.5f;
    for (uint64_t i = 0; i < earlier; i++) {
      const SynthVoice *held = &state->voices[i];
      if (held->released) continue;
      glide = true;
      if (!takeOver) continue;
      memcpy(modulation->envelopes, held->modulation.envelopes, sizeof modulation->envelopes);
      memcpy(voice->filterStates, held->filterStates, sizeof voice->filterStates);
      memcpy(voice->filterCoefficients, held->filterCoefficients, sizeof voice->filterCoefficients);
      memcpy(voice->oscillatorPhases, held->oscillatorPhases, sizeof voice->oscillatorPhases);
      voice->samplerPosition = held->samplerPosition;
    }
  } else {
    static const int FREE[2] = {P_LFO1Free, P_LFO2Free};
    for (int l = 0; l < 2; l++) {
      LFOState *lfo = &modulation->lfos[l];
      lfo->phase = parameters[FREE[l]] > 0.5f ? state->globalModulation.lfos[l].phase : 0.0f;
      // The LFO's own generator starts from one draw of the engine's, as a 16-bit value.
      lfo->generator = (int32_t)(SynthRandom(&state->randomState) * 65536.0f);
    }
  }

  voice->glideStart = glide ? state->lastPitch : note->pitch + pitchOffset;
  state->lastPitch = voice->glideStart;
  note->voiceStarted = 1;
  voice->pitchOffset = pitchOffset;
  voice->accent = accent;
  return voice;
}

void SynthVoiceRemove(SynthVoiceState *state, uint64_t index) {
  if (index >= state->voiceCount) return;
  memmove(&state->voices[index], &state->voices[index + 1], (state->voiceCount - index - 1) * sizeof(SynthVoice));
  state->voiceCount--;
}

int SynthVoiceFilterMode(const float *parameters) {
  return FilterModeNumber(parameters[P_FltMode], parameters[P_Flt24dB]);
}

// The pitch of this sub-block: a straight line in cents from the glide start while the glide runs.
static float CurrentPitch(const SynthVoice *voice, const RenderBlockContext *context) {
  float glide = context->glideSamples;
  if (glide >= MIN_GLIDE_SAMPLES && voice->age < glide)
    return voice->pitch + (1.0f - voice->age / glide) * (voice->glideStart - voice->pitch);
  return voice->pitch;
}

// Whether the inputs of a setup are bit for bit those it was last worked out from; when they are not,
// they are stored as the new ones.
static bool StoredInputsMatch(float *stored, uint8_t *known, const float *inputs, int n) {
  if (*known && WordsEqual(stored, inputs, n)) return true;
  memcpy(stored, inputs, n * sizeof(float));
  *known = 1;
  return false;
}

void SynthVoiceUpdatePitch(SynthVoiceState *state, SynthInstance *instance, SynthVoice *voice,
                           const RenderBlockContext *context, bool newest) {
  float pitch = CurrentPitch(voice, context);
  if (newest) state->lastPitch = pitch;
  ModulationState *modulation = &voice->modulation;
  float octave = instance->renderParameters[P_MstOct];
  if (!StoredInputsMatch(&voice->octaveLog2Argument, &voice->octaveLog2Known, &octave, 1))
    voice->octaveLog2 = log2f(octave);
  modulation->keyPitch = pitch + 2400.0f + 1200.0f * voice->octaveLog2;
  modulation->expression2 = voice->expressions[1];
  modulation->expression3 = voice->expressions[2];
  modulation->velocity = voice->velocity;
}

// Writes the sum of a source's channels into its picture, indexed by the picture's own phase.
static void WritePicture(float *picture, float *phase, float increment, const float *left, const float *right,
                         int n) {
  float p = *phase;
  for (int j = 0; j < n; j++) {
    int index = (int)(p * 127.0f);
    index = index < 0 ? 0 : (index > STATUS_PICTURE_SIZE - 1 ? STATUS_PICTURE_SIZE - 1 : index);
    picture[index] = left[j] + right[j];
    p += increment;
    p -= FastFloor(p);
  }
  *phase = p;
}

// The voice's two buses (filter and direct), each a left and right channel, and whether a source has
// been written into each yet.
struct VoiceBuses {
  float *left[2], *right[2];
  bool written[2];
};

// Adds a source into a bus. The first source of a bus is written as +0 + source, as an addition into
// a cleared bus would give (that turns -0 into +0), so the bus need not be cleared first.
static void AddInto(float *bus, const float *source, bool first, int n) {
  if (first)
    for (int j = 0; j < n; j++) bus[j] = source[j] + 0.0f;
  else
    for (int j = 0; j < n; j++) bus[j] += source[j];
}

static void AddSource(VoiceBuses *buses, bool filtered, const float *left, const float *right, int n) {
  bool first = !buses->written[filtered];
  AddInto(buses->left[filtered], left, first, n);
  AddInto(buses->right[filtered], right, first, n);
  buses->written[filtered] = true;
}

// The sampler zone for the voice's key and velocity, once per voice and again after a new sample.
static void ChooseZone(SynthVoice *voice, const SampleZoneSet *sample, const float *parameters) {
  float pitch = parameters[P_SmpCoar] * 7200.0f - 3600.0f;
  if (parameters[P_SmpKeyTk] > 0.5f) pitch += voice->pitch;
  bool usable = sample->loaded && sample->zones && sample->count > 0;
  voice->zoneIndex = usable ? SamplerChooseZone(sample->zones, sample->count, pitch, voice->velocity) : -1;
  voice->zoneChosen = 1;
  voice->samplerPosition = 0.0f;
}

// The pitch base of oscillators and sampler, kept from the sub-block before while Master Octave and
// the rate, all that its argument is worked out from, are bit for bit the same.
static float VoiceBaseLog2(SynthVoice *voice, const float *parameters, float sampleRate) {
  float inputs[2] = {parameters[P_MstOct], sampleRate};
  if (!StoredInputsMatch(voice->baseLog2Inputs, &voice->baseLog2Known, inputs, 2))
    voice->baseLog2 = log2f(OscillatorBaseArgument(parameters, sampleRate));
  return voice->baseLog2;
}

// The voice's kept setup of oscillator o for the sub-block: as it is while its inputs are bit for bit
// the same, given the new frequency where only that changed (under vibrato), else worked out again.
static_assert(offsetof(SynthVoice, oscillatorSetups) % alignof(OscillatorSetup) == 0 &&
              sizeof(SynthVoice) % alignof(OscillatorSetup) == 0 &&
              ENGINE_OSCILLATOR_SETUP_BYTES % alignof(OscillatorSetup) == 0);
static const OscillatorSetup *KeptOscillatorSetup(SynthVoice *voice, int o, float log2Frequency,
                                                  const float *parameters) {
  OscillatorSetup *setup = (OscillatorSetup *)voice->oscillatorSetups[o];
  float inputs[ENGINE_OSCILLATOR_SETUP_INPUTS];
  OscillatorSetupInputs(inputs, o, log2Frequency, parameters);
  float *stored = voice->oscillatorSetupInputs[o];
  if (!voice->oscillatorSetupKnown[o] || !WordsEqual(stored + 1, inputs + 1, ENGINE_OSCILLATOR_SETUP_INPUTS - 1)) {
    OscillatorSetupCompute(setup, o, log2Frequency, parameters);
    memcpy(stored, inputs, sizeof inputs);
    voice->oscillatorSetupKnown[o] = 1;
  } else if (!WordsEqual(stored, inputs, 1)) {
    OscillatorSetupRetune(setup, log2Frequency);
    stored[0] = inputs[0];
  }
  return setup;
}

void SynthVoicePrepare(SynthVoiceState *state, SynthInstance *instance, SynthVoice *voice,
                       const RenderBlockContext *context, float ampLevelBefore, VoiceJob *job, bool capture) {
  const float *parameters = instance->renderParameters;
  float sampleRate = instance->sampleRate;
  float cents = CurrentPitch(voice, context) + voice->randomDetune;
  job->pictures = capture ? instance->status->sourcePictures : nullptr;

  float base = VoiceBaseLog2(voice, parameters, sampleRate);
  job->oscillatorCount = 0;
  for (int o = 0; o < 3; o++) {
    // A disabled oscillator (Volume exactly 0) is neither set up nor rendered.
    if (parameters[P_Osc1Vol + o] == 0.0f) continue;
    int index = job->oscillatorCount;
    float log2Frequency = OscillatorLog2FrequencyFromBase(o, parameters, cents, base);
    const OscillatorSetup *setup = job->oscillators[index] = KeptOscillatorSetup(voice, o, log2Frequency, parameters);
    if (setup->disabled) continue;
    job->phases[index] = voice->oscillatorPhases[o];
    job->picturePhases[index] = &voice->picturePhases[o];
    job->pictureIndex[index] = o;
    job->filtered[index] = parameters[P_FltIn1 + o] > 0.5f;
    job->oscillatorCount++;
  }

  float samplerVolume = parameters[P_SmpVol];
  job->sampler = samplerVolume != 0.0f;
  if (job->sampler) {
    const SampleZoneSet *sample = &state->sample;
    if (!voice->zoneChosen) ChooseZone(voice, sample, parameters);
    bool hasZone = voice->zoneIndex >= 0 && (uint64_t)voice->zoneIndex < sample->count && sample->zones;
    const SampleZone *zone = hasZone ? &sample->zones[voice->zoneIndex] : nullptr;
    if (zone) state->playingZone = &sample->zones[voice->zoneIndex];
    uint64_t importRoot = StatusGet(instance->status->importMarker) == 1 ? StatusGet(instance->status->importRootKey) : 0;
    float log2Frequency = SamplerLog2FrequencyFromBase(parameters, cents, base);
    bool oneShot = parameters[P_SmpOneSh] > 0.5f;
    float inputs[ENGINE_SAMPLER_SETUP_INPUTS];
    SamplerSetupInputs(inputs, zone, log2Frequency, sampleRate, samplerVolume, oneShot, importRoot);
    if (StoredInputsMatch(voice->samplerSetupInputs, &voice->samplerSetupKnown, inputs,
                          ENGINE_SAMPLER_SETUP_INPUTS)) {
      memcpy(&job->samplerSetup, voice->samplerSetup, sizeof job->samplerSetup);
    } else {
      SamplerSetupCompute(&job->samplerSetup, zone, log2Frequency, sampleRate, samplerVolume, oneShot, importRoot);
      memcpy(voice->samplerSetup, &job->samplerSetup, sizeof job->samplerSetup);
    }
    job->samplerZone = zone;
    job->samplerPosition = &voice->samplerPosition;
    job->samplerFiltered = parameters[P_FltInS] > 0.5f;
    job->samplerPicturePhase = &voice->picturePhases[3];
    if (job->pictures) job->samplerPictureIncrement = FastExp2(log2Frequency);
  }

  float filterInputs[ENGINE_FILTER_INPUTS] = {parameters[P_FltCut], parameters[P_FltRes], parameters[P_FltKeyTk],
                                               voice->modulation.keyPitch, sampleRate};
  if (!StoredInputsMatch(voice->filterInputs, &voice->filterCoefficientsKnown, filterInputs, ENGINE_FILTER_INPUTS)) {
    FilterCoefficientsCompute(voice->filterCoefficients, filterInputs[0], filterInputs[1], filterInputs[2],
                              filterInputs[3], filterInputs[4]);
  }
  VoiceOutputSetup &output = job->output.setup;
  job->output.filterStates = voice->filterStates;
  output.coefficients = voice->filterCoefficients;
  output.filterMode = context->filterMode;
  output.drive = parameters[P_FltDrive];
  output.warmMix = parameters[P_FltWarm] > 0.5f ? 0.5f : 0.1f;
  float gain = VoiceAmpGain(parameters[P_AmpGain], parameters[P_VelToAmp] > 0.5f, voice->velocity);
  output.gainStart = gain * ampLevelBefore;
  output.gainEnd = gain * voice->modulation.envelopes[AMP_ENVELOPE].level;
  VoicePanFactors(voice->expressions[0], &output.panLeft, &output.panRight);
}

void SynthVoicesRender(VoiceJob *jobs, int count, int frames, float *left, float *right) {
  // The lane phases of every oscillator of the group that can, advanced side by side.
  constexpr int most = VOICE_OUTPUT_GROUP * 3;
  static_assert(most <= OSCILLATOR_ADVANCE_MOST);
  OscillatorPhaseRows rows[most];
  const OscillatorSetup *setups[most];
  float *phases[most];
  OscillatorPhaseRows *rowList[most];
  OscillatorPhaseRows *rowsOf[VOICE_OUTPUT_GROUP][3];
  int together = 0;
  for (int v = 0; v < count; v++) {
    for (int o = 0; o < jobs[v].oscillatorCount; o++) {
      rowsOf[v][o] = nullptr;
      if (!OscillatorAdvancesTogether(jobs[v].oscillators[o])) continue;
      setups[together] = jobs[v].oscillators[o];
      phases[together] = jobs[v].phases[o];
      rowList[together] = &rows[together];
      rowsOf[v][o] = &rows[together];
      together++;
    }
  }
  OscillatorAdvance(setups, phases, rowList, together, frames);

  // The samplers' positions likewise.
  static_assert(VOICE_OUTPUT_GROUP <= SAMPLER_GROUP_MOST);
  // A sampler whose bus no oscillator reaches renders straight into it, as the first source added into
  // it would be (unless its picture is drawn first, from the sampler's own samples).
  SamplerVoice samplers[VOICE_OUTPUT_GROUP];
  bool samplerIntoBus[VOICE_OUTPUT_GROUP];
  int sampling = 0;
  for (int v = 0; v < count; v++) {
    VoiceJob *job = &jobs[v];
    if (!job->sampler) continue;
    bool alone = true;
    for (int o = 0; o < job->oscillatorCount; o++) alone = alone && job->filtered[o] != job->samplerFiltered;
    samplerIntoBus[v] = alone;
    float *left = job->samplerLeft, *right = job->samplerRight;
    if (alone) {
      left = job->samplerFiltered ? job->output.filterLeft : job->output.directLeft;
      right = job->samplerFiltered ? job->output.filterRight : job->output.directRight;
    }
    samplers[sampling++] = {&job->samplerSetup, job->samplerZone, job->samplerPosition, left, right,
                            alone && !job->pictures};
  }
  SamplerRenderGroup(samplers, sampling, frames);

  VoiceOutputJob *outputs[VOICE_OUTPUT_GROUP];
  for (int v = 0; v < count; v++) {
    VoiceJob *job = &jobs[v];
    VoiceOutputJob *output = outputs[v] = &job->output;
    VoiceBuses buses = {{output->directLeft, output->filterLeft}, {output->directRight, output->filterRight}, {}};
    float sourceLeft[ENGINE_SUB_BLOCK], sourceRight[ENGINE_SUB_BLOCK];
    for (int o = 0; o < job->oscillatorCount; o++) {
      const OscillatorSetup *setup = job->oscillators[o];
      if (rowsOf[v][o]) OscillatorRenderRows(setup, rowsOf[v][o], sourceLeft, sourceRight, frames);
      else OscillatorRender(setup, job->phases[o], sourceLeft, sourceRight, frames);
      AddSource(&buses, job->filtered[o], sourceLeft, sourceRight, frames);
      if (job->pictures)
        WritePicture(job->pictures[job->pictureIndex[o]], job->picturePhases[o], setup->frequency, sourceLeft,
                     sourceRight, frames);
    }
    if (job->sampler && samplerIntoBus[v] && !job->pictures) {
      buses.written[job->samplerFiltered] = true;
    } else if (job->sampler) {
      bool filtered = job->samplerFiltered;
      const float *samplerLeft = samplerIntoBus[v] ? buses.left[filtered] : job->samplerLeft;
      const float *samplerRight = samplerIntoBus[v] ? buses.right[filtered] : job->samplerRight;
      if (job->pictures)
        WritePicture(job->pictures[3], job->samplerPicturePhase, job->samplerPictureIncrement, samplerLeft,
                     samplerRight, frames);
      AddSource(&buses, filtered, samplerLeft, samplerRight, frames);
    }
    // A bus no source reached holds +0 in every sample the output stage reads (it shapes whole
    // groups of eight). The whole bus is cleared: a count known here makes a few vector stores, where
    // the count of the sub-block's samples made the compiler call memset.
    for (int b = 0; b < 2; b++) {
      if (buses.written[b]) continue;
      StoreZeros(buses.left[b], ENGINE_SUB_BLOCK);
      StoreZeros(buses.right[b], ENGINE_SUB_BLOCK);
    }
  }
  VoiceOutputMix(outputs, count, left, right, frames);
}

}  // namespace ENGINE_NS

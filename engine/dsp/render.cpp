// The render entry and the block renderer.
#include "engine/dsp/render.h"

#include <math.h>
#include <string.h>

#include "engine/dsp/arpeggiator.h"
#include "engine/dsp/effects.h"
#include "engine/dsp/lanes.h"
#include "engine/dsp/voice.h"
#include "engine/sample_store.h"

namespace ENGINE_NS {

namespace {

constexpr float SCOPE_GAIN = 0.3f;

bool NoteListContains(const SynthInstance *instance, const SynthNote *note) {
  for (uint64_t i = 0; i < instance->noteCount; i++) {
    if (instance->notes[i] == note) return true;
  }
  return false;
}

// The host's rate and tempo made safe: no later division meets a 0, an infinity or a NaN. A rate
// below 1 Hz renders nothing; the tempo is held to 30-300 beats per minute.
bool SanitiseRates(SynthInstance *instance) {
  float rate = instance->sampleRate;
  if (!(rate >= 1.0f && rate <= 1.0e7f)) return false;
  float perBeat = instance->samplesPerBeat;
  float fastest = rate * 60.0f / 300.0f, slowest = rate * 60.0f / 30.0f;
  if (perBeat != perBeat) perBeat = rate * 60.0f / 135.0f;
  instance->samplesPerBeat = perBeat < fastest ? fastest : perBeat > slowest ? slowest : perBeat;
  return true;
}

// The render parameters held to [0, 1], a NaN made 0: the live array is written from outside the
// engine, and no value there may make a voice or an effect produce an infinity.
void SanitiseParameters(SynthInstance *instance) {
  for (float &value : instance->renderParameters) {
    if (!(value >= 0.0f)) {
      value = 0.0f;
    } else if (value > 1.0f) {
      value = 1.0f;
    }
  }
}

void WriteScope(float *phase, float increment, float (*scope)[STATUS_PICTURE_SIZE], const float *left,
                const float *right, int frames) {
  for (int i = 0; i < frames; i++) {
    int index = (int)(*phase * 127.0f);
    if (index < 0 || index >= STATUS_PICTURE_SIZE) index = 0;
    scope[0][index] = left[i] * SCOPE_GAIN;
    scope[1][index] = right[i] * SCOPE_GAIN;
    *phase += increment;
    *phase -= floorf(*phase);
  }
}

// What a voice's modulation changed in the render parameters, put back from the block's snapshot: only
// the live routes write, each into its destination, so those are all there is to put back, unless a
// note's parameter offsets (`whole`) changed them all.
struct ParameterChanges {
  bool modified;
  bool whole;
};

void RestoreParameters(SynthInstance *instance, const SynthVoiceState *state, const RenderBlockContext *context,
                       ParameterChanges *changes) {
  if (!changes->modified) return;
  if (changes->whole) {
    memcpy(instance->renderParameters, state->parameterSnapshot, sizeof state->parameterSnapshot);
  } else {
    for (int k = 0; k < context->liveRouteCount; k++) {
      int d = context->routeDestinations[context->liveRoutes[k]];
      instance->renderParameters[d] = state->parameterSnapshot[d];
    }
  }
  changes->modified = false;
  changes->whole = false;
}

// Per-block voice values: pitch with bend, velocity with accent, expressions.
void VoicesUpdateFromNotes(SynthInstance *instance, SynthVoiceState *state) {
  const float *parameters = instance->renderParameters;
  float bend = instance->pitchBend;
  float range = bend >= 0.0f ? parameters[P_PBUp] : parameters[P_PBDown];
  float bendCents = (floorf(range * 35.9964f) * 100.0f + 100.0f) * bend;
  for (uint64_t i = 0; i < state->voiceCount; i++) {
    SynthVoice *voice = &state->voices[i];
    const SynthNote *note = voice->note;
    voice->pitch = note->pitch + voice->pitchOffset + note->extraPitch + note->tuningOffset + bendCents;
    voice->velocity = note->velocity + voice->accent;
    for (int e = 0; e < 3; e++) voice->expressions[e] = note->expressions[e];
  }
}

// Stage: effects. While the delay or the reverb is on, its tail keeps the engine awake.
void RenderEffects(SynthInstance *instance, SynthVoiceState *state, float *left, float *right, int frames) {
  if (EffectsProcess(state, instance->renderParameters, instance->sampleRate, instance->samplesPerBeat, left, right,
                     frames)) {
    StatusSet(instance->status->idle, 0);
  }
}

// Marks every note finished that no living voice plays, and removes the finished voices.
void MarkFinished(SynthInstance *instance, SynthVoiceState *state) {
  bool arpeggiatorOff = instance->renderParameters[P_ArpEnbl] == 0.0f;
  for (uint64_t i = 0; i < instance->noteCount; i++) {
    SynthNote *note = instance->notes[i];
    note->finished = arpeggiatorOff ? 1 : note->released;
  }
  for (uint64_t i = 0; i < state->voiceCount;) {
    SynthVoice *voice = &state->voices[i];
    if (voice->finished) {
      SynthVoiceRemove(state, i);
    } else {
      voice->note->finished = 0;
      i++;
    }
  }
}

}  // namespace

void SynthRenderStateReset(SynthVoiceState *state, bool freeSample) {
  for (SynthVoice &voice : state->voices) memset(voice.filterStates, 0, sizeof voice.filterStates);
  EffectsReset(state);
  if (freeSample) {
    SampleDataFree(&state->sample);
    state->playingZone = nullptr;
  }
}

int SynthRender(SynthInstance *instance, float *buffer, uint64_t frames) {
  SynthVoiceState *state = SynthVoiceStateEnsure(instance);
  if (!state) {
    memset(buffer, 0, frames * 2 * sizeof(float));
    return 0;
  }
  SynthStatus *status = instance->status;
  if (StatusGet(status->idle) && state->voiceCount == 0 && instance->noteCount == 0) {
    memset(buffer, 0, frames * 2 * sizeof(float));
    // The idle render still takes over a newly chosen sample, so that it is ready at once.
    SampleStoreUpdate(instance);
    return 0;
  }
  if (instance->reset) {
    SynthRenderStateReset(state, false);
    instance->reset = 0;
  }
  SampleStoreUpdate(instance);
  SanitiseParameters(instance);

  if (!SanitiseRates(instance)) {
    // Without a usable sample rate nothing can sound; the notes and voices are still kept in step.
    SynthRenderBlock(instance, buffer, 0, false);
    memset(buffer, 0, frames * 2 * sizeof(float));
  } else if (instance->renderParameters[P_ArpEnbl] < 0.5f) {
    SynthRenderBlock(instance, buffer, frames, false);
  } else {
    // Stage: arpeggiator.
    ArpeggiatorRender(instance, state, buffer, frames);
  }

  int32_t shown = (int32_t)state->voiceCount;
  if (shown > 1 && instance->renderParameters[P_MstMono] > 0.5f) shown = 1;
  StatusSet(status->voiceCount, shown);
  StatusSet(status->voicesActive, state->voiceCount > 0);
  if (state->voiceCount == 0 && instance->noteCount == 0) {
    state->arpeggiator.stepPhase = 0;
    state->arpeggiator.stepCounter = 0;
  }
  return (int)state->voiceCount;
}

void SynthRenderBlock(SynthInstance *instance, float *buffer, uint64_t frames, bool newStep) {
  SynthVoiceState *state = instance->renderState;
  SynthStatus *status = instance->status;
  float *parameters = instance->renderParameters;

  // Stage: arpeggiator step.
  if (newStep && parameters[P_ArpEnbl] >= 0.5f) ArpeggiatorStep(instance, state);

  // Voices of vanished notes go; voices of released notes enter their release.
  for (uint64_t i = 0; i < state->voiceCount;) {
    SynthVoice *voice = &state->voices[i];
    if (!NoteListContains(instance, voice->note)) {
      SynthVoiceRemove(state, i);
      continue;
    }
    if (voice->note->released) voice->released = 1;
    i++;
  }

  // Stage: voice start, for every new note while the arpeggiator is off.
  if (parameters[P_ArpEnbl] < 0.5f) {
    for (uint64_t i = 0; i < instance->noteCount; i++) {
      SynthNote *note = instance->notes[i];
      if (!note->voiceStarted) SynthVoiceStart(state, instance, note, false, 0.0f, 0.0f);
    }
  }

  VoicesUpdateFromNotes(instance, state);

  memset(buffer, 0, frames * 2 * sizeof(float));
  if (frames == 0) {
    MarkFinished(instance, state);
    return;
  }

  if (state->voiceCount > 0) state->silenceCounter = 0;
  StatusSet(status->idle, state->silenceCounter >= instance->sampleRate * 0.25f);

  RenderBlockContext context = {};
  context.mono = parameters[P_MstMono] > 0.5f;

  // Mono: while any voice is held, released voices go at once.
  if (state->voiceCount > 0 && context.mono) {
    bool anyHeld = false;
    for (uint64_t i = 0; i < state->voiceCount; i++) anyHeld |= !state->voices[i].released;
    if (anyHeld) {
      for (uint64_t i = 0; i < state->voiceCount;) {
        if (state->voices[i].released) {
          SynthVoiceRemove(state, i);
        } else {
          i++;
        }
      }
    }
  }

  // Block preparation. The coarse pitches are rounded to whole semitones for this block only.
  float coarse[4];
  for (int i = 0; i < 4; i++) {
    coarse[i] = parameters[P_Osc1Coar + i];
    parameters[P_Osc1Coar + i] = floorf(coarse[i] * 72.9927f) / 72.0f;
  }
  memcpy(state->parameterSnapshot, parameters, sizeof state->parameterSnapshot);
  SynthVoiceRoutesDecode(parameters, &context);
  context.filterMode = SynthVoiceFilterMode(parameters);
  float portamento = parameters[P_PortaTime];
  float portamentoCubed = portamento * portamento * portamento;
  float glideSeconds = portamento < 0.6f ? 0.3888f * portamento : 5.0f * portamentoCubed * portamentoCubed;
  context.glideSamples = glideSeconds * instance->sampleRate;

  bool capture = StatusGet(status->scopeCapture) != 0;
  ParameterChanges changes = {false, false};
  uint64_t position = 0;
  while (position < frames) {
    // Sub-blocks fall on a grid of ENGINE_SUB_BLOCK samples counted from the first block: one cut
    // short by the end of a block is completed at the start of the next.
    int offset = state->subBlockLength == ENGINE_SUB_BLOCK ? 0 : state->subBlockLength;
    int length = ENGINE_SUB_BLOCK - offset;
    bool complete = position + (uint64_t)length <= frames;
    if (!complete) length = (int)(frames - position);
    state->subBlockLength = offset + length;

    alignas(32) float left[ENGINE_SUB_BLOCK], right[ENGINE_SUB_BLOCK];
    StoreZeros(left, ENGINE_SUB_BLOCK);
    StoreZeros(right, ENGINE_SUB_BLOCK);

    // Stage: voices. Each voice is set up for the sub-block; groups of them are then rendered
    // together and added into the mix in their order.
    VoiceJob jobs[VOICE_OUTPUT_GROUP];
    int pending = 0;
    uint64_t newest = state->voiceCount - 1;
    for (uint64_t i = 0; i < state->voiceCount; i++) {
      SynthVoice *voice = &state->voices[i];
      voice->finished = voice->released;
      if (context.mono && i != newest) continue;
      RestoreParameters(instance, state, &context, &changes);
      if (const float *offsets = voice->note->parameterOffsets) {
        for (int p = 0; p < PARAMETER_COUNT; p++) {
          float value = parameters[p] + offsets[p];
          parameters[p] = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
        }
        changes.modified = changes.whole = true;
      }
      SynthVoiceUpdatePitch(state, instance, voice, &context, i == newest);
      float ampBefore =
          SynthVoiceModulate(&voice->modulation, voice->released, length, instance, &context, &changes.modified);
      if (complete) SynthVoiceRefreshCopies(&voice->modulation, parameters);
      SynthVoicePrepare(state, instance, voice, &context, ampBefore, &jobs[pending], capture && i == newest);
      if (++pending == VOICE_OUTPUT_GROUP) {
        SynthVoicesRender(jobs, pending, length, left, right);
        pending = 0;
      }
      if (ampBefore > 0.0f) voice->finished = 0;
    }
    if (pending > 0) SynthVoicesRender(jobs, pending, length, left, right);
    for (uint64_t i = 0; i < state->voiceCount; i++) state->voices[i].age += (float)length;

    // The global modulation, for the effects and the master volume: the newest voice's state, run
    // once more as a held note.
    if (state->voiceCount > 0) state->globalModulation = state->voices[newest].modulation;
    RestoreParameters(instance, state, &context, &changes);
    SynthVoiceModulate(&state->globalModulation, false, length, instance, &context, &changes.modified);
    if (complete) SynthVoiceRefreshCopies(&state->globalModulation, parameters);

    if (capture) {
      WriteScope(&state->scopePhases[0], state->scopeIncrement, status->preEffectScope, left, right, length);
      for (int p = 0; p < PARAMETER_COUNT; p++) {
        status->modulationDisplay[p] = parameters[p] - state->parameterSnapshot[p];
      }
    }

    RenderEffects(instance, state, left, right, length);

    if (capture) {
      WriteScope(&state->scopePhases[1], state->scopeIncrement, status->postEffectScope, left, right, length);
    }

    float volume = parameters[P_MstVol];
    float gain = volume * volume * volume;
    float *out = buffer + position * 2;
    for (int i = 0; i < length; i++) {
      out[2 * i] = left[i] * gain;
      out[2 * i + 1] = right[i] * gain;
    }
    position += (uint64_t)length;
  }

  RestoreParameters(instance, state, &context, &changes);
  if (state->voiceCount == 0) state->silenceCounter += (float)frames;
  for (int i = 0; i < 4; i++) parameters[P_Osc1Coar + i] = coarse[i];

  MarkFinished(instance, state);
}

}  // namespace ENGINE_NS

// The render step (engine/render_step.h) and the parameter mutex it shares with the editor.
#include "engine/render_step.h"

#include <cstring>

#include <cstdlib>

#include "engine/dispatch.h"
#include "engine/render_state.h"
#include "engine/sample_store.h"

namespace {

constexpr uint64_t kNoteEventReserve = 64;

}  // namespace

pthread_mutex_t parameterMutex;

// Only raises a flag; the reset takes effect at the next SynthRenderStep.
void PluginRequestReset(SynthInstance *instance) {
  pthread_mutex_lock(&parameterMutex);
  instance->pendingReset = 1;
  pthread_mutex_unlock(&parameterMutex);
}

// Both flags are set under one lock, so one render step picks up the reset and the note removal
// together.
void PluginRequestPanic(SynthInstance *instance) {
  pthread_mutex_lock(&parameterMutex);
  instance->pendingReset = 1;
  instance->pendingPanic = 1;
  pthread_mutex_unlock(&parameterMutex);
}

// A second call keeps an existing event list. The capacity is 0 when the allocation fails, so it
// matches the room there is.
bool SynthEngineStart(SynthInstance *instance) {
  if (!instance->noteEvents) {
    instance->noteEvents = (SynthNoteEvent *)malloc(kNoteEventReserve * sizeof(SynthNoteEvent));
    instance->noteEventCapacity = instance->noteEvents ? kNoteEventReserve : 0;
  }
  SampleLoader *loader = SampleLoaderEnsure(instance);
  return SynthVoiceStateEnsure(instance) && loader && loader->running && instance->noteEvents;
}

int SynthRenderStep(SynthInstance *instance, const SynthRenderClock *clock, float *buffer, uint64_t frames) {
  pthread_mutex_lock(&parameterMutex);
  // The block renders from this copy, so an edit made during the block is heard from the next one.
  memcpy(instance->renderParameters, instance->liveParameters, sizeof instance->renderParameters);
  if (instance->pendingReset) {
    instance->reset = 1;
    instance->pendingReset = 0;
  }
  // Taken into a local because the notes may only be removed later, under the instance mutex.
  bool panic = instance->pendingPanic != 0;
  instance->pendingPanic = 0;
  pthread_mutex_unlock(&parameterMutex);

  pthread_mutex_lock(&instance->instanceMutex);
  if (clock && clock->hostMutex) pthread_mutex_lock(clock->hostMutex);
  if (panic) SynthNotesRemoveMatching(instance, [](SynthInstance *, SynthNote *, void *) { return true; }, nullptr);
  if (clock) {
    instance->sampleRate = (float)clock->sampleRate;
    // At 48000 Hz and 120 beats per minute this gives 48000 * 60 / 120 = 24000 samples per beat.
    instance->samplesPerBeat = (float)(clock->sampleRate * 60.0 / *clock->tempo);
  }
  int voices = SynthDispatchRender(instance, buffer, frames);
  // Emptied only after the render has had the events; the buffer and its capacity stay for the
  // next block.
  instance->noteEventCount = 0;
  SynthNotesRemoveFinished(instance, nullptr, nullptr);
  if (clock && clock->hostMutex) pthread_mutex_unlock(clock->hostMutex);
  pthread_mutex_unlock(&instance->instanceMutex);
  return voices;
}

#include "engine/sample_store.h"

#include <cstdlib>

#include "engine/instance.h"
#include "engine/status.h"

namespace {

SampleZoneSet *FreeRetiredSlot(SampleLoader *loader) {
  for (SampleZoneSet &set : loader->retired) {
    if (!set.zones) return &set;
  }
  return nullptr;
}

// Hands zones over to the next loader job, which frees them off the audio thread. While a job runs
// the loader's retired set is its own, so the zones wait in the pending set until it is idle.
void RetireZones(SampleLoader *loader, SampleZoneSet *zones) {
  if (!zones->zones) {
    *zones = {};
    return;
  }
  SampleZoneSet *target = FreeRetiredSlot(loader);
  if (!SampleLoaderIdle(loader)) target = &loader->pending;
  // There are more slots than the updates between two jobs can fill; should one be full all the same,
  // its set is freed here rather than lost.
  if (!target) target = &loader->retired[0];
  if (target->zones) SampleDataFree(target);
  *target = *zones;
  *zones = {};
}

}  // namespace

SampleLoader *SampleLoaderEnsure(SynthInstance *instance) {
  if (!instance->sampleLoader) {
    SampleLoader *loader = (SampleLoader *)calloc(1, sizeof(SampleLoader));
    if (!loader) return nullptr;
    SampleLoaderStart(loader);  // without its thread every load fails, as the store expects
    instance->sampleLoader = loader;
  }
  return instance->sampleLoader;
}

uint64_t SampleStoreWantedIdentifier(const SynthInstance *instance) {
  if (instance->status && StatusGet(instance->status->importMarker) == 1) return 1;
  return instance->sampleReference ? *instance->sampleReference : 0;
}

bool SampleStoreUpdateZones(SampleLoader *loader, SampleZoneSet *loaded, uint64_t wanted, int32_t *status,
                            bool *tookOver) {
  *tookOver = false;
  bool idle = SampleLoaderIdle(loader);
  loader->finishedAtUpdate = loader->posted && idle;
  if (idle && loader->pending.zones) {
    if (SampleZoneSet *slot = FreeRetiredSlot(loader)) {
      *slot = loader->pending;
      loader->pending = {};
    }
  }
  bool result = true;
  if (wanted != loaded->identifier) {
    RetireZones(loader, loaded);
    *tookOver = true;
    if (wanted == 0) {
      *status = SAMPLE_STATUS_NONE;
    } else if (loader->finishedAtUpdate && loader->job.identifier == wanted) {
      loader->posted = 0;
      *loaded = loader->job;
      loader->job = {};
      *status = loaded->loaded ? SAMPLE_STATUS_READY : SAMPLE_STATUS_ERROR;
    } else if (loader->posted) {
      // A run for another sample is left to finish; its result is discarded below at a later update.
      *status = SAMPLE_STATUS_LOADING;
      result = false;
    } else {
      loader->job.identifier = wanted;
      if (SampleLoaderPost(loader)) {
        *status = SAMPLE_STATUS_LOADING;
        result = false;
      } else {
        loader->job = {};
        loaded->identifier = wanted;
        *status = SAMPLE_STATUS_ERROR;
      }
    }
  }
  // A finished job for another identifier is discarded; its zones go with the retired ones.
  if (loader->finishedAtUpdate && loader->posted) {
    loader->posted = 0;
    RetireZones(loader, &loader->job);
  }
  return result;
}

bool SampleStoreUpdate(SynthInstance *instance) {
  SynthVoiceState *state = SynthVoiceStateEnsure(instance);
  SampleLoader *loader = SampleLoaderEnsure(instance);
  if (!state || !loader) return true;
  int32_t status = instance->status ? StatusGet(instance->status->sampleStatus) : SAMPLE_STATUS_NONE;
  bool changed;
  bool result = SampleStoreUpdateZones(loader, &state->sample, SampleStoreWantedIdentifier(instance), &status,
                                       &changed);
  if (instance->status) StatusSet(instance->status->sampleStatus, status);
  if (changed) {
    // Voices choose their zone in the new set (and restart the sample); the old zones are gone.
    state->playingZone = nullptr;
    for (SynthVoice &voice : state->voices) voice.zoneChosen = 0;
  }
  return result;
}

void SampleLoaderDestroy(SynthInstance *instance) {
  SampleLoader *loader = instance->sampleLoader;
  if (!loader) return;
  SampleLoaderStop(loader);
  free(loader);
  instance->sampleLoader = nullptr;
}

void SampleLoaderJoin(SynthInstance *instance) {
  SampleLoader *loader = instance->sampleLoader;
  if (loader && loader->posted) SampleLoaderWait(loader);
}

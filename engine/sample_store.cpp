// The sample store. Loading sample files on the loader thread is not part of this module yet: a
// wanted sample is recorded as not loaded (status "error"), so the sampler stays silent and waiting
// for a sample never blocks.
#include "engine/sample_store.h"

#include <cstdlib>
#include <cstring>

#include "engine/instance.h"

uint64_t SampleStoreWantedIdentifier(const SynthInstance *instance) {
  if (instance->status && StatusGet(instance->status->importMarker) == 1) return 1;
  return instance->sampleReference ? *instance->sampleReference : 0;
}

void SampleDataFree(SampleZoneSet *set) {
  for (uint64_t i = 0; i < set->count; i++) {
    free(set->zones[i].channels[0].data);
    free(set->zones[i].channels[1].data);
  }
  free(set->zones);
  memset(set, 0, sizeof *set);
}

bool SampleStoreUpdate(SynthInstance *instance) {
  SynthVoiceState *state = SynthVoiceStateEnsure(instance);
  if (!state) return true;
  uint64_t wanted = SampleStoreWantedIdentifier(instance);
  if (wanted == state->sample.identifier) return true;
  SampleDataFree(&state->sample);
  state->sample.identifier = wanted;
  if (instance->status) {
    StatusSet(instance->status->sampleStatus, wanted ? SAMPLE_STATUS_ERROR : SAMPLE_STATUS_NONE);
  }
  for (SynthVoice &voice : state->voices) voice.zoneChosen = 0;
  return true;
}

void SampleLoaderDestroy(SynthInstance *instance) {
  instance->sampleLoader = nullptr;
}

void SampleLoaderJoin(SynthInstance *instance) {
  (void)instance;
}

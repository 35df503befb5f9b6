#include "engine/sample_store.h"

namespace {

// Hands zones over to the next loader run, which frees them off the audio thread.
void RetireZones(SampleLoader *loader, SampleZoneSet *zones) {
  if (!zones->zones) {
    *zones = {};
    return;
  }
  // Only one set waits at a time (a new set is loaded only by a run that frees the waiting one); should
  // a second come, the older is freed here rather than lost.
  if (loader->retired.zones) SampleDataFree(&loader->retired);
  loader->retired = *zones;
  *zones = {};
}

}  // namespace

bool SampleStoreUpdateZones(SampleLoader *loader, SampleZoneSet *loaded, uint64_t wanted, int32_t *status,
                            bool *tookOver) {
  *tookOver = false;
  Thread *thread = &loader->thread;
  loader->finishedAtUpdate = ThreadIsStarted(thread) && ThreadTryJoin(thread);
  bool result = true;
  if (wanted != loaded->identifier) {
    RetireZones(loader, loaded);
    if (wanted == 0) {
      *status = kSampleStatusNone;
    } else if (loader->finishedAtUpdate && loader->job.identifier == wanted) {
      ThreadFree(thread);
      *loaded = loader->job;
      loader->job = {};
      *status = loaded->loadedSuccessfully ? kSampleStatusReady : kSampleStatusError;
      *tookOver = true;
    } else {
      if (!ThreadIsStarted(thread)) {
        loader->job.identifier = wanted;
        ThreadStart(thread, SampleLoaderThread, loader);
      }
      *status = kSampleStatusLoading;
      result = false;
    }
  }
  // A finished job for another identifier is discarded; its zones go with the retired ones.
  if (loader->finishedAtUpdate && ThreadIsStarted(thread)) {
    ThreadFree(thread);
    RetireZones(loader, &loader->job);
  }
  return result;
}

void SampleLoaderStop(SampleLoader *loader) {
  if (ThreadIsStarted(&loader->thread)) {
    ThreadJoin(&loader->thread);
    ThreadFree(&loader->thread);
  }
  SampleDataFree(&loader->job);
  SampleDataFree(&loader->retired);
}

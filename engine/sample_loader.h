// The sample loader: turns a sample file (one raw zone body, or a sequence of zone records each followed
// by a body) into the decoded zones of engine/render_state.h, on a thread of its own so that the audio
// thread never waits on a file. The sample file format is the importer's (runtime/wav_decode.h).
//
// A zone's channel buffers hold loop end + 5 frames: the frames up to the loop end, then 5 guard frames
// repeating the loop from its start, so that interpolation across the loop point needs no test. A zone
// needs a loop end of at least 5 frames; samples that are not finite are read as 0.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>

#include "engine/render_state.h"
#include "runtime/thread.h"

// Sets of zones that can wait for the loader's next job to free them: more than the updates between
// two jobs can let go of (the old set, a taken-over set, a discarded job, and one let go of during a job).
constexpr int SAMPLE_LOADER_RETIRED_SLOTS = 4;

// One per instance. Its thread is started with the loader (when the instance is made) and waits for
// jobs, so that the audio thread never starts a thread: a job is handed over by setting `busy` and
// posting `wake`, which never blocks. While `busy` is set the thread owns `job` and `retired`; the
// audio thread reads them only after it has seen `busy` cleared.
struct SampleLoader {
  Thread thread;
  sem_t wake;                 // one post per job, and one to stop
  std::atomic<uint8_t> busy;  // a job was handed over and is not finished; cleared by the thread
  pthread_mutex_t finishedMutex;  // with `finished`: for callers that wait for a job (not the audio thread)
  pthread_cond_t finished;
  uint8_t running;    // the thread was started and not yet stopped
  uint8_t stopping;   // set before the stopping post
  uint8_t posted;     // owned by the updating thread: a job was handed over and not yet taken back
  SampleZoneSet job;
  SampleZoneSet retired[SAMPLE_LOADER_RETIRED_SLOTS];  // zones the audio thread let go of; the next job frees them
  SampleZoneSet pending;  // owned by the updating thread: zones let go of while a job ran
  uint8_t finishedAtUpdate;
};

// Makes the loader's thread and what it waits on; false (and nothing started) when that fails, in
// which case every load counts as failed. Not for the audio thread.
bool SampleLoaderStart(SampleLoader *loader);
// Hands `loader->job` (its identifier set) to the thread; false when the thread is not running.
bool SampleLoaderPost(SampleLoader *loader);
// True when no job is handed over or the handed-over one is finished; never blocks.
bool SampleLoaderIdle(SampleLoader *loader);
// Blocks until a handed-over job is finished. Not for the audio thread.
void SampleLoaderWait(SampleLoader *loader);
// Waits for a job in progress, ends the thread and frees every zone the loader holds. The record can
// be started again afterwards.
void SampleLoaderStop(SampleLoader *loader);

constexpr uint64_t kSampleFileMaximumRead = 0x20000000;

// One job (`user` is the SampleLoader): frees the retired zones, loads the job's identifier from the
// sample library folder, else from the resource pack, and prints "sample ready" or "sample error".
void SampleLoaderThread(void *user);

// Parses a whole sample file into `job`. Zones decoded before a failure stay in the job.
bool SampleFileParse(SampleZoneSet *job, const uint8_t *bytes, uint64_t size);
// Decodes one zone body of `size` bytes (the rest of the file); `consumed` is the body's length.
bool SampleZoneDecode(SampleZoneSet *job, SampleZone *zone, const uint8_t *body, uint64_t size, uint64_t *consumed,
                      bool normalise);
// Frees both channel buffers of every zone and the zone array; clears count, identifier and flags.
void SampleDataFree(SampleZoneSet *set);

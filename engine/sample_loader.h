// The sample loader: turns a sample file (one raw zone body, or a sequence of zone records each followed
// by a body) into the decoded zones of engine/render_state.h, on a thread of its own so that the audio
// thread never waits on a file. The sample file format is the importer's (runtime/wav_decode.h).
//
// A zone's channel buffers hold loop end + 5 frames: the frames up to the loop end, then 5 guard frames
// repeating the loop from its start, so that interpolation across the loop point needs no test. A zone
// needs a loop end of at least 5 frames; samples that are not finite are read as 0.
#pragma once

#include <cstdint>

#include "engine/render_state.h"
#include "runtime/thread.h"

// One per instance, created zero-filled on first use. While the thread runs it owns `job` and
// `retired`; the audio thread reads them only after the thread has returned and been joined.
struct SampleLoader {
  Thread thread;
  SampleZoneSet job;
  SampleZoneSet retired;  // zones the audio thread let go of; the next loader run frees them
  uint8_t finishedAtUpdate;
};

constexpr uint64_t kSampleFileMaximumRead = 0x20000000;

// The thread function (`user` is the SampleLoader): frees the retired zones, loads the job's identifier
// from the sample library folder, else from the resource pack, and prints "sample ready" or
// "sample error".
void SampleLoaderThread(void *user);

// Parses a whole sample file into `job`. Zones decoded before a failure stay in the job.
bool SampleFileParse(SampleZoneSet *job, const uint8_t *bytes, uint64_t size);
// Decodes one zone body of `size` bytes (the rest of the file); `consumed` is the body's length.
bool SampleZoneDecode(SampleZoneSet *job, SampleZone *zone, const uint8_t *body, uint64_t size, uint64_t *consumed,
                      bool normalise);
// Frees both channel buffers of every zone and the zone array; clears count, identifier and flags.
void SampleDataFree(SampleZoneSet *set);

// One decoded zone of the patch's sample, as the loader hands it to the engine. Each channel buffer
// holds loop end + 5 frames: the frames up to the loop end, then 5 guard frames copied from the loop
// start, so that interpolation across the loop point needs no test.
#pragma once

#include <cstdint>

struct SampleChannel {
  float *data;
  float startOffset;  // always 0
  int32_t length;     // frames: loop end + 5
};

// The zone record of a multi-zone sample file (64 bytes, little-endian), kept as read.
struct SampleZoneRecord {
  uint64_t magic;
  uint64_t reserved0;
  float minimumPitch;  // cents relative to key 60
  float maximumPitch;  // exclusive
  float minimumVelocity;
  float maximumVelocity;  // exclusive
  uint8_t reserved1[16];
  uint32_t disablePitchKeyTracking;  // bit 0: the zone plays at its own rate on every key
  float rootPitch;                   // cents
  uint8_t reserved2[8];
};
static_assert(sizeof(SampleZoneRecord) == 64, "the zone record is 64 bytes in the file");

struct SampleZone {
  float rate;  // frames per second
  float loopStart;
  float loopEnd;
  SampleChannel channels[2];
  SampleZoneRecord record;
  uint8_t stereo;
};

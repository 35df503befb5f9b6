// Writes interleaved 32-bit float stereo as a WAV file as it is rendered, through a temporary file
// renamed into place (runtime/file_replace.h), so that an existing file survives a failed write and
// memory stays flat however long the file is.
#pragma once

#include <cstdint>

#include "runtime/file_replace.h"

// The most frames one file can hold: its data chunk's size is a 32-bit count of bytes.
constexpr uint64_t kWavWriterMaximumFrames = (0xffffffffull - 64) / 8;

struct WavWriter {
  FileReplacement file;
  uint64_t frameCount;  // declared in the header
  uint64_t written;
  bool failed;
};

// Starts a file of exactly `frameCount` frames (at most kWavWriterMaximumFrames). False when the
// target is refused or cannot be created; nothing is left to finish then.
bool WavWriterBegin(WavWriter *writer, const char *path, uint64_t frameCount, uint32_t sampleRate);
void WavWriterAppend(WavWriter *writer, const float *frames, uint64_t frameCount);
// Puts the file in place when every write succeeded and the declared frames were all written;
// otherwise the old file stays. True when the file was put in place.
bool WavWriterFinish(WavWriter *writer);

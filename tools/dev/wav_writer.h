// Writes interleaved 32-bit float stereo as a WAV file, through a temporary file renamed into place
// so that an existing file survives a failed write.
#pragma once

#include <cstdint>

bool WavWriteFloatStereo(const char *path, const float *frames, uint64_t frameCount, uint32_t sampleRate);

// The output stream's sample format: which formats the output can feed, and the conversion of one
// rendered block into the device's buffers. Plain functions over Core Audio's records, no device calls.
#pragma once

#include <CoreAudio/CoreAudio.h>

#include <cstdint>

#include "runtime/wide_string.h"

enum AudioRenderMode {
  kAudioRenderNone = 0,
  kAudioRenderFloat32 = 1,
  kAudioRenderInt32 = 2,
  kAudioRenderInt16 = 3,
};

struct AudioFormatVerdict {
  AudioRenderMode mode;      // kAudioRenderNone when the format is refused
  const WideChar *refusal;   // the sentence of a refused format, else null
  const WideChar *note;      // a format used without having been checked ("Using unchecked format."), else null
};

AudioFormatVerdict AudioFormatCheck(const AudioStreamBasicDescription *format);

// Writes `frames` interleaved stereo frames into the device's buffers: buffer 0 with two channels takes
// both, buffers 0 and 1 with one channel each take left and right, every other buffer gets silence. A
// buffer whose size is not what the mode and frame count call for gets silence too, so it never plays
// what it held before. Samples beyond -1..1 are clipped before an integer conversion.
void AudioFillBuffers(AudioRenderMode mode, const float *interleaved, uint32_t frames, AudioBufferList *buffers);

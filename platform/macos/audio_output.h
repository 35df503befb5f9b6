// Audio output through Core Audio: listing the output devices and opening the chosen one as a HAL
// output unit whose render callback pulls blocks from the host's render step. Problems become
// sentences on the host's warnings list (device_host.h), never dialogs.
//
// Listing and opening run on the main thread; the render callback runs on Core Audio's I/O thread.
// Opening stops and disposes of the previous unit first, so its callback has finished before anything
// it uses changes. The device sample rate and the render step are in place before the unit starts, so
// the first block already renders at the device's rate.
#pragma once

#include <AudioUnit/AudioUnit.h>

#include <cstdint>

#include "platform/macos/audio_format.h"
#include "platform/macos/device_host.h"

// A zeroed record has no unit.
struct CoreAudioOutput {
  AudioUnit unit;
  uint8_t initialised;
  uint8_t started;
  AudioStreamBasicDescription format;
  AudioRenderMode mode;
  void (*render)(float *buffer, uint32_t frames);
  float *scratch;  // one block of interleaved stereo frames; only grows
  uint32_t scratchFrames;
};

// Fills host->outputs (emptied first) with every device that has an output channel, and chooses the
// system's default output when it is listed.
void CoreAudioListOutputDevices(HostDevices *host);

// Stops the current output and opens the chosen device with the chosen buffer size. Returns the
// device sample rate (also stored in host->deviceSampleRate before the output starts), or 0 when the
// output did not start. With no device chosen it opens nothing.
double CoreAudioOutputOpen(CoreAudioOutput *output, HostDevices *host);

// Stops and disposes of the unit and frees the scratch buffer.
void CoreAudioOutputClose(CoreAudioOutput *output);

OSStatus AudioOutputRenderCallback(void *output, AudioUnitRenderActionFlags *flags, const AudioTimeStamp *time,
                                   UInt32 bus, UInt32 frames, AudioBufferList *buffers);

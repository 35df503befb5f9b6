// Audio output through PulseAudio's simple client library: one playback connection in 32-bit float
// stereo, fed by a thread of its own that renders each block straight into the buffer it writes. The
// blocking write paces the thread.
//
// Opening and closing run on the main thread. Opening stops the previous output first (stop flag,
// join; the thread drains and frees its connection before it ends), so two outputs never overlap.
// The render step runs on the output thread; after the thread has started nothing is allocated.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/thread.h"

struct pa_simple;

// A zeroed record has no output.
struct PulseOutput {
  pa_simple *connection;  // handed to the thread, which frees it
  Thread thread;
  std::atomic<uint8_t> stop;
  uint32_t blockBytes;
  float *block;  // blockBytes of interleaved stereo frames, owned by the thread while it runs
  void (*render)(float *buffer, uint32_t frames);
};

// Stops the current output, then connects to the default server's sink `sink` (its name; null for
// the server's default sink) at `rate` Hz with a buffer of `bufferFrames` frames, and starts the thread
// that calls `render` for each block. False when the connection could not be made (nothing plays).
bool PulseOutputOpen(PulseOutput *output, const char *sink, uint32_t rate, uint32_t bufferFrames,
                     void (*render)(float *buffer, uint32_t frames));

// Stops the output thread, which drains and closes its connection. Nothing when none runs.
void PulseOutputClose(PulseOutput *output);

// The output thread's body: render, write, until the stop flag is seen after a write.
void AudioOutputThread(void *output);

/*
 * Plays stereo float audio by letting one thread render a block and hand it to a blocking write,
 * over and over. Opening prepares the block and connection and then starts the thread, which from
 * then on owns the connection and frees it when it ends. Closing raises the stop flag and joins
 * before it frees the block.
 */
#include "platform/linux/pulse_output.h"

#include <pulse/simple.h>

#include <cstdlib>

void AudioOutputThread(void *argument) {
  PulseOutput *output = static_cast<PulseOutput *>(argument);
  // A frame is two floats of four bytes.
  uint32_t frames = output->blockBytes / 8;
  do {
    output->render(output->block, frames);
    // A failed write ends the thread without a stop request.
    if (pa_simple_write(output->connection, output->block, output->blockBytes, nullptr) < 0) break;
  } while (!output->stop.load(std::memory_order_acquire));
  pa_simple_drain(output->connection, nullptr);
  pa_simple_free(output->connection);
  output->connection = nullptr;
}

void PulseOutputClose(PulseOutput *output) {
  if (ThreadIsStarted(&output->thread)) {
    output->stop.store(1, std::memory_order_release);
    ThreadJoin(&output->thread);
    ThreadFree(&output->thread);
  }
  // After a join this is already null; it is set only when the thread never started.
  if (output->connection) pa_simple_free(output->connection);
  free(output->block);
  output->connection = nullptr;
  output->block = nullptr;
  output->blockBytes = 0;
  output->stop.store(0);
}

bool PulseOutputOpen(PulseOutput *output, const char *sink, uint32_t rate, uint32_t bufferFrames,
                     void (*render)(float *buffer, uint32_t frames)) {
  PulseOutputClose(output);
  if (bufferFrames == 0) return false;
  pa_sample_spec format = {PA_SAMPLE_FLOAT32LE, rate, 2};
  pa_buffer_attr buffering;
  buffering.maxlength = bufferFrames * 8;
  buffering.tlength = bufferFrames * 8;
  // The value -1 leaves these choices to the server.
  buffering.prebuf = static_cast<uint32_t>(-1);
  buffering.minreq = static_cast<uint32_t>(-1);
  buffering.fragsize = static_cast<uint32_t>(-1);
  pa_simple *connection = pa_simple_new(nullptr, "Tamsine", PA_STREAM_PLAYBACK, sink, "Tamsine", &format,
                                        nullptr, &buffering, nullptr);
  if (!connection) return false;
  // One block fills the whole buffer: 512 frames make 4096 bytes.
  output->blockBytes = buffering.maxlength;
  output->block = static_cast<float *>(calloc(output->blockBytes, 1));
  // Everything the thread reads must be set before it starts.
  output->render = render;
  output->connection = connection;
  if (!output->block || !ThreadStart(&output->thread, AudioOutputThread, output)) {
    PulseOutputClose(output);
    return false;
  }
  return true;
}

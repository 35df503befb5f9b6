/*
 * Adapts a byte buffer and a memory source to stream callbacks through the untyped user pointer.
 */
#include "engine/engine_stream.h"

namespace {

bool BufferWrite(void *user, const void *bytes, size_t length) {
  return BufferAppend((ByteBuffer *)user, bytes, length);
}

bool MemoryRead(void *user, void *bytes, size_t length) {
  return MemoryStreamRead((MemoryStream *)user, bytes, length);
}

}  // namespace

SynthStream EngineStreamWriter(ByteBuffer *buffer) {
  SynthStream stream = {};
  stream.write = BufferWrite;
  // The stream borrows the buffer, which must outlive it.
  stream.user = buffer;
  return stream;
}

SynthStream EngineStreamReader(MemoryStream *source) {
  SynthStream stream = {};
  stream.read = MemoryRead;
  stream.user = source;
  return stream;
}

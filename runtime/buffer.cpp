/*
 * Grows a byte buffer for writers and copies bytes out of memory for readers, testing the bounds
 * before each copy.
 */
#include "runtime/buffer.h"

#include <cstdlib>
#include <cstring>

bool BufferAppend(ByteBuffer *buffer, const void *bytes, uint64_t n) {
  if (n == 0) return true;
  uint64_t needed = buffer->length + n;
  if (needed < n) return false;
  if (needed > buffer->capacity) {
    uint64_t capacity = buffer->capacity * 2;
    if (capacity < needed) capacity = needed + 64;
    // Kept apart from buffer->data, because a failed realloc leaves the old block allocated and
    // still owned by the buffer.
    void *data = realloc(buffer->data, capacity);
    if (!data) return false;
    buffer->data = static_cast<uint8_t *>(data);
    buffer->capacity = capacity;
  }
  memcpy(buffer->data + buffer->length, bytes, n);
  buffer->length = needed;
  return true;
}

void BufferFree(ByteBuffer *buffer) {
  free(buffer->data);
  *buffer = {};
}

bool MemoryStreamRead(MemoryStream *stream, void *destination, uint64_t n) {
  // Compares with what remains, since position + n could wrap.
  if (stream->size - stream->position < n) return false;
  if (n) memcpy(destination, stream->data + stream->position, n);
  stream->position += n;
  return true;
}

// The two ends of every serialised stream: a growable byte buffer that writers append to, and a read
// cursor over memory that never moves past its end.
#pragma once

#include <cstdint>

// A zeroed record is an empty buffer. `data` is owned and freed with BufferFree.
struct ByteBuffer {
  uint8_t *data;
  uint64_t length;
  uint64_t capacity;
};

// Appends `n` bytes. When the bytes do not fit, the capacity doubles, or becomes length + n + 64 when
// doubling is not enough. False, with the buffer unchanged, only when memory runs out.
bool BufferAppend(ByteBuffer *buffer, const void *bytes, uint64_t n);

// Frees the data and zeroes the record.
void BufferFree(ByteBuffer *buffer);

// Reads `size` bytes at `data` (not owned). Invariant: position <= size.
struct MemoryStream {
  const uint8_t *data;
  uint64_t position;
  uint64_t size;
};

// Copies the next `n` bytes to `destination` and advances; when fewer than `n` remain it copies
// nothing, leaves the position and returns false.
bool MemoryStreamRead(MemoryStream *stream, void *destination, uint64_t n);

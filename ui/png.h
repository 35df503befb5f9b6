// PNG decoder: turns a PNG file held in memory into 0xAARRGGBB pixels (see ui/bitmap.h).
//
// Accepts 8-bit greyscale, 8-bit RGB, 8-bit RGBA and palette images of 1, 2, 4 or 8 bits, never
// interlaced, 1 to 30,000 pixels a side; refuses everything else with a plain false. No checksum
// (CRC, Adler-32, FCHECK) is ever compared. The zlib data is inflated by ui/inflate.h; no outside
// library takes part.
//
// Refusals beyond the format itself, all taken before anything is allocated or written past:
// - a 0-pixel side (there is nothing to show, and a 0-byte pixel array cannot be told from a failed one);
// - IDAT data too short to inflate to the declared size: deflate yields at most 258 bytes per 2 bits
//   (1032 bytes per compressed byte), so a few bytes can never honestly declare 30,000 x 30,000 pixels;
// - deflate distance codes 30 and 31, which have no meaning.
// The inflated data must fill the image area exactly; only writing past it fails.
#pragma once

#include <cstdint>

// The decoder's cursor over one file. Zero it and set `data` and `size` before each call.
struct PNGStream {
  const uint8_t *data;  // first byte of the file, not owned
  uint64_t size;        // the file's length in bytes
  uint64_t position;    // read position of the chunk walker, from `data`
  uint64_t idatRemaining;      // bytes of the current IDAT chunk not yet handed out
  const uint8_t *idatCursor;   // next byte of the current IDAT chunk
  uint8_t error;       // set by any overrun or format fault, never cleared during a decode
  uint8_t bitBuffer;   // the current compressed byte, shifted right as its bits are taken
  uint8_t bitsLeft;    // unread bits of bitBuffer (0 to 8)
};

typedef void *(*PNGAllocateFunction)(uint64_t size);
typedef void (*PNGReleaseFunction)(void *pointer);

enum : uint32_t { PNG_MAXIMUM_SIDE = 30000 };

// Decodes the whole file. On success writes the three out values and returns true; the pixel array
// (width * height words, from one call of `allocate`) then belongs to the caller. On failure writes
// nothing and returns false, with the working buffer already released. `allocate` is called at most
// twice (working buffer, then pixels); `release` only for the working buffer.
bool PNGDecode(PNGStream *stream, uint32_t **outPixels, uint32_t *outWidth, uint32_t *outHeight,
               PNGAllocateFunction allocate, PNGReleaseFunction release);

// Checks the signature and the IHDR chunk and returns the declared size, without decoding and
// without the limits on sizes and formats.
bool PNGReadSize(PNGStream *stream, uint32_t *outWidth, uint32_t *outHeight);

// The IDAT chunk walker: the next byte of the zlib data, or null (error flag set) when the chunks run
// out, reach IEND, hold a zero-length IDAT or pass the end of the file.
const uint8_t *PNGNextCompressedByte(PNGStream *stream);

// The bit reader and symbol decoder of ui/inflate.h over the file's zlib data, going on from the
// stream's IDAT cursor and bit state.
uint32_t PNGReadBits(PNGStream *stream, uint32_t n);
int32_t PNGDecodeSymbol(PNGStream *stream, const uint32_t *table, uint32_t tableSize);

// Bounded read at `position`: n bytes and advance, or null with the error flag set.
const uint8_t *PNGStreamRead(PNGStream *stream, uint64_t n);

uint32_t PNGReadU32BE(const uint8_t *bytes);

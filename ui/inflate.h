// Inflate (zlib data format, RFC 1950/1951) over a plain byte source: a pointer and a length, and, for
// data that arrives in pieces (the IDAT chunks of a PNG), a refill function that hands out the next piece.
//
// Huffman codes are defined by tables indexed by the code's value (bits read most significant first);
// an entry is length << 16 | symbol, 0 when unused, and a code is found by walking the lengths from 1
// up. Inside a block the walk's result for the next 10 bits is looked up at once, and the bits come
// from a 64-bit window filled 8 bytes at a time; the last bytes of each piece, and the bits that cross
// into the next one, go a bit at a time. The window is the whole output area, so distances may reach
// back to its first byte.
#pragma once

#include <cstdint>

enum : uint32_t {
  INFLATE_LENGTH_TABLE_SIZE = 32768,     // literal/length codes, up to 15 bits
  INFLATE_DISTANCE_TABLE_SIZE = 32768,   // distance codes, up to 15 bits
  INFLATE_CODE_LENGTH_TABLE_SIZE = 128,  // code-length codes, up to 7 bits
};

// The compressed bytes: data[position, size), then whatever `refill` hands out. Zero it and set `data`
// and `size` (InflateSourceOfBytes), or leave them empty and set `refill` and `context`.
struct InflateSource {
  const uint8_t *data;  // the current piece, not owned
  uint64_t size;        // its length
  uint64_t position;    // the next byte of the piece to take
  // Replaces the used-up piece by the next one (data, size, position 0); false when there is none,
  // which ends the data. Null for a source of one piece.
  bool (*refill)(InflateSource *source);
  void *context;       // the refill function's own state
  uint8_t error;       // set when the data ran out or a code was bad; never cleared during a decode
  uint8_t bitBuffer;   // the current byte, shifted right as its bits are taken
  uint8_t bitsLeft;    // unread bits of bitBuffer (0 to 8)
};

// A source of the bytes data[0, size).
InflateSource InflateSourceOfBytes(const uint8_t *data, uint64_t size);

// Takes n (0 to 32) bits, least significant bit of each byte first; the first bit taken is bit 0 of
// the result. When the data runs out the result is 0 and the error flag is set.
uint32_t InflateReadBits(InflateSource *source, uint32_t n);

// Decodes one symbol; -1 (error flag set) when no code of the table matches or the data ran out.
int32_t InflateDecodeSymbol(InflateSource *source, const uint32_t *table, uint32_t tableSize);

// Builds a canonical Huffman table from `count` code lengths (0 = unused). The table must be zeroed.
// False when a code's value falls outside the table.
bool PNGBuildHuffmanTable(uint32_t count, const uint8_t *lengths, uint32_t *table, uint32_t tableSize);

// Reads the two zlib header bytes: method 8, window at most 32 KiB, no preset dictionary. The header
// check bits and the level are not examined.
bool InflateReadZlibHeader(InflateSource *source);

// Inflates deflate blocks into output[0, outputSize) until the final block ends. Writing past the
// area, a bad code or distance (distance codes 30 and 31 among them), block type 3 or running out of
// data fails. `*outLength` receives the number of bytes written. The two tables are scratch space of
// the sizes above. Bytes after the final block (the Adler-32 checksum) are never read.
bool InflateDecode(InflateSource *source, uint8_t *output, uint64_t outputSize, uint64_t *outLength,
                   uint32_t *lengthTable, uint32_t *distanceTable);

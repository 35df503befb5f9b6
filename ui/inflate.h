// Inflate (zlib data format, RFC 1950/1951) over the compressed bytes of a PNGStream.
//
// Huffman codes are decoded a bit at a time against tables indexed by the code's value (bits read
// most significant first); an entry is length << 16 | symbol, 0 when unused. The window is the whole
// output area, so distances may reach back to its first byte.
#pragma once

#include <cstdint>

#include "ui/png.h"

enum : uint32_t {
  INFLATE_LENGTH_TABLE_SIZE = 32768,     // literal/length codes, up to 15 bits
  INFLATE_DISTANCE_TABLE_SIZE = 32768,   // distance codes, up to 15 bits
  INFLATE_CODE_LENGTH_TABLE_SIZE = 128,  // code-length codes, up to 7 bits
};

// Takes n (0 to 32) bits, least significant bit of each byte first; the first bit taken is bit 0 of
// the result. When the data runs out the result is 0 and the error flag is set.
uint32_t PNGReadBits(PNGStream *stream, uint32_t n);

// Decodes one symbol; -1 (error flag set) when no code of the table matches or the data ran out.
int32_t PNGDecodeSymbol(PNGStream *stream, const uint32_t *table, uint32_t tableSize);

// Builds a canonical Huffman table from `count` code lengths (0 = unused). The table must be zeroed.
// False when a code's value falls outside the table.
bool PNGBuildHuffmanTable(uint32_t count, const uint8_t *lengths, uint32_t *table, uint32_t tableSize);

// Reads the two zlib header bytes: method 8, window at most 32 KiB, no preset dictionary.
bool PNGReadZlibHeader(PNGStream *stream);

// Inflates deflate blocks into output[0, outputSize) until the final block ends. Writing past the
// area, a bad code or distance, block type 3 or running out of data fails. `*outLength` receives the
// number of bytes written. The two tables are scratch space of the sizes above.
bool PNGInflate(PNGStream *stream, uint8_t *output, uint64_t outputSize, uint64_t *outLength,
                uint32_t *lengthTable, uint32_t *distanceTable);

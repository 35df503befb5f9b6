// Inflate over the IDAT bytes of a PNG: stored, fixed and dynamic blocks (see ui/inflate.h).
#include "ui/inflate.h"

#include <cstring>

namespace {

const uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t distanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                   33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t codeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The table sizes are powers of two; a code can be no longer than the table's index width.
uint32_t TableBits(uint32_t tableSize) {
  uint32_t bits = 0;
  while ((1u << (bits + 1)) <= tableSize) bits++;
  return bits;
}

inline uint32_t TakeBit(PNGStream *stream) {
  if (stream->bitsLeft == 0) {
    const uint8_t *byte;
    if (stream->idatRemaining) {
      stream->idatRemaining--;
      byte = stream->idatCursor++;
    } else {
      byte = PNGNextCompressedByte(stream);
      if (!byte) return 0;
    }
    stream->bitBuffer = *byte;
    stream->bitsLeft = 8;
  }
  uint32_t bit = stream->bitBuffer & 1;
  stream->bitBuffer >>= 1;
  stream->bitsLeft--;
  return bit;
}

// The length cap ends the walk even for a run of zero bits against an empty table (entry 0 unused),
// which would otherwise keep the code at 0 for ever.
inline int32_t DecodeSymbol(PNGStream *stream, const uint32_t *table, uint32_t maximumBits) {
  uint32_t code = 0;
  for (uint32_t length = 1; length <= maximumBits; length++) {
    code = code * 2 + TakeBit(stream);
    uint32_t entry = table[code];
    if ((entry >> 16) == length) return stream->error ? -1 : (int32_t)(entry & 0xFFFF);
  }
  stream->error = 1;
  return -1;
}

void BuildFixedTables(uint32_t *lengthTable, uint32_t *distanceTable) {
  uint8_t lengths[288];
  memset(lengths, 8, 144);
  memset(lengths + 144, 9, 112);
  memset(lengths + 256, 7, 24);
  memset(lengths + 280, 8, 8);
  PNGBuildHuffmanTable(288, lengths, lengthTable, INFLATE_LENGTH_TABLE_SIZE);
  memset(lengths, 5, 32);
  PNGBuildHuffmanTable(32, lengths, distanceTable, INFLATE_DISTANCE_TABLE_SIZE);
}

bool ReadDynamicTables(PNGStream *stream, uint32_t *lengthTable, uint32_t *distanceTable) {
  uint32_t literalCount = PNGReadBits(stream, 5) + 257;
  uint32_t distanceCount = PNGReadBits(stream, 5) + 1;
  uint32_t codeLengthCount = PNGReadBits(stream, 4) + 4;
  uint8_t codeLengths[19] = {};
  for (uint32_t i = 0; i < codeLengthCount; i++) codeLengths[codeLengthOrder[i]] = (uint8_t)PNGReadBits(stream, 3);
  uint32_t codeLengthTable[INFLATE_CODE_LENGTH_TABLE_SIZE] = {};
  if (stream->error || !PNGBuildHuffmanTable(19, codeLengths, codeLengthTable, INFLATE_CODE_LENGTH_TABLE_SIZE)) {
    return false;
  }

  uint8_t lengths[288 + 32];
  uint32_t total = literalCount + distanceCount;
  uint32_t filled = 0;
  while (filled < total) {
    int32_t symbol = DecodeSymbol(stream, codeLengthTable, 7);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[filled++] = (uint8_t)symbol;
      continue;
    }
    uint32_t repeat;
    uint8_t value = 0;
    if (symbol == 16) {
      if (filled == 0) return false;
      value = lengths[filled - 1];
      repeat = 3 + PNGReadBits(stream, 2);
    } else if (symbol == 17) {
      repeat = 3 + PNGReadBits(stream, 3);
    } else {
      repeat = 11 + PNGReadBits(stream, 7);
    }
    if (stream->error || repeat > total - filled) return false;
    memset(lengths + filled, value, repeat);
    filled += repeat;
  }
  return PNGBuildHuffmanTable(literalCount, lengths, lengthTable, INFLATE_LENGTH_TABLE_SIZE) &&
         PNGBuildHuffmanTable(distanceCount, lengths + literalCount, distanceTable, INFLATE_DISTANCE_TABLE_SIZE);
}

bool CopyStored(PNGStream *stream, uint8_t *output, uint64_t outputSize, uint64_t *position) {
  stream->bitsLeft = 0;
  uint32_t length = PNGReadBits(stream, 16);
  PNGReadBits(stream, 16);  // NLEN, its complement, is not compared
  if (stream->error || length > outputSize - *position) return false;
  while (length) {
    if (!stream->idatRemaining) {
      const uint8_t *byte = PNGNextCompressedByte(stream);
      if (!byte) return false;
      output[(*position)++] = *byte;
      length--;
      continue;
    }
    uint32_t run = stream->idatRemaining < length ? (uint32_t)stream->idatRemaining : length;
    memcpy(output + *position, stream->idatCursor, run);
    stream->idatCursor += run;
    stream->idatRemaining -= run;
    *position += run;
    length -= run;
  }
  return true;
}

bool InflateCodes(PNGStream *stream, uint8_t *output, uint64_t outputSize, uint64_t *position,
                  const uint32_t *lengthTable, const uint32_t *distanceTable) {
  uint64_t written = *position;
  for (;;) {
    int32_t symbol = DecodeSymbol(stream, lengthTable, 15);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (written >= outputSize) return false;
      output[written++] = (uint8_t)symbol;
      continue;
    }
    if (symbol == 256) break;
    if (symbol > 285) return false;
    uint32_t length = lengthBase[symbol - 257] + PNGReadBits(stream, lengthExtra[symbol - 257]);
    int32_t code = DecodeSymbol(stream, distanceTable, 15);
    if (code < 0 || code >= 30) return false;
    uint32_t distance = distanceBase[code] + PNGReadBits(stream, code < 4 ? 0 : (code - 2) / 2);
    if (stream->error || distance > written || length > outputSize - written) return false;
    // Byte by byte and forward, so that an overlapping copy repeats the latest bytes.
    uint8_t *to = output + written;
    const uint8_t *from = to - distance;
    for (uint32_t i = 0; i < length; i++) to[i] = from[i];
    written += length;
  }
  *position = written;
  return true;
}

}  // namespace

uint32_t PNGReadBits(PNGStream *stream, uint32_t n) {
  uint32_t result = 0;
  for (uint32_t i = 0; i < n; i++) result |= TakeBit(stream) << i;
  return stream->error ? 0 : result;
}

int32_t PNGDecodeSymbol(PNGStream *stream, const uint32_t *table, uint32_t tableSize) {
  return DecodeSymbol(stream, table, TableBits(tableSize));
}

bool PNGBuildHuffmanTable(uint32_t count, const uint8_t *lengths, uint32_t *table, uint32_t tableSize) {
  uint32_t lengthCount[16] = {};
  for (uint32_t i = 0; i < count; i++) {
    if (lengths[i] > 15) return false;
    lengthCount[lengths[i]]++;
  }
  uint16_t nextCode[16] = {};
  lengthCount[0] = 0;
  for (uint32_t length = 2; length < 16; length++) {
    nextCode[length] = (uint16_t)((nextCode[length - 1] + lengthCount[length - 1]) * 2);
  }
  for (uint32_t symbol = 0; symbol < count; symbol++) {
    uint32_t length = lengths[symbol];
    if (!length) continue;
    uint32_t index = nextCode[length]++;
    if (index >= tableSize) return false;
    table[index] = length << 16 | symbol;
  }
  return true;
}

bool PNGReadZlibHeader(PNGStream *stream) {
  uint32_t method = PNGReadBits(stream, 8);
  uint32_t flags = PNGReadBits(stream, 8);
  return !stream->error && (method & 15) == 8 && (method >> 4) <= 7 && !(flags & 0x20);
}

bool PNGInflate(PNGStream *stream, uint8_t *output, uint64_t outputSize, uint64_t *outLength,
                uint32_t *lengthTable, uint32_t *distanceTable) {
  uint64_t position = 0;
  bool final = false;
  while (!final) {
    final = PNGReadBits(stream, 1);
    uint32_t type = PNGReadBits(stream, 2);
    if (stream->error) return false;
    bool ok;
    if (type == 0) {
      ok = CopyStored(stream, output, outputSize, &position);
    } else if (type == 3) {
      ok = false;
    } else {
      memset(lengthTable, 0, INFLATE_LENGTH_TABLE_SIZE * sizeof(uint32_t));
      memset(distanceTable, 0, INFLATE_DISTANCE_TABLE_SIZE * sizeof(uint32_t));
      if (type == 1) {
        BuildFixedTables(lengthTable, distanceTable);
        ok = true;
      } else {
        ok = ReadDynamicTables(stream, lengthTable, distanceTable);
      }
      ok = ok && InflateCodes(stream, output, outputSize, &position, lengthTable, distanceTable);
    }
    if (!ok || stream->error) return false;
  }
  *outLength = position;
  return true;
}

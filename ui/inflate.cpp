// Inflate over a byte source: stored, fixed and dynamic blocks (see ui/inflate.h).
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

// The current piece has bytes left after this, or the error flag is set.
bool Refill(InflateSource *source) {
  while (source->position >= source->size) {
    if (!source->refill || !source->refill(source)) {
      source->error = 1;
      return false;
    }
  }
  return true;
}

inline uint32_t TakeBit(InflateSource *source) {
  if (source->bitsLeft == 0) {
    if (source->position >= source->size && !Refill(source)) return 0;
    source->bitBuffer = source->data[source->position++];
    source->bitsLeft = 8;
  }
  uint32_t bit = source->bitBuffer & 1;
  source->bitBuffer >>= 1;
  source->bitsLeft--;
  return bit;
}

// The length cap ends the walk even for a run of zero bits against an empty table (entry 0 unused),
// which would otherwise keep the code at 0 for ever.
inline int32_t DecodeSymbol(InflateSource *source, const uint32_t *table, uint32_t maximumBits) {
  uint32_t code = 0;
  for (uint32_t length = 1; length <= maximumBits; length++) {
    code = code * 2 + TakeBit(source);
    uint32_t entry = table[code];
    if ((entry >> 16) == length) return source->error ? -1 : (int32_t)(entry & 0xFFFF);
  }
  source->error = 1;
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

bool ReadDynamicTables(InflateSource *source, uint32_t *lengthTable, uint32_t *distanceTable) {
  uint32_t literalCount = InflateReadBits(source, 5) + 257;
  uint32_t distanceCount = InflateReadBits(source, 5) + 1;
  uint32_t codeLengthCount = InflateReadBits(source, 4) + 4;
  uint8_t codeLengths[19] = {};
  for (uint32_t i = 0; i < codeLengthCount; i++) codeLengths[codeLengthOrder[i]] = (uint8_t)InflateReadBits(source, 3);
  uint32_t codeLengthTable[INFLATE_CODE_LENGTH_TABLE_SIZE] = {};
  if (source->error || !PNGBuildHuffmanTable(19, codeLengths, codeLengthTable, INFLATE_CODE_LENGTH_TABLE_SIZE)) {
    return false;
  }

  uint8_t lengths[288 + 32];
  uint32_t total = literalCount + distanceCount;
  uint32_t filled = 0;
  while (filled < total) {
    int32_t symbol = DecodeSymbol(source, codeLengthTable, 7);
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
      repeat = 3 + InflateReadBits(source, 2);
    } else if (symbol == 17) {
      repeat = 3 + InflateReadBits(source, 3);
    } else {
      repeat = 11 + InflateReadBits(source, 7);
    }
    if (source->error || repeat > total - filled) return false;
    memset(lengths + filled, value, repeat);
    filled += repeat;
  }
  return PNGBuildHuffmanTable(literalCount, lengths, lengthTable, INFLATE_LENGTH_TABLE_SIZE) &&
         PNGBuildHuffmanTable(distanceCount, lengths + literalCount, distanceTable, INFLATE_DISTANCE_TABLE_SIZE);
}

bool CopyStored(InflateSource *source, uint8_t *output, uint64_t outputSize, uint64_t *position) {
  source->bitsLeft = 0;
  uint32_t length = InflateReadBits(source, 16);
  InflateReadBits(source, 16);  // NLEN, its complement, is not compared
  if (source->error || length > outputSize - *position) return false;
  while (length) {
    if (!Refill(source)) return false;
    uint64_t left = source->size - source->position;
    uint32_t run = left < length ? (uint32_t)left : length;
    memcpy(output + *position, source->data + source->position, run);
    source->position += run;
    *position += run;
    length -= run;
  }
  return true;
}

bool InflateCodes(InflateSource *source, uint8_t *output, uint64_t outputSize, uint64_t *position,
                  const uint32_t *lengthTable, const uint32_t *distanceTable) {
  uint64_t written = *position;
  for (;;) {
    int32_t symbol = DecodeSymbol(source, lengthTable, 15);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (written >= outputSize) return false;
      output[written++] = (uint8_t)symbol;
      continue;
    }
    if (symbol == 256) break;
    if (symbol > 285) return false;
    uint32_t length = lengthBase[symbol - 257] + InflateReadBits(source, lengthExtra[symbol - 257]);
    int32_t code = DecodeSymbol(source, distanceTable, 15);
    if (code < 0 || code >= 30) return false;
    uint32_t distance = distanceBase[code] + InflateReadBits(source, code < 4 ? 0 : (code - 2) / 2);
    if (source->error || distance > written || length > outputSize - written) return false;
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

InflateSource InflateSourceOfBytes(const uint8_t *data, uint64_t size) {
  InflateSource source = {};
  source.data = data;
  source.size = size;
  return source;
}

uint32_t InflateReadBits(InflateSource *source, uint32_t n) {
  uint32_t result = 0;
  for (uint32_t i = 0; i < n; i++) result |= TakeBit(source) << i;
  return source->error ? 0 : result;
}

int32_t InflateDecodeSymbol(InflateSource *source, const uint32_t *table, uint32_t tableSize) {
  return DecodeSymbol(source, table, TableBits(tableSize));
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

bool InflateReadZlibHeader(InflateSource *source) {
  uint32_t method = InflateReadBits(source, 8);
  uint32_t flags = InflateReadBits(source, 8);
  return !source->error && (method & 15) == 8 && (method >> 4) <= 7 && !(flags & 0x20);
}

bool InflateDecode(InflateSource *source, uint8_t *output, uint64_t outputSize, uint64_t *outLength,
                   uint32_t *lengthTable, uint32_t *distanceTable) {
  uint64_t position = 0;
  bool final = false;
  while (!final) {
    final = InflateReadBits(source, 1);
    uint32_t type = InflateReadBits(source, 2);
    if (source->error) return false;
    bool ok;
    if (type == 0) {
      ok = CopyStored(source, output, outputSize, &position);
    } else if (type == 3) {
      ok = false;
    } else {
      memset(lengthTable, 0, INFLATE_LENGTH_TABLE_SIZE * sizeof(uint32_t));
      memset(distanceTable, 0, INFLATE_DISTANCE_TABLE_SIZE * sizeof(uint32_t));
      if (type == 1) {
        BuildFixedTables(lengthTable, distanceTable);
        ok = true;
      } else {
        ok = ReadDynamicTables(source, lengthTable, distanceTable);
      }
      ok = ok && InflateCodes(source, output, outputSize, &position, lengthTable, distanceTable);
    }
    if (!ok || source->error) return false;
  }
  *outLength = position;
  return true;
}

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

// The walk table and, for the first kFastBits bits of the input, the walk's result looked up at once.
struct Code {
  const uint32_t *table;
  uint32_t fast[1u << 10];
};

constexpr uint32_t kFastBits = 10;
constexpr uint32_t kFastMask = (1u << kFastBits) - 1;

uint32_t Reverse(uint32_t code, uint32_t length) {
  uint32_t reversed = 0;
  for (uint32_t i = 0; i < length; i++, code >>= 1) reversed = reversed * 2 + (code & 1);
  return reversed;
}

// fast[bits] is the entry the walk finds within the first kFastBits bits (taken least significant
// first), 0 when it needs more. Filling from the longest length down leaves each pattern with the
// shortest length that matches, which is where the walk stops.
void BuildFastTable(Code *code, const uint32_t *table) {
  code->table = table;
  memset(code->fast, 0, sizeof(code->fast));
  for (uint32_t length = kFastBits; length >= 1; length--) {
    for (uint32_t value = 0; value < (1u << length); value++) {
      uint32_t entry = table[value];
      if ((entry >> 16) != length) continue;
      for (uint32_t fill = Reverse(value, length); fill <= kFastMask; fill += 1u << length) code->fast[fill] = entry;
    }
  }
}

// The bits of the input held ahead in a word: the next bit is bit 0 of `bits`; `count` of them are
// valid, and the bits above them are the bytes that follow `in`, not yet counted.
struct BitWindow {
  uint64_t bits;
  uint32_t count;
  const uint8_t *in;
};

inline uint64_t LoadLittleEndian64(const uint8_t *bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; i--) value = value << 8 | bytes[i];
  return value;
}

// At least 56 valid bits; the caller has made sure that 8 bytes are there to read.
inline void FillWindow(BitWindow *window) {
  window->bits |= LoadLittleEndian64(window->in) << window->count;
  window->in += (63 - window->count) >> 3;
  window->count |= 56;
}

// Decodes one symbol from a window of at least 15 valid bits; -1 when no code matches.
inline int32_t FastSymbol(BitWindow *window, const Code &code) {
  uint32_t entry = code.fast[window->bits & kFastMask];
  uint32_t length = entry >> 16;
  if (!entry) {
    // The walk goes on past the fast bits, a bit at a time, up to 15.
    uint32_t value = Reverse((uint32_t)window->bits & kFastMask, kFastBits);
    for (length = kFastBits + 1; length <= 15; length++) {
      value = value * 2 + (uint32_t)((window->bits >> (length - 1)) & 1);
      entry = code.table[value];
      if ((entry >> 16) == length) break;
    }
    if (length > 15) return -1;
  }
  window->bits >>= length;
  window->count -= length;
  return (int32_t)(entry & 0xFFFF);
}

inline uint32_t WindowBits(BitWindow *window, uint32_t n) {
  uint32_t value = (uint32_t)(window->bits & ((1ull << n) - 1));
  window->bits >>= n;
  window->count -= n;
  return value;
}

// Copies `length` bytes from `distance` back. Forward, so that an overlapping copy repeats the latest
// bytes; eight at a time where the source lies at least eight back and the area has room for the last
// word to spill (the spilled bytes are overwritten by what follows).
inline void CopyMatch(uint8_t *to, uint32_t distance, uint32_t length, uint64_t room) {
  const uint8_t *from = to - distance;
  if (distance >= 8 && length + 8 <= room) {
    for (uint32_t i = 0; i < length; i += 8) memcpy(to + i, from + i, 8);
  } else if (distance == 1) {
    memset(to, from[0], length);
  } else {
    for (uint32_t i = 0; i < length; i++) to[i] = from[i];
  }
}

enum Step { STEP_FAILED, STEP_BLOCK_END, STEP_GO_ON };

// One literal or match read a bit at a time, for the last bytes of a piece and across pieces.
Step SlowStep(InflateSource *source, uint8_t *output, uint64_t outputSize, uint64_t *written,
              const uint32_t *lengthTable, const uint32_t *distanceTable) {
  int32_t symbol = DecodeSymbol(source, lengthTable, 15);
  if (symbol < 0) return STEP_FAILED;
  if (symbol < 256) {
    if (*written >= outputSize) return STEP_FAILED;
    output[(*written)++] = (uint8_t)symbol;
    return STEP_GO_ON;
  }
  if (symbol == 256) return STEP_BLOCK_END;
  if (symbol > 285) return STEP_FAILED;
  uint32_t length = lengthBase[symbol - 257] + InflateReadBits(source, lengthExtra[symbol - 257]);
  int32_t code = DecodeSymbol(source, distanceTable, 15);
  if (code < 0 || code >= 30) return STEP_FAILED;
  uint32_t distance = distanceBase[code] + InflateReadBits(source, code < 4 ? 0 : (code - 2) / 2);
  if (source->error || distance > *written || length > outputSize - *written) return STEP_FAILED;
  CopyMatch(output + *written, distance, length, outputSize - *written);
  *written += length;
  return STEP_GO_ON;
}

// Literals and matches from a window over the current piece while it holds 8 more bytes, or enough
// bits for a whole match. STEP_GO_ON when the piece runs short; the bytes the window holds whole go
// back to the piece and the rest to the source's bit buffer, so that SlowStep goes on from there.
Step FastSteps(InflateSource *source, uint8_t *output, uint64_t outputSize, uint64_t *position,
               const Code &lengths, const Code &distances) {
  const uint8_t *start = source->data + source->position;
  const uint8_t *end = source->data + source->size;
  BitWindow window = {source->bitBuffer, source->bitsLeft, start};
  uint64_t written = *position;
  Step step = STEP_GO_ON;
  for (;;) {
    // A match takes at most 15 + 5 + 15 + 13 = 48 bits.
    if (window.count < 48) {
      if (end - window.in < 8) break;
      FillWindow(&window);
    }
    int32_t symbol = FastSymbol(&window, lengths);
    if (symbol < 256) {
      if (symbol < 0 || written >= outputSize) {
        step = STEP_FAILED;
        break;
      }
      output[written++] = (uint8_t)symbol;
      continue;
    }
    if (symbol == 256 || symbol > 285) {
      step = symbol == 256 ? STEP_BLOCK_END : STEP_FAILED;
      break;
    }
    uint32_t length = lengthBase[symbol - 257] + WindowBits(&window, lengthExtra[symbol - 257]);
    int32_t code = FastSymbol(&window, distances);
    if (code < 0 || code >= 30) {
      step = STEP_FAILED;
      break;
    }
    uint32_t distance = distanceBase[code] + WindowBits(&window, code < 4 ? 0 : (code - 2) / 2);
    if (distance > written || length > outputSize - written) {
      step = STEP_FAILED;
      break;
    }
    CopyMatch(output + written, distance, length, outputSize - written);
    written += length;
  }
  // Whole bytes the window read ahead go back; the partial byte becomes the bit buffer.
  uint64_t back = window.count >> 3;
  if (back > (uint64_t)(window.in - start)) back = (uint64_t)(window.in - start);
  window.in -= back;
  window.count -= (uint32_t)back * 8;
  source->position = (uint64_t)(window.in - source->data);
  source->bitBuffer = (uint8_t)(window.bits & ((1u << window.count) - 1));
  source->bitsLeft = (uint8_t)window.count;
  *position = written;
  return step;
}

bool InflateCodes(InflateSource *source, uint8_t *output, uint64_t outputSize, uint64_t *position,
                  const uint32_t *lengthTable, const uint32_t *distanceTable) {
  Code lengths, distances;
  BuildFastTable(&lengths, lengthTable);
  BuildFastTable(&distances, distanceTable);
  for (;;) {
    Step step = FastSteps(source, output, outputSize, position, lengths, distances);
    if (step == STEP_GO_ON) step = SlowStep(source, output, outputSize, position, lengthTable, distanceTable);
    if (step != STEP_GO_ON) return step == STEP_BLOCK_END;
  }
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

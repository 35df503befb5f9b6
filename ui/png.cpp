// PNG decoder: chunk walking, header and palette, unfiltering and conversion (see ui/png.h).
#include "ui/png.h"

#include <cstring>

#include "ui/inflate.h"

namespace {

const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Deflate's densest code: a length of 258 and a distance of 1, each with a 1-bit code.
const uint64_t maximumInflateRatio = 258 * 8 / 2;

enum : uint8_t { COLOUR_GREY = 0, COLOUR_RGB = 2, COLOUR_PALETTE = 3, COLOUR_RGBA = 6 };

struct PNGHeader {
  uint32_t width, height;
  uint8_t bitDepth, colourType, compression, filter, interlace;
};

struct Chunk {
  uint32_t length;
  const uint8_t *type;
  const uint8_t *data;
};

bool TypeIs(const uint8_t *type, const char *name) { return memcmp(type, name, 4) == 0; }

// The next chunk at `position`, which must lie whole inside the file with its CRC.
bool NextChunk(PNGStream *stream, Chunk *chunk) {
  const uint8_t *head = PNGStreamRead(stream, 8);
  if (!head) return false;
  chunk->length = PNGReadU32BE(head);
  chunk->type = head + 4;
  chunk->data = PNGStreamRead(stream, (uint64_t)chunk->length + 4);
  return chunk->data != nullptr;
}

bool ReadHeader(PNGStream *stream, PNGHeader *header) {
  const uint8_t *start = PNGStreamRead(stream, 8);
  if (!start || memcmp(start, signature, 8) != 0) return false;
  Chunk chunk;
  if (!NextChunk(stream, &chunk) || !TypeIs(chunk.type, "IHDR") || chunk.length < 13) return false;
  header->width = PNGReadU32BE(chunk.data);
  header->height = PNGReadU32BE(chunk.data + 4);
  header->bitDepth = chunk.data[8];
  header->colourType = chunk.data[9];
  header->compression = chunk.data[10];
  header->filter = chunk.data[11];
  header->interlace = chunk.data[12];
  return true;
}

bool FormatAccepted(const PNGHeader &header) {
  if (header.width == 0 || header.height == 0) return false;
  if (header.width > PNG_MAXIMUM_SIDE || header.height > PNG_MAXIMUM_SIDE) return false;
  if (header.compression || header.filter || header.interlace) return false;
  switch (header.colourType) {
    case COLOUR_GREY:
    case COLOUR_RGB:
    case COLOUR_RGBA:
      return header.bitDepth == 8;
    case COLOUR_PALETTE:
      return header.bitDepth == 1 || header.bitDepth == 2 || header.bitDepth == 4 || header.bitDepth == 8;
    default:
      return false;
  }
}

// Walks the chunks up to IEND for PLTE and tRNS, then returns to where it started.
bool ReadPalette(PNGStream *stream, uint32_t *palette) {
  for (int i = 0; i < 256; i++) palette[i] = 0xFF000000;
  uint64_t start = stream->position;
  bool seen = false;
  for (;;) {
    Chunk chunk;
    if (!NextChunk(stream, &chunk)) return false;
    if (TypeIs(chunk.type, "IEND")) break;
    if (TypeIs(chunk.type, "PLTE")) {
      if (chunk.length > 768 || chunk.length % 3) return false;
      for (uint32_t i = 0; i < chunk.length / 3; i++) {
        const uint8_t *rgb = chunk.data + i * 3;
        palette[i] = (palette[i] & 0xFF000000) | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
      }
      seen = true;
    } else if (TypeIs(chunk.type, "tRNS")) {
      if (chunk.length > 256) return false;
      for (uint32_t i = 0; i < chunk.length; i++) palette[i] = (palette[i] & 0x00FFFFFF) | (uint32_t)chunk.data[i] << 24;
    }
  }
  stream->position = start;
  return seen;
}

// The IDAT bytes that follow `position`, counted without moving the stream.
uint64_t CompressedSize(const PNGStream *stream) {
  PNGStream walker = *stream;
  uint64_t total = 0;
  Chunk chunk;
  while (NextChunk(&walker, &chunk) && !TypeIs(chunk.type, "IEND")) {
    if (TypeIs(chunk.type, "IDAT")) total += chunk.length;
  }
  return total;
}

// Walks on from `position` to the next IDAT chunk and makes it the current one. False, with the error
// flag set, when the chunks run out, reach IEND, hold a zero-length IDAT or pass the end of the file.
bool NextIDATChunk(PNGStream *stream) {
  for (;;) {
    Chunk chunk;
    if (!NextChunk(stream, &chunk)) return false;
    if (TypeIs(chunk.type, "IEND") || (TypeIs(chunk.type, "IDAT") && chunk.length == 0)) {
      stream->error = 1;
      return false;
    }
    if (TypeIs(chunk.type, "IDAT")) {
      stream->idatCursor = chunk.data;
      stream->idatRemaining = chunk.length;
      return true;
    }
  }
}

// The refill of the compressed source: the next IDAT chunk, whole.
bool NextIDATPiece(InflateSource *source) {
  PNGStream *stream = (PNGStream *)source->context;
  stream->idatRemaining = 0;
  if (!NextIDATChunk(stream)) return false;
  source->data = stream->idatCursor;
  source->size = stream->idatRemaining;
  source->position = 0;
  return true;
}

// The zlib data of the file as an inflate source, going on from where the stream stands: the rest of
// the current IDAT chunk and the bit state, then chunk after chunk.
InflateSource CompressedSource(PNGStream *stream) {
  InflateSource source = InflateSourceOfBytes(stream->idatCursor, stream->idatRemaining);
  source.refill = NextIDATPiece;
  source.context = stream;
  source.error = stream->error;
  source.bitBuffer = stream->bitBuffer;
  source.bitsLeft = stream->bitsLeft;
  return source;
}

// Hands the source's place back to the stream, so that a later read goes on from there.
void KeepPosition(PNGStream *stream, const InflateSource &source) {
  stream->idatCursor = source.data + source.position;
  stream->idatRemaining = source.size - source.position;
  stream->error |= source.error;
  stream->bitBuffer = source.bitBuffer;
  stream->bitsLeft = source.bitsLeft;
}

uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  int p = a + b - c;
  int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// A pixel's bytes widened to lanes of 16 bits (the lanes past the pixel stay 0), so that the Average and
// Paeth filters, whose bytes depend on the pixel before, take a whole pixel a step. Plain vector types
// of the compiler, with no instruction set named.
typedef int16_t Lanes __attribute__((vector_size(16)));

template <uint32_t pixelBytes>
inline Lanes LoadPixel(const uint8_t *bytes) {
  Lanes lanes = {};
  for (uint32_t k = 0; k < pixelBytes; k++) lanes[k] = bytes[k];
  return lanes;
}

template <uint32_t pixelBytes>
inline void StorePixel(uint8_t *bytes, Lanes lanes) {
  for (uint32_t k = 0; k < pixelBytes; k++) bytes[k] = (uint8_t)lanes[k];
}

inline Lanes Absolute(Lanes x) {
  Lanes sign = x >> 15;
  return (x ^ sign) - sign;
}

// Paeth over whole pixels: left `a`, above `b`, above-left `c`, each starting at 0 before the first.
template <uint32_t pixelBytes>
void PaethRow(uint8_t *line, const uint8_t *above, uint32_t rowBytes) {
  Lanes a = {}, c = {};
  for (uint32_t i = 0; i + pixelBytes <= rowBytes; i += pixelBytes) {
    Lanes b = LoadPixel<pixelBytes>(above + i);
    Lanes pa = Absolute(b - c), pb = Absolute(a - c), pc = Absolute(a + b - c - c);
    Lanes pickA = (pa <= pb) & (pa <= pc);
    Lanes pickB = ~pickA & (pb <= pc);
    Lanes predictor = (pickA & a) | (pickB & b) | (~(pickA | pickB) & c);
    a = (LoadPixel<pixelBytes>(line + i) + predictor) & 0xFF;
    StorePixel<pixelBytes>(line + i, a);
    c = b;
  }
}

template <uint32_t pixelBytes>
void AverageRow(uint8_t *line, const uint8_t *above, uint32_t rowBytes) {
  Lanes a = {};
  for (uint32_t i = 0; i + pixelBytes <= rowBytes; i += pixelBytes) {
    a = (LoadPixel<pixelBytes>(line + i) + ((a + LoadPixel<pixelBytes>(above + i)) >> 1)) & 0xFF;
    StorePixel<pixelBytes>(line + i, a);
  }
}

// One filtered row, with `above` the row before it unfiltered (null for the first row, which the
// filters see as zeros).
template <uint32_t pixelBytes>
void UnfilterRow(uint8_t type, uint8_t *line, const uint8_t *above, uint32_t rowBytes) {
  switch (type) {
    case 1:
      for (uint32_t i = pixelBytes; i < rowBytes; i++) line[i] = (uint8_t)(line[i] + line[i - pixelBytes]);
      break;
    case 2:
      if (above) for (uint32_t i = 0; i < rowBytes; i++) line[i] = (uint8_t)(line[i] + above[i]);
      break;
    case 3:
      if (!above) {
        for (uint32_t i = pixelBytes; i < rowBytes; i++) line[i] = (uint8_t)(line[i] + line[i - pixelBytes] / 2);
      } else if (pixelBytes > 1) {
        AverageRow<pixelBytes>(line, above, rowBytes);
      } else {
        line[0] = (uint8_t)(line[0] + above[0] / 2);
        for (uint32_t i = 1; i < rowBytes; i++) line[i] = (uint8_t)(line[i] + (((uint32_t)line[i - 1] + above[i]) >> 1));
      }
      break;
    case 4:
      // Against a row of zeros Paeth picks the left byte, which makes it the Sub filter.
      if (!above) {
        for (uint32_t i = pixelBytes; i < rowBytes; i++) line[i] = (uint8_t)(line[i] + line[i - pixelBytes]);
      } else if (pixelBytes > 1) {
        PaethRow<pixelBytes>(line, above, rowBytes);
      } else {
        line[0] = (uint8_t)(line[0] + above[0]);
        for (uint32_t i = 1; i < rowBytes; i++) line[i] = (uint8_t)(line[i] + Paeth(line[i - 1], above[i], above[i - 1]));
      }
      break;
  }
}

bool Unfilter(uint8_t *rows, uint32_t rowBytes, uint32_t height, uint32_t pixelBytes) {
  const uint8_t *above = nullptr;
  for (uint32_t y = 0; y < height; y++) {
    uint8_t *row = rows + (uint64_t)y * (rowBytes + 1);
    uint8_t type = row[0];
    uint8_t *line = row + 1;
    if (type > 4) return false;
    if (pixelBytes == 4) UnfilterRow<4>(type, line, above, rowBytes);
    else if (pixelBytes == 3) UnfilterRow<3>(type, line, above, rowBytes);
    else UnfilterRow<1>(type, line, above, rowBytes);
    above = line;
  }
  return true;
}

void Convert(const PNGHeader &header, const uint8_t *rows, uint32_t rowBytes, const uint32_t *palette,
             uint32_t *pixels) {
  uint32_t width = header.width;
  for (uint32_t y = 0; y < header.height; y++) {
    const uint8_t *line = rows + (uint64_t)y * (rowBytes + 1) + 1;
    uint32_t *out = pixels + (uint64_t)y * width;
    switch (header.colourType) {
      case COLOUR_GREY:
        for (uint32_t x = 0; x < width; x++) out[x] = 0xFF000000 | line[x] * 0x010101u;
        break;
      case COLOUR_RGB:
        for (uint32_t x = 0; x < width; x++, line += 3) {
          out[x] = 0xFF000000 | (uint32_t)line[0] << 16 | (uint32_t)line[1] << 8 | line[2];
        }
        break;
      case COLOUR_RGBA:
        for (uint32_t x = 0; x < width; x++, line += 4) {
          // The bytes R G B A read as one little-endian word; red and blue trade places.
          uint32_t word = (uint32_t)line[0] | (uint32_t)line[1] << 8 | (uint32_t)line[2] << 16 | (uint32_t)line[3] << 24;
          out[x] = (word & 0xFF00FF00u) | (word & 0xFFu) << 16 | (word >> 16 & 0xFFu);
        }
        break;
      default: {
        // Indices narrower than a byte are packed most significant first.
        uint32_t depth = header.bitDepth, perByte = 8 / depth, mask = (1u << depth) - 1;
        for (uint32_t x = 0; x < width; x++) {
          uint32_t shift = 8 - depth * (x % perByte + 1);
          out[x] = palette[(line[x / perByte] >> shift) & mask];
        }
      }
    }
  }
}

uint32_t RowBytes(const PNGHeader &header) {
  switch (header.colourType) {
    case COLOUR_GREY: return header.width;
    case COLOUR_RGB: return header.width * 3;
    case COLOUR_RGBA: return header.width * 4;
    default: return (uint32_t)(((uint64_t)header.width * header.bitDepth + 7) / 8);
  }
}

uint32_t PixelBytes(const PNGHeader &header) {
  return header.colourType == COLOUR_RGB ? 3 : header.colourType == COLOUR_RGBA ? 4 : 1;
}

}  // namespace

uint32_t PNGReadU32BE(const uint8_t *bytes) {
  return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

const uint8_t *PNGStreamRead(PNGStream *stream, uint64_t n) {
  if (stream->error || stream->position > stream->size || n > stream->size - stream->position) {
    stream->error = 1;
    return nullptr;
  }
  const uint8_t *bytes = stream->data + stream->position;
  stream->position += n;
  return bytes;
}

const uint8_t *PNGNextCompressedByte(PNGStream *stream) {
  if (!stream->idatRemaining && !NextIDATChunk(stream)) return nullptr;
  stream->idatRemaining--;
  return stream->idatCursor++;
}

uint32_t PNGReadBits(PNGStream *stream, uint32_t n) {
  InflateSource source = CompressedSource(stream);
  uint32_t bits = InflateReadBits(&source, n);
  KeepPosition(stream, source);
  return bits;
}

int32_t PNGDecodeSymbol(PNGStream *stream, const uint32_t *table, uint32_t tableSize) {
  InflateSource source = CompressedSource(stream);
  int32_t symbol = InflateDecodeSymbol(&source, table, tableSize);
  KeepPosition(stream, source);
  return symbol;
}

bool PNGReadSize(PNGStream *stream, uint32_t *outWidth, uint32_t *outHeight) {
  PNGHeader header;
  if (!ReadHeader(stream, &header)) return false;
  *outWidth = header.width;
  *outHeight = header.height;
  return true;
}

bool PNGDecode(PNGStream *stream, uint32_t **outPixels, uint32_t *outWidth, uint32_t *outHeight,
               PNGAllocateFunction allocate, PNGReleaseFunction release) {
  PNGHeader header;
  if (!ReadHeader(stream, &header) || !FormatAccepted(header)) return false;
  uint32_t palette[256];
  if (header.colourType == COLOUR_PALETTE && !ReadPalette(stream, palette)) return false;

  // With sides of at most 30,000 these sizes fit in 32 bits; they are kept in 64 for the checks.
  uint32_t rowBytes = RowBytes(header);
  uint64_t imageBytes = (uint64_t)(rowBytes + 1) * header.height;
  if (imageBytes > CompressedSize(stream) * maximumInflateRatio) return false;
  InflateSource source = CompressedSource(stream);
  bool headerOk = InflateReadZlibHeader(&source);
  KeepPosition(stream, source);
  if (!headerOk) return false;

  const uint64_t tableBytes = (INFLATE_LENGTH_TABLE_SIZE + INFLATE_DISTANCE_TABLE_SIZE) * sizeof(uint32_t);
  // The tables follow the image area, which is rounded up to whole words so that they are aligned.
  uint64_t tableStart = (imageBytes + 3) & ~(uint64_t)3;
  uint8_t *work = (uint8_t *)allocate(tableStart + tableBytes);
  if (!work) return false;
  uint32_t *lengthTable = (uint32_t *)(work + tableStart);
  uint32_t *distanceTable = lengthTable + INFLATE_LENGTH_TABLE_SIZE;

  uint64_t inflated = 0;
  bool inflatedOk = InflateDecode(&source, work, imageBytes, &inflated, lengthTable, distanceTable);
  KeepPosition(stream, source);
  bool ok = inflatedOk && inflated == imageBytes && !stream->error &&
            Unfilter(work, rowBytes, header.height, PixelBytes(header));
  uint32_t *pixels = ok ? (uint32_t *)allocate((uint64_t)header.width * header.height * 4) : nullptr;
  if (pixels) Convert(header, work, rowBytes, palette, pixels);
  release(work);
  if (!pixels) return false;
  *outPixels = pixels;
  *outWidth = header.width;
  *outHeight = header.height;
  return true;
}

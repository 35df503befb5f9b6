// PNG files for the decoder's tests: written by libpng, or assembled chunk by chunk with hand-made
// deflate streams where a test needs a particular fault.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

inline void PutU32BE(uint8_t *out, uint32_t v) {
  for (int i = 0; i < 4; i++) out[i] = (uint8_t)(v >> (24 - 8 * i));
}

inline void AppendU32BE(Bytes *out, uint32_t v) {
  out->resize(out->size() + 4);
  PutU32BE(out->data() + out->size() - 4, v);
}

// One chunk with a correct CRC unless `badCrc`. Filled by index: g++ 12 warns falsely about inserts here.
inline Bytes PNGChunk(const char *type, const Bytes &data, bool badCrc = false) {
  Bytes out(data.size() + 12);
  PutU32BE(out.data(), (uint32_t)data.size());
  for (int i = 0; i < 4; i++) out[4 + i] = (uint8_t)type[i];
  for (size_t i = 0; i < data.size(); i++) out[8 + i] = data[i];
  uLong crc = crc32(0, out.data() + 4, (uInt)(data.size() + 4));
  PutU32BE(out.data() + 8 + data.size(), (uint32_t)crc ^ (badCrc ? 1u : 0u));
  return out;
}

inline Bytes PNGSignature() { return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}; }

inline Bytes IHDRData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, uint8_t interlace = 0) {
  Bytes data;
  AppendU32BE(&data, width);
  AppendU32BE(&data, height);
  for (uint8_t byte : {depth, colourType, uint8_t{0}, uint8_t{0}, interlace}) data.push_back(byte);
  return data;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline Bytes Zlib(const Bytes &raw, int level = 9) {
  uLongf size = compressBound((uLong)raw.size());
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), (uLong)raw.size(), level);
  out.resize(size);
  return out;
}

// Signature, IHDR, the given chunks in order, IEND.
inline Bytes MakePNG(const Bytes &ihdr, std::initializer_list<Bytes> chunks) {
  Bytes out = Concat({PNGSignature(), PNGChunk("IHDR", ihdr)});
  for (const Bytes &chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  Bytes end = PNGChunk("IEND", {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

// Writes deflate bit streams: values least significant bit first, Huffman codes most significant first.
struct BitWriter {
  Bytes bytes;
  int used = 8;
  void Bit(uint32_t bit) {
    if (used == 8) {
      bytes.push_back(0);
      used = 0;
    }
    bytes.back() |= (uint8_t)((bit & 1) << used++);
  }
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; i++) Bit(value >> i);
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; i--) Bit(code >> i);
  }
  void Align() { used = 8; }
  // A symbol of the fixed literal/length code.
  void Fixed(uint32_t symbol) {
    if (symbol < 144) Code(0x30 + symbol, 8);
    else if (symbol < 256) Code(0x190 + symbol - 144, 9);
    else if (symbol < 280) Code(symbol - 256, 7);
    else Code(0xC0 + symbol - 280, 8);
  }
};

// A zlib header (deflate, 32 KiB window) followed by the deflate data.
inline Bytes ZlibWrap(const Bytes &deflate) {
  Bytes out(deflate.size() + 2);
  out[0] = 0x78;
  out[1] = 0x01;
  std::copy(deflate.begin(), deflate.end(), out.begin() + 2);
  return out;
}

// Decodes with the decoder under test; empty on refusal.
struct Decoded {
  bool ok = false;
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
Decoded DecodeWithTamsine(const Bytes &file);

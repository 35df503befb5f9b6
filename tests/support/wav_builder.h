// Hand-made WAV files for decoder tests: chunks assembled byte by byte, so a test can show exactly the
// malformation it is about. Files in ordinary formats are made with sox instead (SoxMake).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline std::string WavU16(uint32_t v) { return std::string{(char)v, (char)(v >> 8)}; }
inline std::string WavU32(uint32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }

// A chunk with its header; `pad` adds the pad byte after an odd-sized body.
inline std::string WavChunk(const char *id, const std::string &body, bool pad = true) {
  std::string chunk = std::string(id, 4) + WavU32((uint32_t)body.size()) + body;
  if (pad && body.size() % 2) chunk += '\0';
  return chunk;
}

inline std::string WavFmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
  return WavChunk("fmt ", WavU16(tag) + WavU16(channels) + WavU32(rate) + WavU32(rate * channels * bits / 8) +
                              WavU16(channels * bits / 8) + WavU16(bits));
}

inline std::string WavData16(const std::vector<int16_t> &values) {
  std::string body;
  for (int16_t v : values) body += WavU16((uint16_t)v);
  return WavChunk("data", body);
}

inline std::string WavDataFloat(const std::vector<float> &values) {
  std::string body;
  for (float v : values) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    body += WavU32(bits);
  }
  return WavChunk("data", body);
}

// A "smpl" chunk with `loops` loops; the first runs from `start` to `end`.
inline std::string WavSmpl(uint32_t start, uint32_t end, uint32_t loops = 1) {
  std::string body(28, '\0');
  body += WavU32(loops) + WavU32(0) + WavU32(0) + WavU32(0) + WavU32(start) + WavU32(end) + WavU32(0) + WavU32(0);
  return WavChunk("smpl", body);
}

// A "clm " chunk holding `text`, padded with zeros to `size` bytes.
inline std::string WavClm(const std::string &text, size_t size = 48) {
  std::string body = text;
  body.resize(size, '\0');
  return WavChunk("clm ", body);
}

inline std::string WavRiff(const std::string &chunks) { return "RIFF" + WavU32((uint32_t)chunks.size() + 4) + "WAVE" + chunks; }

// `count` frames of a 16-bit ramp, mono.
inline std::vector<int16_t> WavRamp16(size_t count) {
  std::vector<int16_t> values(count);
  for (size_t i = 0; i < count; i++) values[i] = (int16_t)(i * 7 % 20000 - 10000);
  return values;
}

// Runs sox with `arguments` (its output file last); false when sox failed.
inline bool SoxRun(const std::string &arguments) {
  std::string command = "sox " + arguments + " 2>/dev/null";
  return system(command.c_str()) == 0;
}

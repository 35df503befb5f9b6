/*
 * Makes repeatable test payloads from a label and seeded noise; equal seeds and lengths give equal
 * bytes, which is how files come to share runs.
 */
#include "installer/payload_files.h"

#include <cstring>
#include <string>

const char *const kPayloadEntryNames[kPayloadFileCount] = {"bin/target_cl64", "bin/target_cl32", "bin/target_fl64",
                                                           "bin/target_fl32", "bin/target_st64"};

const char kPayloadTestLabel[] = "TAMSINE TEST PAYLOAD - not a program, for the installer's tests only: ";

static void AppendNoise(std::vector<uint8_t> *out, uint32_t seed, size_t length) {
  // Xorshift never leaves a zero state; the added 1 keeps seed 0 from starting there.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < length; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out->push_back(uint8_t(x >> 24));
  }
}

std::vector<uint8_t> PayloadTestFile(int index) {
  std::vector<uint8_t> file;
  const std::string label = std::string(kPayloadTestLabel) + kPayloadEntryNames[index] + "\r\n";
  file.insert(file.end(), label.begin(), label.end());
  AppendNoise(&file, 7, 24576);               // shared by all five
  AppendNoise(&file, 100 + index, 4096);      // this file's own
  // Relies on the order of the names: indices 0, 2 and 4 are the 64-bit entries (seed 11), 1 and 3
  // the 32-bit ones (seed 12).
  AppendNoise(&file, 11 + index % 2, 16384);  // shared by the files of one word size
  return file;
}

// A builder of patch files written byte by byte as the format describes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr uint64_t kDefaultSample = 0x93BDEE399AF80BD6ull;
constexpr uint64_t kOtherSample = 0x4020C9DF5B22D3DFull;  // another factory sample

// The bytes of a patch file: every field can be set, and `reference` is what follows the image.
struct PatchFileBuilder {
  uint64_t magic = 0xcd4e45aee0664b82ull;
  uint64_t version = 23;
  std::string name = "Built";
  std::vector<float> values = std::vector<float>(4000, 0.5f);
  std::string reference = Reference(kOtherSample);

  static std::string Reference(uint64_t identifier) {
    std::string bytes(1, '\1');
    for (int i = 0; i < 8; i++) bytes += (char)(identifier >> (8 * i));
    return bytes;
  }

  std::string Bytes() const {
    std::string bytes(16120, '\0');
    memcpy(&bytes[0], &magic, 8);
    memcpy(&bytes[8], &version, 8);
    memcpy(&bytes[16], name.data(), name.size() < 100 ? name.size() : 100);
    memcpy(&bytes[116], values.data(), 16000);
    return bytes + reference;
  }
};

// Builds the installer's payload store (layout in payload.h) from the files to install, on the build
// machine. Files are added in order; each is cut into runs that already stand in the pool (found
// through a hash of every aligned block of the pool, then widened byte by byte) and new runs, which
// are appended to the pool. Builds of one program share most of their code and data, so later files
// cost little more than their differences.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct PayloadStoreBuilder {
  std::vector<uint8_t> pool;
  std::vector<uint8_t> directory;
  // Pool offset of the first aligned block with each hash, and how far the pool is indexed.
  std::unordered_map<uint64_t, uint32_t> index;
  uint64_t indexed;
};

// Runs shorter than this are stored again rather than shared: an extent costs 8 bytes of directory.
constexpr uint32_t kPayloadMinimumShared = 64;

void PayloadStoreBuilderInitialise(PayloadStoreBuilder *builder);

// Adds one file. False (with nothing added) when the name is empty or not plain ASCII, or when the
// file or the pool would outgrow 32-bit sizes.
bool PayloadStoreBuilderAdd(PayloadStoreBuilder *builder, const std::string &name, const uint8_t *bytes,
                            uint64_t length);

// Ends the directory. Call once, after the last file.
void PayloadStoreBuilderFinish(PayloadStoreBuilder *builder);

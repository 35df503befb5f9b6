#include "installer/store_builder.h"

#include "installer/payload.h"

#include <cstring>

// Blocks are hashed as a polynomial over their bytes, so the hash of a window slides along a file in
// one step per byte.
static constexpr uint32_t kBlock = kPayloadMinimumShared;
static constexpr uint64_t kBase = 0x100000001b3ull;

static uint64_t BasePower() {
  uint64_t power = 1;
  for (uint32_t i = 1; i < kBlock; i++) power *= kBase;
  return power;
}

static uint64_t BlockHash(const uint8_t *bytes) {
  uint64_t h = 0;
  for (uint32_t i = 0; i < kBlock; i++) h = h * kBase + bytes[i];
  return h;
}

static void AppendU32(std::vector<uint8_t> *out, uint32_t value) {
  for (int i = 0; i < 4; i++) out->push_back(uint8_t(value >> (8 * i)));
}

static void IndexPool(PayloadStoreBuilder *builder) {
  while (builder->indexed + kBlock <= builder->pool.size()) {
    builder->index.emplace(BlockHash(builder->pool.data() + builder->indexed), uint32_t(builder->indexed));
    builder->indexed += kBlock;
  }
}

void PayloadStoreBuilderInitialise(PayloadStoreBuilder *builder) {
  builder->pool.clear();
  builder->directory.clear();
  builder->index.clear();
  builder->indexed = 0;
}

struct Extents {
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  void Add(uint64_t offset, uint64_t length) {
    if (length == 0) return;
    if (!runs.empty() && uint64_t(runs.back().first) + runs.back().second == offset) {
      runs.back().second += uint32_t(length);
      return;
    }
    runs.emplace_back(uint32_t(offset), uint32_t(length));
  }
};

// Appends the bytes as a new run of the pool and records it.
static void AddNewRun(PayloadStoreBuilder *builder, Extents *extents, const uint8_t *bytes, uint64_t length) {
  if (length == 0) return;
  const uint64_t at = builder->pool.size();
  builder->pool.insert(builder->pool.end(), bytes, bytes + length);
  extents->Add(at, length);
  IndexPool(builder);
}

bool PayloadStoreBuilderAdd(PayloadStoreBuilder *builder, const std::string &name, const uint8_t *bytes,
                            uint64_t length) {
  if (name.empty()) return false;
  for (char c : name)
    if (c <= 0 || c > 0x7e) return false;
  // The whole file might be new: keep every offset and the size within 32 bits.
  if (length > UINT32_MAX || builder->pool.size() + length > UINT32_MAX) return false;

  Extents extents;
  const uint64_t power = BasePower();
  uint64_t pending = 0;  // start of the bytes not yet placed
  uint64_t i = 0;
  uint64_t h = length >= kBlock ? BlockHash(bytes) : 0;
  while (i + kBlock <= length) {
    const auto found = builder->index.find(h);
    if (found != builder->index.end() && memcmp(builder->pool.data() + found->second, bytes + i, kBlock) == 0) {
      uint64_t start = i, from = found->second;
      while (start > pending && from > 0 && bytes[start - 1] == builder->pool[from - 1]) {
        start--;
        from--;
      }
      uint64_t end = i + kBlock, to = from + (end - start);
      while (end < length && to < builder->pool.size() && bytes[end] == builder->pool[to]) {
        end++;
        to++;
      }
      AddNewRun(builder, &extents, bytes + pending, start - pending);
      // The new run may have been placed right before the match's source; only the offsets matter.
      extents.Add(from, end - start);
      pending = i = end;
      if (i + kBlock <= length) h = BlockHash(bytes + i);
      continue;
    }
    if (i + kBlock < length) h = (h - bytes[i] * power) * kBase + bytes[i + kBlock];
    i++;
  }
  AddNewRun(builder, &extents, bytes + pending, length - pending);

  std::vector<uint8_t> &d = builder->directory;
  d.insert(d.end(), name.begin(), name.end());
  d.push_back(0);
  AppendU32(&d, PayloadChecksum(bytes, size_t(length)));
  AppendU32(&d, uint32_t(length));
  for (const auto &[offset, size] : extents.runs) {
    AppendU32(&d, offset);
    AppendU32(&d, size);
  }
  AppendU32(&d, 0);
  AppendU32(&d, 0);
  return true;
}

void PayloadStoreBuilderFinish(PayloadStoreBuilder *builder) { builder->directory.push_back(0); }

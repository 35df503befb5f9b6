// The factory files of the resource pack: factory patches, factory samples and the factory sample index,
// each found by its path inside the pack.
//
// The tables are generated with the pack (tools/pack): the skin's design documents "res/100_tsn/*.ini",
// rows of patches sorted by path, then the factory samples "store/<IDENTIFIER>.dat" sorted by
// identifier, then "store/index.ini". Both lookups may run on
// any thread once the pack is loaded.
#pragma once

#include "runtime/wide_string.h"

#include <cstdint>

struct FactoryFile {
  uint64_t size;
  const char *path;
  const WideChar *displayName;  // a patch's file name without folder and extension, else the file name
};

struct ResourceLocation {
  uint64_t section;
  uint64_t offset;  // within the section
};

// Generated with the pack: the file table, the parallel location table, and where each section starts.
extern const FactoryFile factoryFiles[];
extern const ResourceLocation resourceLocations[];
extern const uint32_t factoryFileCount;
extern const uint64_t resPackSectionOffsets[];
extern const uint8_t resPackSectionHoldsFiles[];  // 1 for sections that factory files may lie in
extern const uint32_t resPackSectionCount;
extern const uint64_t resPackSize;

constexpr int kFactoryCategoryCount = 15;
// Wide names of the factory categories, numbered 1-15 (index 0 is category 1).
extern const WideChar *const factoryCategories[kFactoryCategoryCount];

// The address of a row's bytes, or null for a row out of range or one whose section holds no files.
const uint8_t *ResPackGetResource(uint64_t row);

// The first row whose path equals `path` byte for byte; false (and nulls) when none does.
bool FactoryFileFind(const char *path, const uint8_t **data, uint64_t *size);

// Whether some factory patch lies in the category's folder ("patches/<name without Factory >/...").
bool FactoryCategoryIsOffered(int category);

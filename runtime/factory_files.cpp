/*
 * Finds factory files by scanning the generated table from its first row, and turns a row into an
 * address inside the pack. The file and location tables run in parallel, so a row found in one
 * indexes the other.
 */
#include "runtime/factory_files.h"

#include "host/platform.h"

#include <cstring>

namespace {

// The folder names of the categories: a category's patches lie under "patches/<folder>/".
const char *const factoryCategoryFolders[kFactoryCategoryCount] = {
    "Arps",  "Basses", "Brass", "Chorders",  "Drums",     "Effects", "Hard Leads", "Instruments",
    "Leads", "Pads",   "Plucks", "Sequences", "Soft Leads", "Synths",  "Trancegates",
};

}  // namespace

// Must keep the order of factoryCategoryFolders, since one category number stands for both:
// category 2 is "Basses" there and "Factory Basses" here.
const WideChar *const factoryCategories[kFactoryCategoryCount] = {
    U"Factory Arps",       U"Factory Basses",  U"Factory Brass",
    U"Factory Chorders",   U"Factory Drums",   U"Factory Effects",
    U"Factory Hard Leads", U"Factory Instruments", U"Factory Leads",
    U"Factory Pads",       U"Factory Plucks",  U"Factory Sequences",
    U"Factory Soft Leads", U"Factory Synths",  U"Factory Trancegates",
};

const uint8_t *ResPackGetResource(uint64_t row) {
  if (row >= factoryFileCount) return nullptr;
  const ResourceLocation *location = &resourceLocations[row];
  if (location->section >= resPackSectionCount || !resPackSectionHoldsFiles[location->section]) return nullptr;
  return (const uint8_t *)ResPack(resPackSectionOffsets[location->section]) + location->offset;
}

bool FactoryFileFind(const char *path, const uint8_t **data, uint64_t *size) {
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    if (strcmp(factoryFiles[row].path, path) != 0) continue;
    const uint8_t *resource = ResPackGetResource(row);
    // A matching path whose row has no address ends the search and is reported like a missing
    // file.
    if (!resource) break;
    *data = resource;
    *size = factoryFiles[row].size;
    return true;
  }
  *data = nullptr;
  *size = 0;
  return false;
}

bool FactoryCategoryIsOffered(int category) {
  // Keeps category - 1 inside the folder table; 0 and 16 are both refused.
  if (category < 1 || category > kFactoryCategoryCount) return false;
  const char *folder = factoryCategoryFolders[category - 1];
  size_t folderLength = strlen(folder);
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    const char *path = factoryFiles[row].path;
    // 8 is the length of "patches/"; path + 8 is read only once that prefix has matched.
    if (strncmp(path, "patches/", 8) == 0 && strncmp(path + 8, folder, folderLength) == 0) return true;
  }
  return false;
}

/*
 * Checks the table of factory files against the resource pack it describes. Lookups by path must
 * match exactly, and each table row must lead to the same bytes that stand in the pack file on
 * disk. The row number ties the tables together: it indexes the file list and the resource
 * locations alike.
 */
#include "runtime/factory_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "host/platform.h"

namespace {

// Reads the pack straight from disk, in binary and without the runtime's own loader, so the
// comparison has an independent source.
std::string PackFile() {
  std::ifstream in(TAMSINE_BINARY_DIR "/generated/resources/respack.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(FactoryFiles, FindsTheIndexAndTheDefaultSampleByExactPath) {
  ResPackLoad();
  struct Case {
    const char *path;
    bool found;
  } cases[] = {
      {"store/index.ini", true},
      {"store/93BDEE399AF80BD6.dat", true},
      {"store/INDEX.ini", false},
      {"store/93bdee399af80bd6.dat", false},
      {"store/index.ini ", false},
      {"", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    // Both outputs start non-zero, so a miss passes only if the lookup itself resets them to null
    // and 0.
    const uint8_t *data = (const uint8_t *)1;
    uint64_t size = 1;
    EXPECT_EQ(FactoryFileFind(c.path, &data, &size), c.found);
    EXPECT_EQ(data != nullptr, c.found);
    EXPECT_EQ(size != 0, c.found);
  }
  // The index row, then the tutorials, last.
  uint32_t index = 0;
  while (index < factoryFileCount && strcmp(factoryFiles[index].path, "store/index.ini") != 0) index++;
  ASSERT_LT(index, factoryFileCount);
  // At least one row must follow the index, or the loop below would pass without checking
  // anything.
  EXPECT_LT(index + 1, factoryFileCount);
  for (uint32_t row = index + 1; row < factoryFileCount; row++) {
    EXPECT_EQ(strncmp(factoryFiles[row].path, "tutorials/", 10), 0) << factoryFiles[row].path;
  }
}

// Every row resolves to the bytes at its place in the pack file, the form a bundle maps.
TEST(FactoryFiles, EveryRowResolvesToItsBytesInThePack) {
  std::string pack = PackFile();
  ASSERT_EQ(pack.size(), resPackSize);
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    SCOPED_TRACE(factoryFiles[row].path);
    const ResourceLocation &location = resourceLocations[row];
    // A location's offset counts from the start of its section, so the section's own offset is
    // added to get the place in the file.
    uint64_t start = resPackSectionOffsets[location.section] + location.offset;
    ASSERT_LE(start + factoryFiles[row].size, pack.size());
    const uint8_t *data = ResPackGetResource(row);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(memcmp(data, pack.data() + start, factoryFiles[row].size), 0);
    // Equal pointers, not just equal bytes: the resource is served in place from the loaded pack.
    EXPECT_EQ(data, ResPack(start));
  }
  // The count is one past the last row and must give null.
  EXPECT_EQ(ResPackGetResource(factoryFileCount), nullptr);
}

TEST(FactoryFiles, DisplayNameIsTheFileName) {
  const uint8_t *data;
  uint64_t size;
  ASSERT_TRUE(FactoryFileFind("store/index.ini", &data, &size));
  uint32_t row = 0;
  while (row < factoryFileCount && strcmp(factoryFiles[row].path, "store/index.ini") != 0) row++;
  ASSERT_LT(row, factoryFileCount);
  EXPECT_EQ(std::u32string(factoryFiles[row].displayName), U"index.ini");
}

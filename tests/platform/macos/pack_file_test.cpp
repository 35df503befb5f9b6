/*
 * Maps the pack made by the build and compares it with the file's bytes, then checks that altered
 * copies are refused with an exact message and that the checksum gives known CRC-32 values. The
 * mapping tests write the built pack, or damaged copies, to a temporary folder and map it against
 * packFileLayout. Expected sizes and section numbers come from that layout, so pack and test must
 * belong to the same build.
 */
#include "platform/macos/pack_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"

namespace {

std::string BuiltPack() {
  std::ifstream in(std::string(TAMSINE_BINARY_DIR) + "/generated/resources/respack.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PackFile, MapsThePackBuiltWithTheProgram) {
  std::string bytes = BuiltPack();
  ASSERT_EQ(bytes.size(), packFileLayout.size);
  TempFolder folder;
  folder.Write("respack.dat", bytes);
  PackFile pack;
  char error[512] = {};
  ASSERT_TRUE(PackFileMap(folder.File("respack.dat").c_str(), &packFileLayout, &pack, error, sizeof error)) << error;
  EXPECT_EQ(pack.size, bytes.size());
  for (uint64_t offset : {uint64_t{0}, pack.size / 3, pack.size - 1}) EXPECT_EQ(pack.base[offset], static_cast<uint8_t>(bytes[offset]));
  PackFileUnmap(&pack);
  EXPECT_EQ(pack.base, nullptr);
}

TEST(PackFile, AShortMissingOrDamagedPackIsRefusedWithAReason) {
  std::string bytes = BuiltPack();
  ASSERT_GT(packFileLayout.sectionCount, 1u);
  const PackSection &last = packFileLayout.sections[packFileLayout.sectionCount - 1];
  std::string damaged = bytes;
  // Flips one bit in the middle of the last section. The length stays right, so the refusal has to
  // come from the contents and name that section.
  damaged[last.offset + last.size / 2] ^= 0x20;
  TempFolder folder;
  folder.Write("short.dat", bytes.substr(0, bytes.size() - 16));
  folder.Write("long.dat", bytes + "x");
  folder.Write("empty.dat", "");
  folder.Write("damaged.dat", damaged);
  std::string size = std::to_string(packFileLayout.size);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder.File("short.dat"), "\" is " + std::to_string(bytes.size() - 16) + " bytes long instead of " + size + "."},
      {folder.File("long.dat"), "\" is " + std::to_string(bytes.size() + 1) + " bytes long instead of " + size + "."},
      {folder.File("empty.dat"), "\" is 0 bytes long instead of " + size + "."},
      {folder.File("missing.dat"), "\" could not be opened."},
      {folder.File("damaged.dat"), "\" is damaged (section " + std::to_string(packFileLayout.sectionCount - 1) + ")."},
  };
  for (const Case &c : cases) {
    // Starts from a non-null base, so the null seen afterwards proves that the failed call cleared
    // it.
    PackFile pack = {reinterpret_cast<const uint8_t *>(1), 1};
    char error[512] = {};
    EXPECT_FALSE(PackFileMap(c.path.c_str(), &packFileLayout, &pack, error, sizeof error));
    EXPECT_EQ(std::string(error), "The resource pack \"" + c.path + c.reason);
    EXPECT_EQ(pack.base, nullptr);
  }
}

TEST(PackFile, Crc32MatchesZlib) {
  const uint8_t text[] = "123456789";
  EXPECT_EQ(PackCrc32(0, text, 9), 0xcbf43926u);
  // Feeding the first result back in continues the checksum: 4 bytes and then 5 give the same
  // value as all 9 at once.
  EXPECT_EQ(PackCrc32(PackCrc32(0, text, 4), text + 4, 5), 0xcbf43926u);
  EXPECT_EQ(PackCrc32(0, text, 0), 0u);
}

}  // namespace

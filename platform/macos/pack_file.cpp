/*
 * Maps the resource pack and hands it over only after its size and every section's checksum match
 * the layout. PackFileMap opens, measures, maps and then checks; a failure at any step writes a
 * reason, undoes the earlier steps and leaves the record zeroed. PackFileUnmap accepts such a
 * record, so it may follow a failed map.
 */
#include "platform/macos/pack_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "resources/pack_layout.inc"

const PackLayout packFileLayout = {packLayoutSize, packLayoutSections, packLayoutSectionCount};

uint32_t PackCrc32(uint32_t crc, const uint8_t *bytes, size_t length) {
  static uint32_t table[256];
  // The initialiser of a local static runs once, even when threads arrive together, so the table
  // is complete before its first use.
  static bool made = [] {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return true;
  }();
  (void)made;
  // Undoes the final inversion of an earlier call, so a checksum can continue over several pieces.
  crc = ~crc;
  for (size_t i = 0; i < length; i++) crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

bool PackFileMap(const char *path, const PackLayout *layout, PackFile *pack, char *error, size_t errorSize) {
  *pack = {};
  int file = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (file < 0) {
    snprintf(error, errorSize, "The resource pack \"%s\" could not be opened.", path ? path : "respack.dat");
    return false;
  }
  struct stat status;
  bool sized = fstat(file, &status) == 0 && static_cast<uint64_t>(status.st_size) == layout->size;
  if (!sized) {
    snprintf(error, errorSize, "The resource pack \"%s\" is %lld bytes long instead of %llu.", path,
             static_cast<long long>(status.st_size), static_cast<unsigned long long>(layout->size));
    close(file);
    return false;
  }
  // mmap refuses a length of 0, so an empty layout keeps a null base.
  void *base = layout->size ? mmap(nullptr, layout->size, PROT_READ, MAP_SHARED, file, 0) : nullptr;
  // The mapping outlives the descriptor.
  close(file);
  if (base == MAP_FAILED || (!base && layout->size)) {
    snprintf(error, errorSize, "The resource pack \"%s\" could not be mapped.", path);
    return false;
  }
  const uint8_t *bytes = static_cast<const uint8_t *>(base);
  for (uint32_t i = 0; i < layout->sectionCount; i++) {
    const PackSection &section = layout->sections[i];
    // Subtracting avoids an overflowing sum: in a pack of 100 bytes, offset 90 leaves 10, so a
    // size of 20 is refused.
    bool inside = section.offset <= layout->size && section.size <= layout->size - section.offset;
    if (!inside || PackCrc32(0, bytes + section.offset, section.size) != section.crc) {
      snprintf(error, errorSize, "The resource pack \"%s\" is damaged (section %u).", path, i);
      munmap(base, layout->size);
      return false;
    }
  }
  *pack = {bytes, layout->size};
  return true;
}

void PackFileUnmap(PackFile *pack) {
  if (pack->base) munmap(const_cast<uint8_t *>(pack->base), pack->size);
  *pack = {};
}

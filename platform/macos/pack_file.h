// The resource pack as one file (the application bundle's "respack.dat"), mapped read-only. The file
// must be the pack this program was built with: its size and every section's size and CRC-32 come
// from the tables generated with the pack and are checked when it is mapped, so a short, missing or
// foreign pack is refused with a reason instead of being read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

struct PackSection {
  uint64_t offset;
  uint64_t size;
  uint32_t crc;  // CRC-32 (as zlib computes it) of the section's bytes
};

struct PackLayout {
  uint64_t size;
  const PackSection *sections;
  uint32_t sectionCount;
};

// The layout of the pack built with this program.
extern const PackLayout packFileLayout;

// A zeroed record maps nothing.
struct PackFile {
  const uint8_t *base;
  uint64_t size;
};

// False with a one-line reason in `error` when the file cannot be opened, mapped or is not the pack of
// `layout`; nothing stays mapped then.
bool PackFileMap(const char *path, const PackLayout *layout, PackFile *pack, char *error, size_t errorSize);
void PackFileUnmap(PackFile *pack);

// CRC-32 of `length` bytes continuing from `crc` (0 to begin).
uint32_t PackCrc32(uint32_t crc, const uint8_t *bytes, size_t length);

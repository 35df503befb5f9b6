// The resource pack linked into the program: each section is a block of read-only data in the program
// image (pack_sections.S), so loading and unloading have nothing to do. The generated tables are part of
// this file, so that a program that uses them always gets this pack rather than a stand-in. A program
// whose pack is a file of its own (macOS) links the tables alone (pack_tables.cpp) and its platform's
// ResPack instead.
#include "host/platform.h"
#include "runtime/factory_files.h"
#include "resources/pack_locations.h"
#include "ui/skin.h"

#include "resources/pack_tables.inc"
#include "resources/pack_section_data.inc"

void ResPackLoad() {}

void ResPackUnload() {}

const uint8_t *ResPack(uint64_t offset) {
  // The last section that starts at or before the offset holds it (empty sections share an offset).
  uint32_t section = resPackSectionCount - 1;
  while (section > 0 && resPackSectionOffsets[section] > offset) section--;
  return resPackSectionData[section] + (offset - resPackSectionOffsets[section]);
}

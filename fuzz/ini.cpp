// Feeds arbitrary bytes to the INI tokenizer, the item writer and the settings rewrite.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/ini.h"
#include "runtime/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The tokenizer writes terminators into the text and needs one spare byte after it.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  IniItem item = {};
  item.cursor = text.data();
  item.remaining = size;
  char line[64];
  while (INIParse(&item)) {
    if (item.remaining > size) abort();
    if (strlen(item.section) != item.sectionLength) abort();
    if (INIWriteItem(&item, line, sizeof line) > sizeof line) abort();
  }

  std::vector<char> output(4 * size + 64);
  uint64_t length = SettingsRewriteText(reinterpret_cast<const char *>(data), size, "UIScale", "150", output.data(),
                                        output.size());
  if (length > output.size()) abort();
  return 0;
}

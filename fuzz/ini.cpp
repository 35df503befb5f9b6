// Feeds arbitrary bytes to the INI tokenizer, the item writer and the settings rewrite, whose result
// must give back the value it stored.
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

  std::vector<char> output(12 * size + 64);
  uint64_t length = SettingsRewriteText(reinterpret_cast<const char *>(data), size, "UIScale", "150", output.data(),
                                        output.size());
  if (length > output.size()) abort();
  // A result that fills the output is never written.
  if (length == output.size()) return 0;
  // The value just stored is what the first lookup of the key finds.
  output.resize(length + 1);
  output[length] = 0;
  IniItem stored = {};
  stored.cursor = output.data();
  stored.remaining = length;
  while (INIParse(&stored)) {
    if (strcmp(stored.section, "Tamsine") == 0 && stored.keyLength == 7 && memcmp(stored.key, "UIScale", 7) == 0) {
      if (strcmp(stored.value, "150") != 0) abort();
      return 0;
    }
  }
  abort();
}

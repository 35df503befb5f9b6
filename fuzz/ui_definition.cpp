// Feeds arbitrary bytes to the UI definition parser; every delivered pair must lie in the parse's memory.
#include "ui/ui_definition.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Touch(EditorState *, const char *section, const char *kind, uint64_t kindLength, UITokenList *pairs) {
  volatile size_t sum = strlen(section) + kindLength;
  for (uint64_t i = 0; i < pairs->count; i++) {
    for (uint64_t j = 0; j < pairs->tokens[i].length; j++) sum = sum + static_cast<unsigned char>(pairs->tokens[i].text[j]);
  }
  (void)kind;
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  DefinitionFileParse(nullptr, text, text + size, Touch);
  return 0;
}

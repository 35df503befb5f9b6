/*
 * Derives the patch name shown for a factory or user file and stores it in the instance's fixed
 * buffer. Both setters clear the buffer first and fill at most all but its last byte, so the name
 * always ends in a zero.
 */
#include "instance/patch_name.h"

#include <cstring>

#include "instance/plugin.h"

namespace {

constexpr WideChar kExtension[] = U".synthpatch";
constexpr size_t kExtensionLength = sizeof kExtension / sizeof kExtension[0] - 1;

// Stops at the first difference, so a text shorter than the extension is never read past its zero.
bool IsFinalExtension(const WideChar *text) {
  for (size_t i = 0; i < kExtensionLength; i++) {
    if (text[i] != kExtension[i]) return false;
  }
  return text[kExtensionLength] == 0;
}

}  // namespace

const char *PatchGetName(MyPlugin *ui) { return ui->patch.name; }

void PatchSetNameFromNarrowPath(MyPlugin *ui, const char *path) {
  const char *slash = strrchr(path, '/');
  const char *start = slash ? slash + 1 : path;
  size_t length = strcspn(start, ".");
  if (length > PATCH_NAME_SIZE - 1) length = PATCH_NAME_SIZE - 1;
  memset(ui->patch.name, 0, PATCH_NAME_SIZE);
  memcpy(ui->patch.name, start, length);
}

void PatchSetNameFromPath(MyPlugin *ui, const WideChar *path) {
  const WideChar *start = path;
  for (const WideChar *p = path; *p; p++) {
    if (*p == '/' || *p == '\\') start = p + 1;
  }
  char *name = ui->patch.name;
  memset(name, 0, PATCH_NAME_SIZE);
  for (int i = 0; i < PATCH_NAME_SIZE - 1 && start[i]; i++) {
    // "a.synthpatch.synthpatch" becomes "a.synthpatch": the first dot does not begin a final
    // extension.
    if (start[i] == '.' && IsFinalExtension(start + i)) break;
    char byte = (int32_t)start[i] > 127 ? '?' : (char)(start[i] & 0xFF);
    if (byte == 0) break;
    name[i] = byte;
  }
}

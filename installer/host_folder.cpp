/*
 * Accepts a value only as an absolute drive path and copies what stands before its last backslash.
 */
#include "installer/host_folder.h"

static bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool InstallerHostFolderFromValue(const char16_t *value, size_t length, char16_t *folder, size_t capacity) {
  // Shortening the length also ends the loop.
  for (size_t i = 0; i < length; i++)
    if (value[i] == 0) length = i;
  const bool drive = length >= 3 && ((value[0] >= u'A' && value[0] <= u'Z') || (value[0] >= u'a' && value[0] <= u'z')) &&
                     value[1] == u':' && value[2] == u'\\';
  if (!drive) return false;
  // Index 2 is a backslash already, so `last` is at least 2; "C:\A\B.exe" gives 4 and the folder
  // "C:\A".
  size_t last = 0;
  for (size_t i = 2; i < length; i++)
    if (value[i] == u'\\') last = i;
  // Each component between separators must not be "..".
  size_t start = 3;
  // Running on to i == length closes the last component too, so a final ".." is refused.
  for (size_t i = 3; i <= length; i++) {
    if (i < length && !IsSeparator(value[i])) continue;
    if (i - start == 2 && value[start] == u'.' && value[start + 1] == u'.') return false;
    start = i + 1;
  }
  // "C:\FL.exe" gives the drive's root "C:".
  if (last + 1 > capacity) return false;
  for (size_t i = 0; i < last; i++) folder[i] = value[i];
  folder[last] = 0;
  return true;
}

#include "runtime/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "runtime/directory.h"
#include "runtime/file.h"
#include "runtime/file_replace.h"
#include "runtime/ini.h"

namespace {

constexpr uint64_t kSettingsReadLimit = 999999;
constexpr uint64_t kSettingsBufferSize = 1000000;
const char kSection[] = "Tamsine";

bool IsSection(const IniItem *item) {
  return item->sectionLength == sizeof kSection - 1 && memcmp(item->section, kSection, sizeof kSection - 1) == 0;
}

bool IsKey(const IniItem *item, const char *key) {
  size_t length = strlen(key);
  return item->keyLength == length && memcmp(item->key, key, length) == 0;
}

// Reads up to the first 999,999 bytes of the settings file into a zero-terminated buffer of 1,000,000
// bytes. `*missing` tells a file that does not exist from one that could not be read, `*full` a file
// that filled the whole read.
char *SettingsRead(const char *path, uint64_t *length, bool *missing, bool *full) {
  *length = 0;
  *missing = false;
  *full = false;
  WideChar *widePath = WideStringFromBytes(path, -1);
  if (!widePath) return nullptr;
  FileHandle handle = FileOpenRead(widePath);
  int openError = errno;
  free(widePath);
  if (!FileIsValid(handle)) {
    *missing = openError == ENOENT;
    return nullptr;
  }
  uint64_t size = 0;
  char *text = nullptr;
  if (FileGetSize(handle, &size)) {
    uint64_t wanted = size < kSettingsReadLimit ? size : kSettingsReadLimit;
    text = static_cast<char *>(calloc(kSettingsBufferSize, 1));
    if (text && !FileReadExact(handle, text, wanted)) {
      free(text);
      text = nullptr;
    }
    *length = text ? wanted : 0;
    *full = wanted == kSettingsReadLimit;
  }
  FileClose(handle);
  return text;
}

// The value of `key` in a text read by SettingsRead, which it tokenizes in place.
const char *SettingsFind(char *text, uint64_t length, const char *key, uint64_t *valueLength) {
  IniItem item = {};
  item.cursor = text;
  item.remaining = length;
  while (INIParse(&item)) {
    if (IsSection(&item) && IsKey(&item, key)) {
      *valueLength = item.valueLength;
      return item.value;
    }
  }
  return nullptr;
}

WideChar *SettingsLookup(const WideChar *key, uint64_t spare) {
  char *path = SettingsFilePath();
  char *narrowKey = WideStringToNarrow(key, -1);
  WideChar *result = nullptr;
  uint64_t length = 0;
  bool missing = false, full = false;
  char *text = path && narrowKey ? SettingsRead(path, &length, &missing, &full) : nullptr;
  uint64_t valueLength = 0;
  const char *value = length ? SettingsFind(text, length, narrowKey, &valueLength) : nullptr;
  if (value) {
    result = static_cast<WideChar *>(calloc(valueLength + 1 + spare, sizeof(WideChar)));
    for (uint64_t i = 0; result && i < valueLength; i++) result[i] = WideCharFromByte(value[i]);
  }
  free(text);
  free(narrowKey);
  free(path);
  return result;
}

struct Output {
  char *bytes;
  uint64_t capacity;
  uint64_t length;

  bool Full() const { return length >= capacity; }
  void Put(const char *data, uint64_t n) {
    if (n > capacity - length) n = capacity - length;
    memcpy(bytes + length, data, n);
    length += n;
  }
  void PutKey(const char *key, const char *value) {
    Put(key, strlen(key));
    Put("=", 1);
    Put(value, strlen(value));
    Put("\n", 1);
  }
};

bool IsLineSpace(char c) { return c == '\n' || c == '\r' || c == ' '; }

// False for a key that would not read back as the same key, or a value that would split its line.
bool SettingsStorable(const char *key, const char *value) {
  return key[0] && key[0] != ';' && key[0] != '[' && !IsLineSpace(key[0]) && !strpbrk(key, "=\n") &&
         !strchr(value, '\n');
}

// Other programs may rewrite the same file at the same moment; the replacement's temporary file is
// unique to this save.
void SettingsReplaceFile(const char *path, const char *bytes, uint64_t length) {
  WideChar *widePath = WideStringFromBytes(path, -1);
  if (widePath) FileReplaceWithBytes(widePath, bytes, length);
  free(widePath);
}

// A first change may come before the folder of the settings file exists.
void SettingsCreateFolderOf(const char *path) {
  const char *slash = strrchr(path, '/');
  if (!slash || slash == path) return;
  WideChar *folder = WideStringFromBytes(path, slash - path);
  if (folder) DirectoryCreate(folder);
  free(folder);
}

}  // namespace

char *SettingsFilePath() {
  const char *home = getenv("HOME");
  if (!home || !home[0]) return nullptr;
  char *path = nullptr;
#ifdef __APPLE__
  const char *format = "%s/Library/Preferences/varnu.audio.ini";
#else
  const char *format = "%s/.config/VarnuAudioPlugins.ini";
#endif
  if (asprintf(&path, format, home) < 0) return nullptr;
  return path;
}

uint64_t SettingsRewriteText(const char *text, uint64_t length, const char *key, const char *value, char *output,
                             uint64_t capacity) {
  char *work = static_cast<char *>(malloc(length + 1));
  if (!work) return capacity;
  memcpy(work, text, length);
  work[length] = 0;

  Output out = {output, capacity, 0};
  IniItem item = {};
  item.cursor = work;
  item.remaining = length;
  bool seen = false, stored = false, lastInSection = false;
  uint64_t previousEnd = 0;
  while (!out.Full()) {
    if (!INIParse(&item)) break;
    uint64_t end = static_cast<uint64_t>(item.cursor - work);
    lastInSection = IsSection(&item);
    if (lastInSection) {
      // Inside the section items are written afresh, and the blank lines between them are the writer's.
      seen = true;
      if (item.keyLength && IsKey(&item, key)) {
        item.value = value;
        item.valueLength = strlen(value);
        stored = true;
      }
      out.length += INIWriteItem(&item, out.bytes + out.length, out.capacity - out.length);
    } else {
      if (seen && !stored) {
        out.PutKey(key, value);
        stored = true;
      }
      out.Put(text + previousEnd, end - previousEnd);
    }
    previousEnd = end;
  }
  if (!lastInSection) out.Put(text + previousEnd, length - previousEnd);
  if (!stored) {
    if (!seen) {
      if (INIEndsInOpenHeader(text, length)) {
        // Closed, or the header after it would become part of its name and the value would be lost.
        out.Put("]", 1);
      } else if (out.length && out.bytes[out.length - 1] != '\n') {
        out.Put("\n", 1);
      }
      out.Put("\n[", 2);
      out.Put(kSection, sizeof kSection - 1);
      out.Put("]\n", 2);
    }
    out.PutKey(key, value);
  }
  free(work);
  return out.length;
}

WideChar *SettingsGetString(const WideChar *key, uint64_t spare) { return SettingsLookup(key, spare); }

int32_t SettingsGetInteger(const WideChar *key) {
  WideChar *text = SettingsLookup(key, 0);
  if (!text) return 0;
  const WideChar *c = text;
  while (*c == ' ' || *c == '\t') c++;
  bool negative = *c == '-';
  if (*c == '-' || *c == '+') c++;
  // Unsigned arithmetic wraps, so a stored "%u" of any value reads back as the same 32 bits.
  uint32_t number = 0;
  for (; *c >= '0' && *c <= '9'; c++) number = number * 10 + (*c - '0');
  free(text);
  return static_cast<int32_t>(negative ? 0u - number : number);
}

void SettingsSetString(const WideChar *key, const WideChar *value) {
  char *path = SettingsFilePath();
  char *narrowKey = WideStringToNarrow(key, -1);
  char *narrowValue = WideStringToNarrow(value, -1);
  char *output = static_cast<char *>(malloc(kSettingsBufferSize));
  if (path && narrowKey && narrowValue && output && SettingsStorable(narrowKey, narrowValue)) {
    // Follow a link to the file, so that the rename replaces the file and not the link.
    char *target = realpath(path, nullptr);
    if (target) {
      free(path);
      path = target;
    }
    uint64_t length = 0;
    bool missing = false, full = false;
    char *text = SettingsRead(path, &length, &missing, &full);
    if (missing) SettingsCreateFolderOf(path);
    // A file that filled the read cannot be rewritten whole.
    if ((text || missing) && !full) {
      uint64_t outputLength =
          SettingsRewriteText(text ? text : "", length, narrowKey, narrowValue, output, kSettingsBufferSize);
      if (outputLength < kSettingsBufferSize) SettingsReplaceFile(path, output, outputLength);
    }
    free(text);
  }
  free(output);
  free(narrowValue);
  free(narrowKey);
  free(path);
}

void SettingsSetInteger(const WideChar *key, uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%u", value);
  WideChar *wide = WideStringFromBytes(text, -1);
  if (wide) SettingsSetString(key, wide);
  free(wide);
}

/*
 * Splits INI text into items in place and writes items back as text. INIParse picks the kind of
 * item by its first byte after line breaks and spaces, finds where its parts end, and only then
 * writes the terminators and moves the cursor on. INIEndsInOpenHeader runs the same parser over a
 * private copy, because parsing alters the text. INIWriteItem sends its output through Writer,
 * which cuts it at the capacity.
 */
#include "runtime/ini.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kIniEmpty[1] = {0};

// The offset of the first byte of `stops` (a zero byte counts only when `stopAtZero`) at or after
// `from`, or `end`.
uint64_t FindStop(const char *text, uint64_t from, uint64_t end, const char *stops, bool stopAtZero) {
  for (uint64_t i = from; i < end; i++) {
    // A zero byte is decided before strchr is asked, since strchr would match it with the
    // terminator of `stops`.
    if (text[i] == 0 ? stopAtZero : strchr(stops, text[i]) != nullptr) return i;
  }
  return end;
}

// Points the part at its bytes, or at the shared empty string when it has none.
void SetPart(const char **part, uint64_t *partLength, char *start, uint64_t length) {
  *part = length ? start : kIniEmpty;
  *partLength = length;
}

struct Writer {
  char *destination;
  uint64_t capacity;
  uint64_t written;

  void Put(const char *bytes, uint64_t n) {
    // `written` never exceeds `capacity`, so the subtraction cannot wrap.
    if (n > capacity - written) n = capacity - written;
    memcpy(destination + written, bytes, n);
    written += n;
  }
};

}  // namespace

bool INIParse(IniItem *item) {
  char *text = item->cursor;
  uint64_t end = item->remaining;
  if (!item->section) SetPart(&item->section, &item->sectionLength, text, 0);  // items before any header
  uint64_t start = 0;
  while (start < end && (text[start] == '\n' || text[start] == '\r' || text[start] == ' ')) start++;
  if (start == end) {
    item->cursor = text + end;
    item->remaining = 0;
    return false;
  }

  // Where the zero terminators go; written last, once every part has been found.
  uint64_t zeros[2];
  // A key with a value needs two terminators; a header or a comment needs at most one.
  int zeroCount = 0;
  uint64_t next;
  if (text[start] == ';') {
    uint64_t stop = FindStop(text, start, end, "\n", true);
    // The key keeps its ';', by which INIWriteItem knows a comment and leaves out the '='.
    SetPart(&item->key, &item->keyLength, text + start, stop - start);
    SetPart(&item->value, &item->valueLength, text, 0);
    zeros[zeroCount++] = stop;
    next = stop < end ? stop + 1 : end;
  } else if (text[start] == '[') {
    uint64_t stop = FindStop(text, start + 1, end, "]", true);
    SetPart(&item->section, &item->sectionLength, text + start + 1, stop - start - 1);
    SetPart(&item->key, &item->keyLength, text, 0);
    SetPart(&item->value, &item->valueLength, text, 0);
    if (item->sectionLength) zeros[zeroCount++] = stop;
    // Parsing resumes right behind the ']', not on the next line: "[x]y=1" gives the header x and
    // then the key y. Without a ']' or a zero byte the name runs across line breaks to the end.
    next = stop < end ? stop + 1 : end;
  } else {
    // For "a=b\n" the key stops at 1 and the value at 3; zeros go to both places and the next item
    // starts at 4. Unlike the other scans, this one passes over zero bytes.
    uint64_t stop = FindStop(text, start, end, "=\n", false);
    SetPart(&item->key, &item->keyLength, text + start, stop - start);
    if (item->keyLength) zeros[zeroCount++] = stop;
    if (stop < end && text[stop] == '=') {
      uint64_t valueStop = FindStop(text, stop + 1, end, "\n", true);
      SetPart(&item->value, &item->valueLength, text + stop + 1, valueStop - stop - 1);
      if (item->valueLength) zeros[zeroCount++] = valueStop;
      next = valueStop < end ? valueStop + 1 : end;
    } else {
      SetPart(&item->value, &item->valueLength, text, 0);
      next = stop < end ? stop + 1 : end;
    }
  }
  // The byte after the text's end is the caller's spare byte.
  for (int i = 0; i < zeroCount; i++) text[zeros[i]] = 0;
  item->cursor = text + next;
  item->remaining = end - next;
  return true;
}

uint64_t INIWriteItem(const IniItem *item, char *destination, uint64_t capacity) {
  Writer writer = {destination, capacity, 0};
  // Tested first, so that the branches below read key[0] only when the key has a byte.
  if (item->keyLength == 0 && item->valueLength == 0) {
    writer.Put("\n[", 2);
    writer.Put(item->section, item->sectionLength);
    writer.Put("]\n", 2);
  } else if (item->keyLength && item->key[0] == '[') {
    return 0;
  } else {
    writer.Put(item->key, item->keyLength);
    if (!item->keyLength || item->key[0] != ';') writer.Put("=", 1);
    writer.Put(item->value, item->valueLength);
    writer.Put("\n", 1);
  }
  return writer.written;
}

bool INIEndsInOpenHeader(const char *text, uint64_t length) {
  // A header's name stops at ']' or at a zero byte, so a text ending in either has no open header
  // and needs no copy.
  if (!length || text[length - 1] == ']' || text[length - 1] == 0) return false;
  char *work = static_cast<char *>(malloc(length + 1));
  if (!work) return false;
  memcpy(work, text, length);
  work[length] = 0;
  IniItem item = {};
  item.cursor = work;
  item.remaining = length;
  bool open = false;
  for (;;) {
    const char *start = item.cursor;
    if (!INIParse(&item)) break;
    while (*start == '\n' || *start == '\r' || *start == ' ') start++;
    // A header closed by the last byte was ruled out above, so one that leaves nothing behind it
    // is open: "a=1\n[pa" gives true, "[pa]\n" false.
    open = *start == '[' && item.remaining == 0;
  }
  free(work);
  return open;
}

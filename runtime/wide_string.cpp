/*
 * Builds, narrows, compares and joins strings of 32-bit cells that end in a zero cell. The
 * functions that return a string allocate it, while WideStringCopy and WideStringAppend write into
 * the caller's buffer.
 */
#include "runtime/wide_string.h"

#include <cstdlib>
#include <cstring>

WideChar *WideStringFromBytes(const void *bytes, int64_t length) {
  const char *source = static_cast<const char *>(bytes);
  // Must come before the strlen below, which cannot take null.
  if (!source) length = 0;
  if (length < 0) length = static_cast<int64_t>(strlen(source));
  // The zeroed extra cell is the terminator.
  WideChar *text = static_cast<WideChar *>(calloc(static_cast<size_t>(length) + 1, sizeof(WideChar)));
  if (!text) return nullptr;
  for (int64_t i = 0; i < length; i++) {
    text[i] = WideCharFromByte(source[i]);
  }
  return text;
}

char *WideStringToNarrow(const WideChar *text, int64_t length) {
  if (!text) length = 0;
  if (length < 0) length = static_cast<int64_t>(WideStringLength(text));
  char *narrow = static_cast<char *>(calloc(static_cast<size_t>(length) + 1, 1));
  if (!narrow) return nullptr;
  for (int64_t i = 0; i < length; i++) {
    // Undoes the sign extension: byte 0xC3 was widened to 0xFFFFFFC3, and the mask gives 0xC3
    // back.
    narrow[i] = static_cast<char>(text[i] & 0xFF);
  }
  return narrow;
}

WideChar *WideStringDuplicate(const WideChar *text, int64_t length) {
  if (!text) length = 0;
  if (length < 0) length = static_cast<int64_t>(WideStringLength(text));
  WideChar *copy = static_cast<WideChar *>(malloc((static_cast<size_t>(length) + 1) * sizeof(WideChar)));
  if (!copy) return nullptr;
  // With a null `text` the length is 0, and memcpy must not be given a null pointer.
  if (length) memcpy(copy, text, static_cast<size_t>(length) * sizeof(WideChar));
  copy[length] = 0;
  return copy;
}

WideChar *WideStringConcat(const WideChar *a, const WideChar *b) {
  size_t lengthA = WideStringLength(a), lengthB = WideStringLength(b);
  WideChar *joined = static_cast<WideChar *>(malloc((lengthA + lengthB + 1) * sizeof(WideChar)));
  if (!joined) return nullptr;
  memcpy(joined, a, lengthA * sizeof(WideChar));
  // The extra cell copied is b's terminator.
  memcpy(joined + lengthA, b, (lengthB + 1) * sizeof(WideChar));
  return joined;
}

bool WideStringEqual(const WideChar *a, const WideChar *b) {
  while (*a && *a == *b) a++, b++;
  // Equal only if both stopped at their terminators; a shorter string's zero differs from the
  // other's cell.
  return *a == *b;
}

size_t WideStringLength(const WideChar *text) {
  size_t length = 0;
  while (text[length]) length++;
  return length;
}

void WideStringCopy(WideChar *destination, const WideChar *source) {
  size_t i = 0;
  do {
    destination[i] = source[i];
  } while (source[i++]);
}

void WideStringAppend(WideChar *destination, const WideChar *source) {
  // `source` must not be `destination` itself, as the first cell copied would overwrite the
  // terminator that ends the loop.
  WideStringCopy(destination + WideStringLength(destination), source);
}

// Strings of 32-bit cells ("wide strings"): each cell holds one byte of UTF-8 text, sign-extended, so
// bytes 0x80-0xFF become the cells 0xFFFFFF80-0xFFFFFFFF. Narrowing keeps the low 8 bits of each cell,
// so a byte string survives widening and narrowing unchanged. Paths, names and labels travel in this form.
#pragma once

#include <cstddef>
#include <cstdint>

typedef char32_t WideChar;

// One byte of text as a cell, sign-extended.
inline WideChar WideCharFromByte(char byte) {
  return static_cast<WideChar>(static_cast<int32_t>(static_cast<signed char>(byte)));
}

// A new wide string holding `length` bytes (or, with -1, the bytes up to the terminating zero), each
// sign-extended into one cell, followed by a zero cell. A null `bytes` gives a new empty string. The
// caller frees the result; null only when memory runs out.
WideChar *WideStringFromBytes(const void *bytes, int64_t length);

// A new zero-terminated byte string of the low 8 bits of `length` cells (-1: up to the terminator).
// A null or empty text gives a new empty string. The caller frees the result; null only when memory
// runs out.
char *WideStringToNarrow(const WideChar *text, int64_t length);

// A new copy of `length` cells (-1: up to the terminator) and a terminator. A null text gives a new
// empty string. The caller frees the result; null only when memory runs out.
WideChar *WideStringDuplicate(const WideChar *text, int64_t length);

// A new string of `a` followed by `b`; the caller frees it. Null only when memory runs out.
WideChar *WideStringConcat(const WideChar *a, const WideChar *b);

// Whether the two texts hold the same cells.
bool WideStringEqual(const WideChar *a, const WideChar *b);

// The number of cells before the terminator.
size_t WideStringLength(const WideChar *text);

// Copies `source` and its terminator into `destination`, which must be large enough.
void WideStringCopy(WideChar *destination, const WideChar *source);

// Copies `source` and its terminator onto the end of `destination`, in place.
void WideStringAppend(WideChar *destination, const WideChar *source);

/*
 * Folds bytes one at a time into a running 64-bit value, xor first and then a multiplication
 * modulo 2^64, so chained calls equal one pass over the joined bytes.
 */
#include "runtime/hash.h"

uint64_t HashFNV1a64Update(const void *bytes, size_t length, uint64_t hash) {
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  for (size_t i = 0; i < length; i++) {
    hash = (hash ^ p[i]) * 0x100000001b3ull;
  }
  return hash;
}

uint64_t HashFNV1a64(const void *first, size_t firstLength, const void *second, size_t secondLength) {
  return HashFNV1a64Update(second, secondLength, HashFNV1a64Update(first, firstLength, kHashFNV1a64Basis));
}

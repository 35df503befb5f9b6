/*
 * Pins the 64-bit FNV-1a hash: no input returns the offset basis, and the second buffer continues
 * the first.
 */
#include "runtime/hash.h"

#include <gtest/gtest.h>

TEST(HashFNV1a64, EmptyBuffersGiveTheBasis) {
  EXPECT_EQ(HashFNV1a64(nullptr, 0, nullptr, 0), 0xcbf29ce484222325ull);
}

TEST(HashFNV1a64, TwoBuffersHashAsOne) {
  EXPECT_EQ(HashFNV1a64("ab", 2, "c", 1), HashFNV1a64("abc", 3, nullptr, 0));
  // Published FNV-1a 64 value of "a".
  EXPECT_EQ(HashFNV1a64("a", 1, nullptr, 0), 0xaf63dc4c8601ec8cull);
}

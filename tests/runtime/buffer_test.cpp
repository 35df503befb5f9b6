/*
 * Checks the growable byte buffer's growth rule, byte order and state after freeing, then the
 * bounded reader, which serves a request whole or refuses it without moving.
 */
#include "runtime/buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(ByteBuffer, GrowthDoublesOrAddsSixtyFourBeyondTheNeed) {
  // Twice the old capacity is taken once it covers the need, even where need plus 64 is larger:
  // 110 bytes get 148, not 174. In the last case 10 gives 74, 64 more fill it exactly, and the
  // 75th byte doubles it.
  struct Case {
    std::vector<uint64_t> appends;
    uint64_t capacity;
  } cases[] = {
      {{10}, 74},
      {{10, 100}, 148},    // 74 doubled is enough
      {{10, 200}, 274},    // doubling is not: 210 + 64
      {{10, 64, 1}, 148},  // a full buffer doubles
  };
  uint8_t bytes[256] = {};
  for (const Case &c : cases) {
    ByteBuffer buffer = {};
    uint64_t length = 0;
    for (uint64_t n : c.appends) {
      ASSERT_TRUE(BufferAppend(&buffer, bytes, n));
      length += n;
    }
    EXPECT_EQ(buffer.capacity, c.capacity) << testing::PrintToString(c.appends);
    EXPECT_EQ(buffer.length, length);
    BufferFree(&buffer);
  }
}

TEST(ByteBuffer, KeepsTheBytesInOrder) {
  ByteBuffer buffer = {};
  for (int i = 0; i < 100; i++) {
    uint8_t byte = static_cast<uint8_t>(i);
    ASSERT_TRUE(BufferAppend(&buffer, &byte, 1));
  }
  for (int i = 0; i < 100; i++) EXPECT_EQ(buffer.data[i], i);
  BufferFree(&buffer);
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.length, 0u);
}

TEST(MemoryStream, AShortReadFailsWithoutMoving) {
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  MemoryStream stream = {data, 0, sizeof data};
  uint8_t out[8] = {};
  ASSERT_TRUE(MemoryStreamRead(&stream, out, 3));
  EXPECT_EQ(stream.position, 3u);
  EXPECT_EQ(out[2], 3);
  EXPECT_FALSE(MemoryStreamRead(&stream, out, 3));
  EXPECT_EQ(stream.position, 3u);
  ASSERT_TRUE(MemoryStreamRead(&stream, out, 2));
  EXPECT_EQ(out[1], 5);
  EXPECT_TRUE(MemoryStreamRead(&stream, out, 0));
  // Position 5 plus UINT64_MAX wraps to 4, which is below the length, so a bounds check that adds
  // the two would wrongly accept this read.
  EXPECT_FALSE(MemoryStreamRead(&stream, out, UINT64_MAX));
  EXPECT_EQ(stream.position, 5u);
}

/*
 * Checks conversion between bytes and 32-bit wide strings, and copying and appending in a caller's
 * buffer. A length of -1 reads up to the terminator, and null input gives an allocated empty
 * string that must still be freed.
 */
#include "runtime/wide_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/wide.h"

TEST(WideString, BytesAboveAsciiAreSignExtendedAndSurviveNarrowing) {
  const char bytes[] = "A\xc3\xa9z";
  WidePointer wide(WideStringFromBytes(bytes, -1));
  ASSERT_EQ(WideStringLength(wide.get()), 4u);
  EXPECT_EQ(wide.get()[0], U'A');
  // As a signed char, 0xC3 is -61, which widens to 0xFFFFFFC3; narrowing keeps the low byte and so
  // restores it.
  EXPECT_EQ(wide.get()[1], 0xFFFFFFC3u);
  EXPECT_EQ(wide.get()[2], 0xFFFFFFA9u);
  EXPECT_EQ(Narrow(wide.get()), bytes);
}

TEST(WideString, ExplicitLengthStopsEarlyAndNullGivesEmpty) {
  WidePointer part(WideStringFromBytes("abcdef", 3));
  EXPECT_EQ(Narrow(part.get()), "abc");
  WidePointer empty(WideStringFromBytes(nullptr, -1));
  ASSERT_TRUE(empty);
  EXPECT_EQ(WideStringLength(empty.get()), 0u);

  char *narrow = WideStringToNarrow(nullptr, -1);
  ASSERT_TRUE(narrow);
  EXPECT_STREQ(narrow, "");
  free(narrow);
  narrow = WideStringToNarrow(U"abcdef", 2);
  EXPECT_STREQ(narrow, "ab");
  free(narrow);
}

TEST(WideString, CopyAndAppendInPlace) {
  // The caller provides the room: "Pad 10" needs 7 of these 16 elements, terminator included.
  WideChar buffer[16];
  WideStringCopy(buffer, U"Pad");
  WideStringAppend(buffer, U" 10");
  WideStringAppend(buffer, U"");
  EXPECT_EQ(Narrow(buffer), "Pad 10");
}

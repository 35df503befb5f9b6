/*
 * Checks the INI tokenizer, the test for an unfinished section header and the item writer. One
 * item structure serves both directions: the parser advances its cursor and fills in section, key
 * and value, and the writer turns the same fields back into a line. Parts are pointers with
 * lengths into the caller's text, which the parser modifies to terminate them, so the text must
 * outlive the item.
 */
#include "runtime/ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Part(const char *pointer, uint64_t length) {
  EXPECT_EQ(pointer[length], 0) << "every part reads as a zero-terminated string";
  return std::string(pointer, length);
}

// Every item of `text` as "section|key|value".
std::vector<std::string> Items(std::string text) {
  text.push_back(0);  // the spare byte the tokenizer may write
  IniItem item = {};
  item.cursor = text.data();
  // The spare byte is left out of the count: the parser may write it but must not read it as
  // input.
  item.remaining = text.size() - 1;
  std::vector<std::string> items;
  while (INIParse(&item)) {
    items.push_back(Part(item.section, item.sectionLength) + "|" + Part(item.key, item.keyLength) + "|" +
                    Part(item.value, item.valueLength));
  }
  EXPECT_EQ(item.remaining, 0u);
  return items;
}

}  // namespace

TEST(INIParse, TableOfTexts) {
  // A header gives an item with a section alone. Blanks before an item are skipped, but those
  // around '=' and a carriage return before the line feed stay in the part. Only the first '='
  // splits, so "b=c=d" has the value "c=d". An unclosed header swallows the rest of the text, line
  // breaks included.
  struct Case {
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"[A]\nk=v\n;c\nflag\n", {"A||", "A|k|v", "A|;c|", "A|flag|"}},
      {"Key =1\nUIScale= 150", {"|Key |1", "|UIScale| 150"}},
      {"[S]\r\nk=v\r\n", {"S||", "S|k|v\r"}},
      {"  \r\n\n  ", {}},
      {"", {}},
      {"[Unclosed\nx=1", {"Unclosed\nx=1||"}},
      {"[]\nk=v", {"||", "|k|v"}},
      {"=v\n=\n", {"||v", "||"}},
      {std::string("k=v\0x=y", 7), {"|k|v", "|x|y"}},
      {";no line break", {"|;no line break|"}},
      {"[A]x=1\n[B]\n;c=d", {"A||", "A|x|1", "B||", "B|;c=d|"}},
      {"a\nb=c=d\n", {"|a|", "|b|c=d"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Items(c.text), c.items) << testing::PrintToString(c.text);
  }
}

TEST(INIParse, AZeroByteDoesNotEndAKey) {
  // The literal has six characters, and the seventh byte taken is its terminator, which serves as
  // the spare byte. A zero ends a value but not a key, so the key here is three bytes long.
  std::string text("a\0b=c\n", 7);
  IniItem item = {};
  item.cursor = text.data();
  item.remaining = 6;
  ASSERT_TRUE(INIParse(&item));
  EXPECT_EQ(item.keyLength, 3u);
  EXPECT_EQ(std::string(item.value, item.valueLength), "c");
  EXPECT_FALSE(INIParse(&item));
}

TEST(INIEndsInOpenHeader, OnlyAHeaderRunningToTheEnd) {
  // A line break does not end a header, so "[A\nx=1" is open and "[A\n]" is closed, while a zero
  // byte ends one. A bracket inside a value or a comment opens nothing.
  struct Case {
    std::string text;
    bool open;
  } cases[] = {
      {"", false},     {"[A", true},      {"x=1\n  [", true}, {"[A\nx=1", true}, {"[A]", false},
      {"[A]\n", false}, {"[A\n]", false}, {"k=[v", false},    {";[c", false},   {std::string("[A\0", 3), false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(INIEndsInOpenHeader(c.text.data(), c.text.size()), c.open) << testing::PrintToString(c.text);
  }
}

TEST(INIWriteItem, TableOfItems) {
  // An empty key with an empty value writes a header, and with a value it writes "=v". Comments
  // get no '=', but a bare flag does. A key starting with '[' is dropped, as it would read back as
  // a header. Output is cut at the capacity: 5 leaves "UISca".
  struct Case {
    const char *section, *key, *value;
    uint64_t capacity;
    std::string written;
  } cases[] = {
      {"Tamsine", "", "", 100, "\n[Tamsine]\n"},
      {"Tamsine", "UIScale", "150", 100, "UIScale=150\n"},
      {"Tamsine", ";comment", "", 100, ";comment\n"},
      {"Tamsine", "flag", "", 100, "flag=\n"},
      {"Tamsine", "", "v", 100, "=v\n"},
      {"Tamsine", "[odd", "x", 100, ""},
      {"Tamsine", "UIScale", "150", 5, "UISca"},
      {"Tamsine", "", "", 0, ""},
  };
  for (const Case &c : cases) {
    IniItem item = {};
    item.section = c.section;
    item.sectionLength = strlen(c.section);
    item.key = c.key;
    item.keyLength = strlen(c.key);
    item.value = c.value;
    item.valueLength = strlen(c.value);
    char out[128];
    // The buffer is larger than the greatest capacity, so the byte after the output exists and
    // must still hold the fill.
    memset(out, '#', sizeof out);
    uint64_t written = INIWriteItem(&item, out, c.capacity);
    EXPECT_EQ(std::string(out, written), c.written) << c.key;
    EXPECT_EQ(out[written], '#') << "wrote past what it reported";
  }
}

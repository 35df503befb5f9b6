/*
 * Sends text through the escaping writers into a memory stream and compares the exact bytes that
 * come out. Control bytes, 0x7F included, must appear as \x and two hex digits, while tabs and
 * UTF-8 pass unchanged and a line feed depends on the flag.
 */
#include "runtime/text_escape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Escaped(const std::string &text, bool keepLineFeeds) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buffer, &size);
  TextWriteEscaped(out, text.data(), text.size(), keepLineFeeds);
  // The buffer and size are valid only once the stream is flushed or closed, so the close comes
  // before they are read.
  fclose(out);
  std::string written(buffer, size);
  free(buffer);
  return written;
}

}  // namespace

TEST(TextEscape, ControlBytesAreShownAndEverythingElsePasses) {
  // The case with a NUL byte is built with its length, 7, because a plain literal would end at
  // "nul".
  struct Case {
    std::string text, kept, oneLine;
  } cases[] = {
      {"plain name", "plain name", "plain name"},
      {"\033]0;title\007\033[2J", "\\x1B]0;title\\x07\\x1B[2J", "\\x1B]0;title\\x07\\x1B[2J"},
      {"a\rb\bc\x7f", "a\\x0Db\\x08c\\x7F", "a\\x0Db\\x08c\\x7F"},
      {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
      {"tab\there\nnext", "tab\there\nnext", "tab\there\\x0Anext"},
      {"caf\xc3\xa9 \xe2\x99\xaa", "caf\xc3\xa9 \xe2\x99\xaa", "caf\xc3\xa9 \xe2\x99\xaa"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Escaped(c.text, true), c.kept);
    EXPECT_EQ(Escaped(c.text, false), c.oneLine);
  }
}

TEST(TextEscape, FormattedMessagesOfAnyLength) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buffer, &size);
  const std::string name = std::string(2000, 'n') + "\033[31m";
  TextPrintEscaped(out, "The name '%s' (%d).\n", name.c_str(), 7);
  fclose(out);
  EXPECT_EQ(std::string(buffer, size), "The name '" + std::string(2000, 'n') + "\\x1B[31m' (7).\n");
  free(buffer);
}

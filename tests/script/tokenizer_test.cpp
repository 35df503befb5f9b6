/*
 * Runs short sources through the tokenizer and compares the token kinds, their lines and the text
 * written to standard error. Tokenize does the scanning for these tests: it resets the shared
 * compile state, wraps the source in a module and pulls tokens until the end or an error. Number
 * literals are tested apart from it, first by the check that accepts or refuses their text and
 * then by the function that computes the value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/literals.h"
#include "script/tokenizer.h"

namespace {

// Kinds and lines run in parallel: entry i of both describes the same token.
struct Scan {
  std::vector<int> kinds;  // up to and including the end or the first error
  std::vector<int> lines;
  std::string messages;
};

// Scans to the end, or to the first error unless throughErrors.
Scan Tokenize(const std::string &source, bool numbersAreFloats = false, bool throughErrors = false) {
  // This state is global, so it is cleared to keep one test's settings out of the next. The float
  // setting must come after the reset, which would otherwise wipe it.
  scriptCompile = {};
  scriptCompile.numbersAreFloats = numbersAreFloats;
  ScriptModule module = {};
  module.name = "__input__";
  module.source = source.data();
  module.sourceLength = source.size();
  Tokenizer tokenizer = TokenizerMake(&module);
  Scan scan;
  testing::internal::CaptureStderr();
  // The bound ends the scan even if the tokenizer stops advancing, for example on an error it
  // never passes. The list then lacks its final T_EOF and the comparison fails instead of the test
  // hanging.
  for (int i = 0; i < 100; i++) {
    Token token;
    TokenNext(&token, &tokenizer);
    // Stored before the check for the end, so the last entry is the token that stopped the scan.
    scan.kinds.push_back(token.kind);
    scan.lines.push_back(token.line);
    if (token.kind == T_EOF || (token.kind == T_ERROR && !throughErrors)) break;
  }
  scan.messages = testing::internal::GetCapturedStderr();
  return scan;
}

struct TokenCase {
  const char *name;
  const char *source;
  std::vector<int> kinds;
};

// Spacing and length decide several rows. "~|" is one operator but "~ |" is two, and a lone "0"
// has its own kind while "00" and "0.0" are plain numbers. "1e5" is a single number token here,
// although the number check refuses it later.
const TokenCase kTokenCases[] = {
    {"ShiftBeforeLess", "a<<b", {T_IDENTIFIER, T_BIT_SHIFT_LEFT, T_IDENTIFIER, T_EOF}},
    {"EqualsThenMinus", "x=-1", {T_IDENTIFIER, T_EQUALS, T_MINUS, T_NUMBER_LITERAL, T_EOF}},
    {"TildeBarIsXor", "a~|b ~ |c", {T_IDENTIFIER, T_BITWISE_XOR, T_IDENTIFIER, T_BITWISE_NOT, T_BITWISE_OR,
                                   T_IDENTIFIER, T_EOF}},
    {"TwoByteOperators", "<= >= == != && || += -= *= /= >>",
     {T_LT_OR_EQUAL, T_GT_OR_EQUAL, T_DOUBLE_EQUALS, T_NOT_EQUALS, T_LOGICAL_AND, T_LOGICAL_OR, T_ADD_EQUALS,
      T_MINUS_EQUALS, T_ASTERISK_EQUALS, T_SLASH_EQUALS, T_BIT_SHIFT_RIGHT, T_EOF}},
    {"KeywordsAreCaseSensitive", "if If #extcall #inline reterr continue",
     {T_IF, T_IDENTIFIER, T_EXTCALL, T_INLINE, T_RETERR, T_CONTINUE, T_EOF}},
    {"ZeroLiteral", "0 00 0.0", {T_ZERO, T_NUMBER_LITERAL, T_NUMBER_LITERAL, T_EOF}},
    {"NumberRunsOverHexLettersAndX", "0x1Fg 1e5", {T_NUMBER_LITERAL, T_IDENTIFIER, T_NUMBER_LITERAL, T_EOF}},
    {"HighBytesAreLetters", "\xc3\xa9t\xc3\xa9", {T_IDENTIFIER, T_EOF}},
    {"LineComment", "a // b\nc", {T_IDENTIFIER, T_IDENTIFIER, T_EOF}},
    {"BlockCommentDoesNotNest", "a /* /* */ b", {T_IDENTIFIER, T_IDENTIFIER, T_EOF}},
    {"InterpreterLineOnFirstLine", "a #!anything here\nb", {T_IDENTIFIER, T_IDENTIFIER, T_EOF}},
    {"StringWithEscapesAndInterpolation", "\"a\\\"b\\%c %x\\y% \\x41\"", {T_STRING_LITERAL, T_EOF}},
};

class TokenTable : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, Kinds) {
  Scan scan = Tokenize(GetParam().source);
  EXPECT_EQ(scan.kinds, GetParam().kinds);
  EXPECT_EQ(scan.messages, "");
}

INSTANTIATE_TEST_SUITE_P(Script, TokenTable, testing::ValuesIn(kTokenCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct LexicalErrorCase {
  const char *name;
  const char *source;
  int line;
  const char *message;
};

const LexicalErrorCase kLexicalErrors[] = {
    {"SlashStarSlashIsNoComment", "/*/ a", 1, "Block comment does not end before the end of the file.\n"},
    {"UnendedCommentCountsLines", "/*\n\n", 3, "Block comment does not end before the end of the file.\n"},
    {"StringToLineFeed", "\"abc\nx\"", 1, "String does not end before the end of the line.\n"},
    {"StringToEndInInterpolation", "\"a %b", 1,
     "String does not end before the end of the line (in interpolation).\n"},
    {"InterpolationOverLineFeed", "\"a %b\n%\"", 1, "String interpolation expressions must stay on a single line.\n"},
    {"PercentBeforeClosingQuote", "\"100%\"", 1, "Strings are not allowed within a string interpolation expression.\n"},
    {"ShortHexEscape", "\"\\x4", 1, "End of file reached before end of string escape sequence.\n"},
    {"BackslashAtEnd", "\"\\", 1, "End of file reached before end of string escape sequence.\n"},
    {"BadHexEscape", "\"\\xg0\"", 1, "The two characters following '\\x' must be hexadecimal digits.\n"},
    {"UnknownEscape", "\"\\q\"", 1,
     "String contains unrecognized escape sequence '\\q'. Possibilities are: '\\\\', '\\%', '\\n', '\\r', '\\t', "
     "'\\x..' and '\\\"'\n"},
    {"HashImport", "#import", 1, "Unrecognised #-token '#import'.\n"},
    {"HashBangOnSecondLine", "\n#!x", 2, "Unrecognised #-token '#'.\n"},
    {"UnexpectedCharacter", "a @", 1, "Unexpected character '@'.\n"},
};

class LexicalErrorTable : public testing::TestWithParam<LexicalErrorCase> {};

TEST_P(LexicalErrorTable, ReportsOnceWithLine) {
  const LexicalErrorCase &c = GetParam();
  Scan scan = Tokenize(c.source);
  // Stops the test if no error token ended the scan.
  ASSERT_EQ(scan.kinds.back(), T_ERROR);
  std::string heading = "\033[0;33mError on line " + std::to_string(c.line) + " of '__input__':\033[0m\n";
  // Drops the echoed source line, so a row holds the message alone.
  EXPECT_EQ(scan.messages.substr(0, scan.messages.find(">> ")), heading + c.message);
}

INSTANTIATE_TEST_SUITE_P(Script, LexicalErrorTable, testing::ValuesIn(kLexicalErrors),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptTokenizer, LinesAreCountedAcrossCommentsAndBlanks) {
  Scan scan = Tokenize("a\n/* x\n y */ b // c\n\n  d");
  EXPECT_EQ(scan.lines, (std::vector<int>{1, 3, 5, 5}));
}

// Scanning goes on after an error here. Two bad characters must give two error tokens and then the
// end, which shows that each error moves past its character.
TEST(ScriptTokenizer, InvalidCharacterIsReportedOnceAndPassed) {
  Scan scan = Tokenize("@@", false, true);
  EXPECT_EQ(scan.kinds, (std::vector<int>{T_ERROR, T_ERROR, T_EOF}));
}

// By default "0" is T_ZERO, a kind of its own.
TEST(ScriptTokenizer, NumbersAreFloatsMakesZeroAPlainNumber) {
  EXPECT_EQ(Tokenize("0", true).kinds[0], T_NUMBER_LITERAL);
}

// When a message is expected, the last three fields are ignored. Otherwise isFloat chooses which
// of the two values is compared, and the other stays 0.
struct NumberCase {
  const char *text;
  bool floatsByDefault;
  const char *message;  // null when valid
  bool isFloat;
  int64_t intValue;
  double floatValue;
};

// The wrapping row is 2^64 + 1, which leaves 1 in 64 bits. An underscore is accepted in "1_000"
// but not after the "0b" prefix.
const NumberCase kNumbers[] = {
    {"0x1F", false, nullptr, false, 31, 0},
    {"1_000", false, nullptr, false, 1000, 0},
    {"0b101", false, nullptr, false, 5, 0},
    {"18446744073709551617", false, nullptr, false, 1, 0},  // wraps
    {"1.25", false, nullptr, true, 0, 1.25},
    {"0.1", false, nullptr, true, 0, 0.1},
    {"2", true, nullptr, true, 0, 2.0},
    {"1e5", false, "The digits ABCDEF cannot be used with the hexadecimal prefix, \"0x\".\n", false, 0, 0},
    {"1.2.3", false,
     "Invalid number. There should either be one decimal place (for a float), or none (for an integer).\n", false, 0, 0},
    {"0b102", false, "In binary literals, only the digits 0 and 1 can be used.\n", false, 0, 0},
    {"0b1_0", false, "In binary literals, only the digits 0 and 1 can be used.\n", false, 0, 0},
    {"0bA", false, "The digits ABCDEF cannot be used with the hexadecimal prefix, \"0x\".\n", false, 0, 0},
    {"0x", false, "Invalid number. \"x\" was unexpected.\n", false, 0, 0},
    {"0x1x", false, "Invalid number. \"x\" was unexpected.\n", false, 0, 0},
    {"0x10", true, "Floats literals cannot have the \"0x\" or \"0b\" prefix.\n", false, 0, 0},
    {"0x1.5", false, "Floats literals cannot have the \"0x\" or \"0b\" prefix.\n", false, 0, 0},
};

TEST(ScriptLiterals, NumberChecksAndValues) {
  for (const NumberCase &c : kNumbers) {
    SCOPED_TRACE(c.text);
    bool isFloat = false;
    std::string text = c.text;
    const char *message = NumberLiteralCheck(text.data(), text.size(), c.floatsByDefault, &isFloat);
    if (c.message) {
      ASSERT_NE(message, nullptr);
      EXPECT_STREQ(message, c.message);
      // Refused text has no value to compare, so the value functions are called only on text that
      // passed the check.
      continue;
    }
    ASSERT_EQ(message, nullptr);
    EXPECT_EQ(isFloat, c.isFloat);
    if (isFloat) {
      // Compared exactly: 0.1 must give the same double as the C++ literal.
      EXPECT_EQ(NumberLiteralFloatValue(text.data(), text.size()), c.floatValue);
    } else {
      EXPECT_EQ(NumberLiteralIntValue(text.data(), text.size()), c.intValue);
    }
  }
}

}  // namespace

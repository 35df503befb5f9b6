/*
 * Runs small definition texts through the parser and compares both the lines it delivers and the
 * exact diagnostics it writes to stderr. Record turns each callback into one string in the shared
 * list `delivered`; Parse clears that list, runs the parser and returns a copy with the captured
 * errors. A table of cases feeds one parameterised test, and separate tests cover deep nesting and
 * the conversion of tokens to numbers.
 */
#include "ui/ui_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each callback call as one line: "section kind k=v flag ...".
std::vector<std::string> delivered;

// Tokens come in pairs of key and value. A flag has a value token that is not a string, so only
// its key is written, while an empty string still gets its "=", as in "hc_label=". Token texts are
// appended with their lengths because they need not end in a zero.
void Record(EditorState *, const char *section, const char *kind, uint64_t kindLength, UITokenList *pairs) {
  std::string line(section);
  line.append(" ").append(kind, kindLength);
  for (uint64_t i = 0; i + 1 < pairs->count; i += 2) {
    line.append(" ").append(pairs->tokens[i].text, pairs->tokens[i].length);
    if (pairs->tokens[i + 1].type == UI_TOKEN_STRING) {
      line.append("=").append(pairs->tokens[i + 1].text, pairs->tokens[i + 1].length);
    }
  }
  delivered.push_back(line);
}

struct ParseResult {
  std::vector<std::string> lines;
  std::string errors;
};

ParseResult Parse(const std::string &text) {
  delivered.clear();
  testing::internal::CaptureStderr();
  // The editor may be null because Record ignores it. The end pointer is one past the last
  // character.
  DefinitionFileParse(nullptr, text.data(), text.data() + text.size(), Record);
  ParseResult result{delivered, testing::internal::GetCapturedStderr()};
  return result;
}

struct Case {
  const char *name;
  const char *text;
  std::vector<std::string> lines;
  const char *errors;
};

// The expected values follow the usual precedence: 98+99*2 is 296, and with i=2 the macro's
// 170*($i-1)+50 is 220. The delivered lines matter in the error cases too: after a missing colon
// the earlier `a: ;` is still delivered, but an invalid character inside a later line's pairs
// loses it as well.
const Case cases[] = {
    {"element line", "dial: x=10 y=20 small;", {"default dial x=10 y=20 small"}, ""},
    {"arithmetic", "a: x=1104-15 y=98+99*2 w=(1+2)*3 h=2*3+1;", {"default a x=1089 y=296 w=9 h=7"}, ""},
    {"macro with arithmetic", "macro env { dial: x=170*($i-1)+50 name='Mod Env $i'; } env: i=2;",
     {"default dial x=220 name=Mod Env 2"}, ""},
    {"macro ellipsis passes lower-case keys",
     "macro m { knob: ...; } m: a=1 B=2 c;", {"default knob a=1 c"}, ""},
    {"quoted negative number", "b: x='-5';", {"default b x=-5"}, ""},
    {"bare negative number stops", "b: x=-5; c: ;", {},
     "UIInterfaceFileParseKeyValuePairs: Expected string for value.\n"},
    {"with pairs come first, the line's win for macros",
     "with page=0 i=1 { macro m { d: v=$i; } m: i=3; }", {"default d page=0 i=1 v=3"}, ""},
    {"blocks open and close", "[about] null: x=0 { t: ; }",
     {"about null x=0", "about __open", "about t", "about __close"}, ""},
    {"comments and quotes", "# a comment\nlabel: text=\"a # b\" other='q';", {"default label text=a # b other=q"}, ""},
    {"empty quoted value is a value", "e: hc_label='';", {"default e hc_label="}, ""},
    {"unexpected right bracket", "a: ; }", {"default a"}, "DefinitionFileParse: Unexpected right bracket.\n"},
    {"section name too long", "[abcdefghijabcdefghijabcdefghij1] a: ;", {},
     "DefinitionFileParse: Section name too long.\n"},
    {"section name of 30 characters", "[abcdefghijabcdefghijabcdefghij] a: ;",
     {"abcdefghijabcdefghijabcdefghij a"}, ""},
    {"missing colon keeps what came before", "a: ; b x=1;", {"default a"}, "DefinitionFileParse: Expected colon.\n"},
    {"invalid character delivers nothing", "a: ; b: x=1 @;", {}, "UIParseToken: Invalid character '@'.\n"},
    {"macro invoked from a macro is recursive", "macro a { x: ; } macro b { a: ; } b: ; c: ;", {},
     "DefinitionFileParse: Recursive macro evaluation.\n"},
    {"macro invoking itself ends", "macro a { a: ; } a: ; c: ;", {},
     "DefinitionFileParse: Recursive macro evaluation.\n"},
    {"macro invocation needs a semicolon", "macro a { x: ; } a: {", {},
     "DefinitionFileParse: Macro evaluation must be followed by ';'.\n"},
    {"nested macro is skipped", "macro a { macro", {}, "DefinitionFileParse: Nested macros.\n"},
    {"unterminated macro", "macro a { x: ;", {}, "DefinitionFileParse: Unexpected end of file in macro.\n"},
    {"missing macro variable", "macro a { d: v=$z; } a: ;", {},
     "DefinitionFileParse: Macro variable not found.\n"
     "UIInterfaceFileParseKeyValuePairs: Expected string for value.\n"},
    {"with needs a brace", "with page=0; a: ;", {}, "DefinitionFileParse: Expected '{' to begin with body.\n"},
    {"missing right parenthesis consumes the next token", "a: x=(1+2;;", {"default a x=3"}, "UIInterfaceFileEvaluate: Missing right bracket.\n"},
    {"unterminated string", "a: x='abc", {},
     "UIParseToken: Invalid string.\n"
     "UIInterfaceFileParseKeyValuePairs: Expected string for key. Got '' (0). Previous token was 'abc'.\n"},
    {"dollar at the end", "a: ; $", {"default a"}, "UIParseToken: Invalid macro variable.\n"},
    {"bad key", "a: x=1 = ;", {},
     "UIInterfaceFileParseKeyValuePairs: Expected string for key. Got '=' (2). Previous token was '1'.\n"},
    {"invalid token at top level", "a: ; ;", {"default a"}, "DefinitionFileParse: Invalid token at top level.\n"},
    {"later macro of the same name is never found", "macro m { a: ; } macro m { b: ; } m: ;", {"default a"}, ""},
};

// GoogleTest finds this overload through the namespace of Case, so it must stay beside the type.
// Failures then show the case's name instead of its raw bytes.
void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class DefinitionParseCase : public testing::TestWithParam<Case> {};

TEST_P(DefinitionParseCase, DeliversLinesAndDiagnostics) {
  const Case &c = GetParam();
  ParseResult result = Parse(c.text);
  EXPECT_EQ(result.lines, c.lines);
  EXPECT_EQ(result.errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Table, DefinitionParseCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names, so two case names must differ in more than their
                           // punctuation.
                           std::string name;
                           for (const char *p = info.param.name; *p; p++) name += isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST(DefinitionParse, DeepParenthesesAreRefusedNotRecursed) {
  // A parser that calls itself for each parenthesis could run out of stack on 100000 of them. The
  // nesting has to end in an ordinary error with nothing delivered.
  std::string text = "a: x=" + std::string(100000, '(') + "1;";
  ParseResult result = Parse(text);
  EXPECT_TRUE(result.lines.empty());
  EXPECT_NE(result.errors.find("Expected string for value"), std::string::npos);
}

TEST(DefinitionParse, TokenNumberConversions) {
  // The decimal reading skips a leading blank, takes a sign and stops at the first other
  // character, so "3f800000" gives 3. The hexadecimal one accepts either case but no blank or
  // sign, so " -12x" and "+7" give 0.
  const struct {
    const char *text;
    int32_t integer;
    uint32_t hexadecimal;
  } rows[] = {{"3f800000", 3, 0x3f800000}, {"3f000000", 3, 0x3f000000}, {" -12x", -12, 0},
              {"word", 0, 0}, {"FF", 0, 0xFF}, {"+7", 7, 0}};
  for (const auto &row : rows) {
    UIToken token{row.text, strlen(row.text), UI_TOKEN_STRING};
    EXPECT_EQ(UITokenToInteger(&token), row.integer) << row.text;
    EXPECT_EQ(UITokenToHexadecimal(&token), row.hexadecimal) << row.text;
  }
}

}  // namespace

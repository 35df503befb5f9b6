// Parser, module driver and scope messages, through the whole compile of a module.
#include <string>

#include "script/diagnostics.h"
#include "tests/script/compile_support.h"

namespace {

// One script the compiler must refuse, with the output it must give. The struct has no
// constructor, so a table row can be written as a plain braced list.
struct ErrorCase {
  // Becomes part of the test's name, so it must be unique in the table and hold just letters and
  // digits.
  const char *name;
  const char *source;
  int line;
  const char *message;  // the message after the heading, continuation lines included
};

// Builds a parameter list with distinct names, since a repeated name would be refused as already
// used in its scope. Arguments(2) gives "int a0, int a1", and a count of 0 gives an empty string.
std::string Arguments(int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += (i ? ", int a" : "int a") + std::to_string(i);
  return text;
}

// A row's source may use names it never declares, such as x or G, because the syntax error must be
// the first thing reported. "INT" in capitals is a placeholder which the test replaces with a long
// parameter list.
const ErrorCase kErrors[] = {
    {"MissingSemicolonAfterGlobal", "int x\nint y;", 2, "Expected a semicolon after the global variable definition.\n"},
    {"FunctionBodyBrace", "void F() return;", 1, "Expected a '{' to start the function body.\n"},
    {"ExtcallSemicolon", "void F() #extcall", 1, "Expected a semicolon after 'extcall'.\n"},
    {"GlobalName", "int 5;", 1, "Expected an identifier for the name of the function or global variable.\n"},
    {"StructField", "struct S { int; };", 1, "Expected an identifier for the field name.\n"},
    {"StructBodySemicolon", "struct S { int a; }", 1, "Expected a semicolon after the struct body.\n"},
    {"InttypeEquals", "inttype E { A 1; };", 1, "Expected '=' between the constant name and the value.\n"},
    {"HandletypeSemicolon", "handletype H", 1, "Expected a semicolon after the handletype identifier.\n"},
    {"FunctypeParenthesis", "functype void F;", 1, "Expected a '(' to start the argument list.\n"},
    {"VoidArgument", "void F(void a) {}", 1, "The 'void' type is not allowed here.\n"},
    {"TupleNotHere", "void F() { tuple[int, int] a; }", 1, "Expected an expression. Expressions can start with a "
     "variable identifier, a string literal, a number, 'await', 'new', '-', '!', '[' or '('.\n"},
    {"TupleOneType", "tuple[int] F() {}", 1, "A tuple must have at least two types in its list.\n"},
    {"NestedError", "err[err[int]] F() {}", 1, "Error types cannot be nested.\n"},
    {"ListOfVoid", "void[] F() {}", 1, "\"void\" is not a valid type for storage in a list.\n"},
    {"MapBracket", "int[str F() {}", 1, "Expected a ']' after the '[' in an map type.\n"},
    {"NumberIsNotAType", "5 F() {}", 1, "Expected a type. This can be a builtin type or an identifier.\n"},
    {"TwentyOneArguments", "void F(INT) {}", 1, "Functions cannot have more than 20 arguments.\n"},
    {"WhileBody", "void F() { while true return; }", 1, "Expected a block or semicolon after the while condition.\n"},
    {"ForSemicolon", "void F() { for int i = 0; i < 3 i += 1 {} }", 1, "Expected a semicolon.\n"},
    {"ForInUndeclared", "void F() { for x in y {} }", 1, "Expected a semicolon at the end of the expression.\n"},
    {"ReturnSemicolon", "void F() {\n return\n}", 3, "Expected an expression. Expressions can start with a "
     "variable identifier, a string literal, a number, 'await', 'new', '-', '!', '[' or '('.\n"},
    {"BreakSemicolon", "void F() { break }", 1, "Expected a semicolon at the end of the statement.\n"},
    {"AssignmentInCondition", "void F() { if a = 1 {} }", 1, "Variable assignment is not allowed within an expression.\n"},
    {"AssignmentInInitializer", "void F() { int a = b = 1; }", 1,
     "Variable assignment is not allowed within an expression.\n"},
    {"ClosingBracket", "void F() { x = (1 + 2; }", 1, "Expected a matching closing bracket.\n"},
    {"TernaryElse", "void F() { x = 1 if c; }", 1, "Expected \"else\" for the ternary operator.\n"},
    {"FieldName", "void F() { x = a.5; }", 1, "Expected an identifier for the struct field after '.'.\n"},
    {"OperationName", "void F() { x = a:5(); }", 1, "Expected an identifier for the operation name after ':'.\n"},
    {"CastParenthesis", "void F() { x = a:cast int; }", 1, "Expected a '(' before the type to cast to.\n"},
    {"CallComma", "void F() { G(1 2); }", 1, "Expected a comma to separate function arguments.\n"},
    {"InitializerComma", "void F() { x = [1 2]; }", 1, "Expected a comma between initializer items.\n"},
    {"InitializerEquals", "void F() { x = [a = 1, b]; }", 1, "Expected an equals sign after the key.\n"},
    {"ListThenKey", "void F() { x = [1, b = 2]; }", 1, "Expected \"<key> = <value>\" in struct/map initializer.\n"},
    {"GroupSeparator", "void F() { int a, int b + 1; }", 1,
     "Expected one of ',', '=' or ';' in the variable declaration group.\n"},
    {"EmptyInterpolation", "void F() { str s = \"a %% b\"; }", 1, "Expected an expression. Expressions can start "
     "with a variable identifier, a string literal, a number, 'await', 'new', '-', '!', '[' or '('.\n"},
    {"TwoExpressionsInInterpolation", "void F() { str s = \"%a b%\"; }", 1,
     "String interpolation contains multiple expressions.\n"},
    {"BlockCommentInInterpolationStaysInside", "void F() { str s = \"%/*%\"; } */", 1,
     "Block comment does not end before the end of the file.\n"},
    {"FormulaWithBrace", "float G(float x) { return \n\n1 }\n\n; }", 3,
     "Expected a semicolon at the end of the statement.\n"},
    {"DuplicateGlobal", "int a;\nint a;", 2, "The identifier 'a' was already used in this scope.\n"},
    {"DuplicateOfBaseLibrary", "\nvoid StringTrim() {}", 2,
     "The identifier 'StringTrim' was already used in this scope.\n>> void StringTrim() {}\n"
     "It was declared in base library module.\n"},
    {"DuplicateInNestedBlock", "void F() { int a; { int a; } }", 1,
     "The identifier 'a' was already used in this scope.\n"},
    {"LocalHidesArgumentNot", "void F(int a) { int a; }", 1, "The identifier 'a' was already used in this scope.\n"},
    {"UnknownType", "Foo x;", 1, "Could not find identifier 'Foo' inside its scope.\n"},
    {"NotAType", "int a;\na x;", 2, "The identifier did not resolve to a type.\n"},
    {"ResultNotAType", "int a;\na F() {}", 2, "The identifier 'a' did not resolve to a type.\n"},
    {"ModuleType", "m.T x;", 1, "The identifier 'm' did not resolve to an imported module.\n"},
    {"InttypeFromHandletype", "handletype H;\ninttype E : H {};", 2, "Types can only inherit from similar types.\n"},
    {"CyclicInheritance", "inttype A : B {};\ninttype B : A {};", 1, "Cyclic type inheritance.\n"},
};

// An empty fixture that only carries the row, so that each row runs and fails as a test of its
// own.
class CompileErrorTable : public testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrorTable, ReportsTheFirstError) {
  const ErrorCase &c = GetParam();
  std::string source = c.source;
  // The search is case-sensitive, so the ordinary "int" in other rows is left alone.
  size_t at = source.find("INT");
  // 21 arguments is one more than the limit of 20. The check before it is needed because replace
  // throws when given npos as its position.
  if (at != std::string::npos) source.replace(at, 3, Arguments(21));
  CompileResult result = CompileScript(source);
  EXPECT_FALSE(result.ok);
  std::string expected = ErrorHeading(c.line) + c.message;
  // The compiler echoes the source line after ">> ". A row without that mark is compared only up
  // to the first echo, or with the whole output if there is none, so its table entry need not
  // repeat the source.
  if (std::string(c.message).find(">> ") == std::string::npos) {
    EXPECT_EQ(result.messages.substr(0, result.messages.find(">> ")), expected);
  } else {
    // A row that spells out the echo is compared with everything printed. This is how
    // DuplicateOfBaseLibrary also checks the line about the base library, which comes after the
    // echo.
    EXPECT_EQ(result.messages, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Script, CompileErrorTable, testing::ValuesIn(kErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// Each entry is a whole module that must compile; none of them is run. Some call a function
// defined further down, such as G or T, so they also check that the order of definitions does not
// matter.
const char *const kAccepted[] = {
    // Constructs the base library and the import script rely on.
    "void F(str h, str n) { bool match = true; int i; int j; if h[i + j] != n[j] match = false; }",
    "float S(float x) { return 0.0 if x == 0.0 else 1.0 if x > 0.0 else -1.0; }",
    "tuple[str, int] T() { return \"\", 1; }\nvoid F() { str a, int b = T(); }",
    "void F(str s) { for str c in s { Log(c); } }",
    "void F() { while true { break; } assert false; }",
    "err[int] F() { return new err[int] \"CODE\"; }",
    "void F() { int a; a += 1; a -= 1; a *= 2; a /= 2; }",
    "void F() { int a; int b; a, b = T(); }\ntuple[int, int] T() { return 1, 2; }",
    "void F() { if int x in F2() { } else if true { } else { } }\nerr[int] F2() { return 1; }",
    "struct S { int a; str b; };\nvoid F() { S s = [a = 1, b = \"x\"]; int[str] m = [\"k\" = 1]; int[] l = [1, 2]; }",
    "inttype E { A = 1; B = 2 << 3; };\ninttype E2 : E { C = 3; };\nhandletype H;\nhandletype H2 : H;",
    "functype int Fn(int a);\nfunctype void V();\nvoid F(Fn f) { V v = f:curry(1):discard(); }",
    "int g #option;\nvoid F() { g = 1; }",
    "void F() { int x = 0; x = 1 + 2 * 3 - -4 & 5 ~| 6 | 7 << 1 >> 2; }",
    "void F(anytype a) { int x = a:cast(int); }",
    "#!interpreter line\nvoid F() { }",
    // A local may hide a base-library function; sibling blocks may reuse a name.
    "void F() { { int StringTrim = 1; } { int StringTrim = 2; } }",
    "void F() { G(); }\nvoid G() { }",
    // Twenty arguments are the limit.
    "void F(INT) {}",
};

// An accepted module must also be silent: any text on the way to a successful compile fails the
// test.
TEST(ScriptParser, AcceptsTheLanguage) {
  for (const char *snippet : kAccepted) {
    std::string source = snippet;
    size_t at = source.find("INT");
    // Exactly the limit, the counterpart of the 21 arguments in the error table. Together they fix
    // the boundary from both sides.
    if (at != std::string::npos) source.replace(at, 3, Arguments(20));
    // Set after the replacement, so that a failure shows the source that was really compiled.
    SCOPED_TRACE(source);
    CompileResult result = CompileScript(source);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.messages, "");
  }
}

// Nesting 100000 levels deep must end in an ordinary error message. A recursive walk without a
// depth limit would use up the stack and take the whole test program down.
TEST(ScriptParser, DeepNestingIsACompileError) {
  // The body is the prefix, many copies of open, the middle, then as many copies of close. With
  // two copies the first shape would read "x = ((1))".
  struct Deep {
    std::string prefix, open, middle, close;
  };
  // The shapes cover brackets, blocks, a unary operator, list initializers, if statements and
  // calls. The minus sign has nothing to close, so its close is empty and the second loop adds
  // nothing.
  const Deep shapes[] = {{"x = ", "(", "1", ")"}, {"", "{", "", "}"},          {"x = ", "-", "1", ""},
                         {"x = ", "[", "1", "]"}, {"", "if true {", "", "}"}, {"x = ", "f(", "1", ")"}};
  for (const Deep &shape : shapes) {
    std::string body = shape.prefix;
    for (int i = 0; i < 100000; i++) body += shape.open;
    body += shape.middle;
    for (int i = 0; i < 100000; i++) body += shape.close;
    CompileResult result = CompileScript("void F() { " + body + "; }");
    EXPECT_FALSE(result.ok);
    // Searched for rather than compared whole, because the output also carries a heading. The
    // opening text is printed on failure to tell which shape it was.
    EXPECT_NE(result.messages.find("The script is too deeply nested.\n"), std::string::npos) << shape.open;
  }
  // Long chains are built in a loop but still make deep trees.
  std::string chain = "void F() { x = a";
  // Every ".b" takes the whole expression before it as its operand, so a.b.b is (a.b).b and the
  // tree grows one level per step.
  for (int i = 0; i < 100000; i++) chain += ".b";
  CompileResult result = CompileScript(chain + " += 1; }");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.messages.find("The script is too deeply nested.\n"), std::string::npos);
  // Types nest in the same way: int[][] is a list of lists, one level for each pair of brackets.
  std::string types = "int";
  for (int i = 0; i < 100000; i++) types += "[]";
  result = CompileScript(types + " x;");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.messages.find("The script is too deeply nested.\n"), std::string::npos);
}

// The error table cuts the echo off for rows that do not spell it out, so the echo is checked here
// against the full output. The source ends without a line feed, yet the echoed line must end with
// one.
TEST(ScriptDiagnostics, EchoesTheSourceLine) {
  CompileResult result = CompileScript("int a;\nint b;\nint c");
  EXPECT_EQ(result.messages,
            ErrorHeading(3) + "Expected a semicolon after the global variable definition.\n>> int c\n");
}

}  // namespace

namespace {

TEST(ScriptDiagnostics, SourceLinePastTheTextIsEmpty) {
  std::string source = "a\nb\nc";
  ScriptModule module = {};
  module.name = "m";
  // The module points into this string, so the string must stay alive and unchanged while the
  // module is in use.
  module.source = source.data();
  module.sourceLength = source.size();
  struct Row {
    int line;
    const char *echo;
  };
  for (Row row : {Row{1, ">> a\n"}, Row{3, ">> c\n"}, Row{4, ">> \n"}, Row{0, ">> \n"}}) {
    // Capture starts anew for each row to keep the outputs apart. It must be ended by
    // GetCapturedStderr before the next begins, since the test library allows one capture of a
    // stream at a time.
    testing::internal::CaptureStderr();
    ScriptPrintSourceLine(&module, row.line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.echo) << row.line;
  }
}

}  // namespace

// Code builder messages, constant folding and the entry points of a compiled script.
#include <string.h>

#include <string>

#include "script/codegen.h"
#include "tests/script/compile_support.h"

namespace {

struct BuildErrorCase {
  const char *name;
  const char *source;
  int line;
  const char *message;
};

const BuildErrorCase kBuildErrors[] = {
    {"UnusedFind", "void F(int[] x) { x:find(1); }", 1, "The result of the expression is unused.\n"},
    {"UnusedSum", "void F() {\n 1 + 2;\n}", 2, "The result of the expression is unused.\n"},
    {"UnusedForStep", "void F() { for int i = 0; i < 3; i + 1 { } }", 1, "The result of the expression is unused.\n"},
    {"StringIndexStore", "void F() { str s = \"ab\"; s[0] = \"c\"; }", 1, "Strings cannot be modified.\n"},
    {"ArgumentStore", "void F(int a) { a = 1; }", 1, "Function arguments cannot be modified.\n"},
    {"FunctionStore", "void G() {}\nvoid F() { G = F; }", 2,
     "A value cannot be assigned to this. Try putting a variable name here.\n"},
    {"ConstantStore", "inttype E { A = 1; };\nvoid F() { A = A; }", 2,
     "A value cannot be assigned to this. Try putting a variable name here.\n"},
    {"BaseLibraryStore", "functype str T(str s);\nvoid F(T t) { StringTrim = t; }", 2,
     "A value cannot be assigned to this. Try putting a variable name here.\n"},
    {"CallResultStore", "int G() { return 1; }\nvoid F() { G() = 2; }", 2,
     "A value cannot be assigned to this expression. Try putting a variable name here.\n"},
    {"BreakOutsideLoop", "void F() { if true { break; } }", 1, "The \"break\" statement must be contained within a loop.\n"},
    {"ContinueOutsideLoop", "void F() { continue; }", 1,
     "The \"continue\" statement must be contained within a loop.\n"},
    {"ForFirstSection", "void G() {}\nvoid F() { for G(); true; G() { } }", 2,
     "The first section of a for statement must be a variable declaration or an assignment.\n"},
    {"ConstantShift", "inttype E { A = 1 << 64; };\nvoid F() { E e = A; }", 1, "Shift 64 is out of range (0..63).\n"},
    {"ConstantNegativeShift", "inttype E { A = 1 >> -1; };\nvoid F() { E e = A; }", 1,
     "Shift -1 is out of range (0..63).\n"},
    {"ConstantDivision", "inttype E { A = 1 / 0; };\nvoid F() { E e = A; }", 1, "Integer division by zero.\n"},
    {"MissingExternal", "void Host() #extcall;", 1, "No such external function 'Host'.\n"},
};

class BuildErrorTable : public testing::TestWithParam<BuildErrorCase> {};

TEST_P(BuildErrorTable, Refuses) {
  const BuildErrorCase &c = GetParam();
  CompileResult result = CompileScript(c.source);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.messages.substr(0, result.messages.find(">> ")), ErrorHeading(c.line) + c.message);
}

INSTANTIATE_TEST_SUITE_P(Script, BuildErrorTable, testing::ValuesIn(kBuildErrors),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptCodegen, UnusedConstantsAreNotFolded) {
  CompileResult result = CompileScript("inttype E { A = 1 / 0; };\nvoid Start() {}");
  EXPECT_TRUE(result.ok) << result.messages;
}

TEST(ScriptCodegen, StatementsWhoseResultMayBeIgnored) {
  const char *source =
      "int G() { return 1; }\ntuple[int, str] T() { return 1, \"\"; }\n"
      "void F(int[] l, int[str] m) { G(); T(); l:find_and_delete(1); m:delete(\"a\"); int[] ids = [1]; await ids; }";
  CompileResult result = CompileScript(source);
  EXPECT_TRUE(result.ok) << result.messages;
}

TEST(ScriptCodegen, TooManyLocalsAndFields) {
  std::string block = "void F() {";
  for (int i = 0; i < 10001; i++) block += " int v" + std::to_string(i) + ";";
  CompileResult result = CompileScript(block + " }");
  EXPECT_NE(result.messages.find("There are too many variables in this scope (the maximum is 10000).\n"),
            std::string::npos);
  std::string fields = "struct S {";
  for (int i = 0; i < 1001; i++) fields += " int f" + std::to_string(i) + ";";
  result = CompileScript(fields + " };\nvoid F() { S s = new S; }");
  EXPECT_NE(result.messages.find("The struct exceeds the maximum number of fields (1000).\n"), std::string::npos);
}

// Folding follows the machine's wrapping arithmetic and never relies on what C++ leaves undefined.
TEST(ScriptCodegen, ConstantFoldingWraps) {
  struct Fold {
    const char *expression;
    int64_t value;
  };
  const Fold folds[] = {
      {"(0 - 9223372036854775807 - 1) / -1", INT64_MIN},
      {"9223372036854775807 + 1", INT64_MIN},
      {"-(0 - 9223372036854775807 - 1)", INT64_MIN},
      {"4611686018427387904 * 4", 0},
      {"-8 >> 1", INT64_MAX - 3},
      {"1 << 63", INT64_MIN},
      {"-7 / 2", -3},
      {"0x12345 ~| 0xFF & 0xF0 | 1", (0x12345 ^ (0xFF & 0xF0)) | 1},  // & before ~| before |
  };
  for (const Fold &fold : folds) {
    SCOPED_TRACE(fold.expression);
    std::string source = std::string("inttype E { A = ") + fold.expression + "; };\nvoid F() { E e = A; }";
    ExecutionContext context;
    ScriptCompileBegin(&context, nullptr, nullptr, 0, false);
    testing::internal::CaptureStderr();
    bool ok = ScriptCompileInput(&context, source.data(), source.size());
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << messages;
    // F is the last function: its constant instruction carries the folded value.
    const FunctionBuilder *builder = context.functionBuilder;
    bool found = false;
    for (uint32_t i = ScriptInputModule()->codeStart; ok && i + 9 <= builder->length; i++) {
      int64_t value;
      memcpy(&value, builder->data + i + 1, 8);
      if (builder->data[i] == OP_CONSTANT && value == fold.value) found = true;
    }
    EXPECT_TRUE(found);
    ScriptCompileEnd(&context);
  }
}

struct EntryCase {
  const char *name;
  const char *source;
  const char *messages;  // empty when the entry points are valid
  int initialiseCount;
};

const EntryCase kEntries[] = {
    {"Valid", "void Start() {}", "", 0},
    {"WithInitialise", "void Initialise() {}\nvoid Start() {}", "", 1},
    {"FunctionVariable", "functype void P();\nP Start;", "", 0},
    {"Missing", "void Begin() {}", "\033[0;33mGeneral error:\033[0m\nThe script does not have a start function 'Start'.\n",
     0},
    {"BaseNameDoesNotCount", "struct Start { int a; };", "\033[0;33mGeneral error:\033[0m\nThe script does not have a "
     "start function 'Start'.\n", 0},
    {"TakesArgument", "void Start(int a) {}", "\033[0;33mGeneral error:\033[0m\nThe start function 'Start' should "
     "take no arguments and return 'void'.\n", 0},
    {"InitialiseReturns", "int Initialise() { return 1; }\nvoid Start() {}",
     "\033[0;33mGeneral error:\033[0m\nThe 'Initialise' function in the module '__input__' should take no arguments and "
     "return 'void'.\n", 0},
};

class EntryTable : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryTable, FindsAndChecks) {
  const EntryCase &c = GetParam();
  ExecutionContext context;
  ScriptCompileBegin(&context, nullptr, nullptr, 0, false);
  testing::internal::CaptureStderr();
  bool compiled = ScriptCompileInput(&context, c.source, strlen(c.source));
  ScriptEntryPoint initialise[2], start;
  int count = -1;
  bool found = compiled && ScriptFindEntryPoints(initialise, &count, &start);
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(compiled);
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(found, messages.empty());
  if (found) {
    EXPECT_EQ(count, c.initialiseCount);
    EXPECT_EQ(start.module, ScriptInputModule());
    EXPECT_LT(start.global, context.globalCount);
  }
  ScriptCompileEnd(&context);
}

INSTANTIATE_TEST_SUITE_P(Script, EntryTable, testing::ValuesIn(kEntries),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

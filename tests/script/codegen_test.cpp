// Code builder messages, constant folding and the entry points of a compiled script.
#include <string.h>

#include <string>
#include <vector>

#include "script/codegen.h"
#include "tests/script/compile_support.h"

namespace {

// Tests what happens to a script after type checking: the refusals of the code builder, its size
// limits, the folding of constants, the lookup of the entry points and the layout of the emitted
// bytes. Tests that need only the verdict and the messages go through CompileScript. The others
// call ScriptCompileBegin and ScriptCompileInput themselves and read the builder, the modules or
// the entry points before ScriptCompileEnd. InstructionLength supports the last test, which walks
// the whole code buffer.
struct BuildErrorCase {
  const char *name;
  const char *source;
  int line;
  const char *message;
};

// The sources must pass the type checker to reach these messages. That is why BaseLibraryStore
// declares a function type with the signature of StringTrim, and FunctionStore assigns one void
// function to another. The constant rows use A inside F because a constant that nothing uses is
// not folded and would raise no error.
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
  // No host functions are offered, which is what makes the MissingExternal row fail.
  CompileResult result = CompileScript(c.source);
  EXPECT_FALSE(result.ok);
  // Compares the first report up to its source echo; later reports are ignored.
  EXPECT_EQ(result.messages.substr(0, result.messages.find(">> ")), ErrorHeading(c.line) + c.message);
}

INSTANTIATE_TEST_SUITE_P(Script, BuildErrorTable, testing::ValuesIn(kBuildErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// The counterpart of the ConstantDivision row: the same 1 / 0 is accepted when no code refers to
// A.
TEST(ScriptCodegen, UnusedConstantsAreNotFolded) {
  CompileResult result = CompileScript("inttype E { A = 1 / 0; };\nvoid Start() {}");
  EXPECT_TRUE(result.ok) << result.messages;
}

TEST(ScriptCodegen, StatementsWhoseResultMayBeIgnored) {
  // Plain calls, find_and_delete, delete and await may stand as statements although they can yield
  // a value. A bare x:find(1) may not, as the UnusedFind row shows.
  const char *source =
      "int G() { return 1; }\ntuple[int, str] T() { return 1, \"\"; }\n"
      "void F(int[] l, int[str] m) { G(); T(); l:find_and_delete(1); m:delete(\"a\"); int[] ids = [1]; await ids; }";
  CompileResult result = CompileScript(source);
  EXPECT_TRUE(result.ok) << result.messages;
}

TEST(ScriptCodegen, TooManyLocalsAndFields) {
  std::string block = "void F() {";
  // Declares v0 to v10000, one variable more than the maximum of 10000.
  for (int i = 0; i < 10001; i++) block += " int v" + std::to_string(i) + ";";
  CompileResult result = CompileScript(block + " }");
  EXPECT_NE(result.messages.find("There are too many variables in this scope (the maximum is 10000).\n"),
            std::string::npos);
  std::string fields = "struct S {";
  // Declares f0 to f1000, one field more than the maximum of 1000.
  for (int i = 0; i < 1001; i++) fields += " int f" + std::to_string(i) + ";";
  // Creating, reading and storing are tried separately, so that the limit is shown to hold for
  // each. The store uses f0, which is itself within the first 1000: the size of the struct counts,
  // not the position of the field.
  for (const char *use : {"void F() { S s = new S; }", "void F(S s) { int a = s.f1000; }", "void F(S s) { s.f0 = 1; }"}) {
    result = CompileScript(fields + " };\n" + use);
    EXPECT_NE(result.messages.find("The struct exceeds the maximum number of fields (1000).\n"), std::string::npos)
        << use;
  }
}

// Folding follows the machine's wrapping arithmetic and never relies on what C++ leaves undefined.
TEST(ScriptCodegen, ConstantFoldingWraps) {
  struct Fold {
    const char *expression;
    int64_t value;
  };
  // The smallest integer is written as 0 - 9223372036854775807 - 1 because its magnitude does not
  // fit in a signed 64-bit literal. Dividing it by -1 gives 2^63, which wraps back to the smallest
  // integer. 4611686018427387904 is 2^62, so four times that is 2^64 and wraps to 0. The right
  // shift fills with zeros: -8 is 2^64 - 8 unsigned, and half of that is 2^63 - 4, or INT64_MAX -
  // 3. Division rounds toward zero, so -7 / 2 is -3. In the last row 0xFF & 0xF0 gives 0xF0 first,
  // and the result is 0x123B5.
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
    // CompileScript would not do here, because it ends the compile before the emitted code can be
    // read.
    ScriptCompileBegin(&context, nullptr, nullptr, 0, false);
    testing::internal::CaptureStderr();
    bool ok = ScriptCompileInput(&context, source.data(), source.size());
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << messages;
    // F is the last function: its constant instruction carries the folded value.
    const FunctionBuilder *builder = context.functionBuilder;
    bool found = false;
    // Starts at the code of the input module, so a constant in the code before it cannot match. It
    // tries each byte offset instead of decoding, and i + 9 keeps the opcode and its eight value
    // bytes inside the buffer.
    for (uint32_t i = ScriptInputModule()->codeStart; ok && i + 9 <= builder->length; i++) {
      int64_t value;
      // The value follows a one-byte opcode and may be unaligned, so it is copied out instead of
      // read through a pointer.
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
  // Compared only when the entry points are found; the rows that expect a message leave it
  // unchecked.
  int initialiseCount;
};

// FunctionVariable shows that a global of a matching function type serves as Start, while a struct
// of that name does not. InitialiseReturns has a valid Start and still fails, because the
// signature of Initialise is checked too.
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
  // Starts at a value no row expects, so a lookup that left it unset would be noticed.
  int count = -1;
  // The lookup is skipped when the compile fails. Its messages fall under the same capture as
  // those of the compiler.
  bool found = compiled && ScriptFindEntryPoints(initialise, &count, &start);
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(compiled);
  EXPECT_EQ(messages, c.messages);
  // Success must be silent and failure must be reported.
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

namespace {

// The length of the instruction at code[i], or 0 for an opcode the machine does not have.
uint32_t InstructionLength(const uint8_t *code, uint32_t i) {
  uint8_t op = code[i];
  uint16_t n;
  uint32_t bytes;
  switch (op) {
    // A four-byte count follows the opcode, then that many bytes: a count of 3 makes the
    // instruction 8 bytes long.
    case 3: memcpy(&bytes, code + i + 1, 4); return 5 + bytes;
    case 4: case 84: case 165: return 9;
    case 66: case 32: case 103: case 190: case 40: case 41: case 133: return 5;
    // The same scheme with a two-byte count, hence 3 + n.
    case 61: case 65: memcpy(&n, code + i + 1, 2); return 3 + n;
    case 100: case 46: case 208: return 3;
    case 199: return 5;
    case 20: case 21: case 22: case 23: case 24: case 34: case 35: case 36: case 37: case 38: case 39:
    case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 67: case 71: case 81: case 86:
    case 202: case 205: case 212:
      return 1;
    default:
      // The ranges overlap opcodes handled above, such as 103 and 165; those cases are matched
      // first and keep their longer lengths.
      return (op >= 101 && op <= 112) || (op >= 120 && op <= 132) || (op >= 134 && op <= 174) ? 1 : 0;
  }
}

// Decodes the whole code buffer: every opcode is known and every jump lands on an instruction.
TEST(ScriptCodegen, CodeBufferDecodes) {
  const char *source =
      "struct S { int a; str b; S next; };\ninttype E { A = 3; };\nfunctype int P(int a, int b);\n"
      "int Add(int a, int b) { return a + b; }\nvoid Nothing() {}\n"
      "err[int] Parse(str s) { reterr StringParseInteger(s); return 1; }\n"
      "void Start() {\n"
      "  S s = [a = 1, b = \"x\"]; s.next = new S; s.next.a = s.a + 1;\n"
      "  int[] l = [1, 2, 3]; int[str] m = [\"k\" = 1]; m[\"j\"] = l[0];\n"
      "  for int x in l { if x == 2 { continue; } if x > 5 { break; } l:add(x); }\n"
      "  for str c in \"abc\" { Log(c); }\n"
      "  for int i = 0; i < 3; i += 1 { while true { break; } }\n"
      "  P p = Add; int r = p:curry(1)(2); E e = A; str t = \"%r% %e% %l% %1.5% %true%\";\n"
      "  if int v in Parse(\"12\") { r = v; } else { r = 0; }\n"
      "  anytype a = r; r = a:cast(int); float f = r:float() * 2.0; r = f:truncate();\n"
      "  bool b = r > 1 && (r < 10 || !true); r = 1 if b else 2; assert b;\n"
      "  int[] ids = [Nothing:async()]; await ids;\n"
      "}\n";
  ExecutionContext context;
  ScriptCompileBegin(&context, nullptr, nullptr, 0, false);
  testing::internal::CaptureStderr();
  bool ok = ScriptCompileInput(&context, source, strlen(source));
  std::string messages = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << messages;
  const FunctionBuilder *b = context.functionBuilder;
  // Marks the offsets where an instruction begins. The extra slot keeps b->length a valid index,
  // and it stays false.
  std::vector<bool> starts(b->length + 1, false);
  // Collected now and checked after the walk, because a forward jump points at code not yet
  // decoded.
  std::vector<uint32_t> targets;
  for (uint32_t i = 0; i < b->length;) {
    bool stub = false;
    for (ScriptModule *m : {ScriptInputModule(), ScriptInputModule()->root->firstChild->importedModule}) {
      if (i == m->codeStart) stub = true;
    }
    if (stub) {
      // The four bytes at the start of a module's code are not decoded as an instruction. They
      // stay unmarked, so a jump to them would fail the check.
      i += 4;
      continue;
    }
    starts[i] = true;
    uint32_t length = InstructionLength(b->data, i);
    // Must stop the test: with a length of 0 the walk would not advance.
    ASSERT_NE(length, 0u) << "opcode " << (int)b->data[i] << " at " << i;
    uint8_t op = b->data[i];
    if (op == 103 || op == 190 || op == 40 || op == 41) {
      int32_t offset;
      memcpy(&offset, b->data + i + 1, 4);
      // The offset counts from its own position, one byte past the opcode. A jump at 100 with
      // offset 4 goes to 105, the instruction right after it; a negative offset goes backwards.
      targets.push_back(i + 1 + offset);
    }
    i += length;
    // The last instruction must not run past the end of the buffer.
    ASSERT_LE(i, b->length);
  }
  // A jump to the very end of the code is allowed although no instruction starts there.
  for (uint32_t target : targets) EXPECT_TRUE(target == b->length || starts[target]) << target;
  // Every line entry names an instruction.
  for (uint32_t k = 0; k < b->lineCount; k++) EXPECT_TRUE(starts[b->lines[k].position]) << b->lines[k].position;
  ScriptCompileEnd(&context);
}

}  // namespace

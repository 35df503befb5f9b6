// The machine as scripts see it: what programs log, and the run-time errors with their traces.
#include <gtest/gtest.h>

#include <string>

#include "script/heap.h"
#include "script/host.h"
#include "tests/script/run_support.h"

namespace {

struct LogCase {
  const char *name;
  const char *source;
  const char *logged;  // the lines, joined by '|'
};

std::string Expected(const char *lines) {
  std::string result, line;
  for (const char *c = lines;; c++) {
    if (*c == '|' || !*c) {
      result += Logged(line);
      line.clear();
      if (!*c) break;
    } else {
      line += *c;
    }
  }
  return result;
}

const LogCase kLogCases[] = {
    {"Interpolation", "void Start() { int i = -3; float f = 0.5; bool b = false; int[] l = [1, 2]; int[] e = [];\n"
                      "str n; Log(\"%i% %f% %b% %l% %e% [%n%]\"); }",
     "-3 0.500000 false [ 1, 2 ] [] []"},
    {"IntegerArithmetic", "void Start() { int a = 9223372036854775807; int b = a + 1; int c = -7 / 2;\n"
                          "int s = 64; int z = 0 - 8; Log(\"%b% %c% %1 << s% %z >> 1%\"); }",
     "-9223372036854775808 -3 1 9223372036854775804"},
    {"MostNegativeDividedByMinusOne", "void Start() { int m = -9223372036854775807 - 1; int d = 0 - 1; int q = m / d;\n"
                                      "Log(\"%q%\"); }",
     "-9223372036854775808"},
    {"FloatDivisionAndNaN", "void Start() { float z = 0.0; float n = z / z; bool lt = n < 1.0; bool ne = n != n;\n"
                            "Log(\"%7.0 / z% %lt% %ne%\"); }",
     "inf false true"},
    {"Truncate", "void Start() { float big = 100000000000000000000.0; float z = 0.0; float n = z / z;\n"
                 "Log(\"%big:truncate()% %n:truncate()% %-2.7:truncate()%\"); }",
     "9223372036854775807 0 -2"},
    {"NullString", "void Start() { str n; str a = \"a\"; str empty = \"\"; bool e = a == n; bool same = n == empty;\n"
                   "Log(\"%e% %n:len()% %same%\"); }",
     "false 0 true"},
    {"Concatenation", "void Start() { str s = \"\"; for int i = 0; i < 3; i += 1 { s = s + \"ab\" + \"%i%\"; }\n"
                      "str t = s + s; Log(t); Log(\"%t:len()%\"); }",
     "ab0ab1ab2ab0ab1ab2|18"},
    {"StringOperations", "void Start() { str s = \"hello\"; str h = s[1]; str m = s:slice(1, 4);\n"
                         "Log(\"%h% %m% %s:byte(0)% %s:byte(9)% %72:str()%\"); for str c in \"ab\" { Log(c); } }",
     "e ell 104 -1 H|a|b"},
    {"ListOperations", "void Start() { int[] l = [1, 2, 3]; l:add(4); l:insert(0, 0); l:delete(2); l:insert_many(1, 2);\n"
                       "l:delete_many(0, 1); l:resize(7); Log(\"%l% %l:first()% %l:last()% %l:find(4)%\");\n"
                       "bool d = l:find_and_delete(3); l:delete_last(); Log(\"%l% %d% %l:find(99)%\");\n"
                       "l:delete_all(); Log(\"%l%\"); }",
     "[ 0, 0, 1, 3, 4, 0, 0 ] 0 0 4|[ 0, 0, 1, 4, 0 ] true -1|[]"},
    {"StringLists", "void Start() { str[] l = [\"a\", \"b\" + \"c\"]; bool d = l:find_and_delete(\"bc\");\n"
                    "str a = \"a\"; Log(\"%l:find(a)% %d% %l:len()%\"); }",
     "0 true 1"},
    {"Maps", "void Start() { int[str] m = [\"b\" = 2, \"a\" = 1]; m[\"c\"] = 3; m[\"a\"] = 10; str[int] n;\n"
             "n = new str[int]; n[5] = \"five\"; n[-1] = \"minus\"; bool d = m:delete(\"b\"); bool h = m:has(\"b\");\n"
             "int a = m[\"a\"]; int z = m[\"zz\"]; str five = n[5]; str none = n[7];\n"
             "Log(\"%a% %z% %five% [%none%] %d% %h% %m:len()% %n:len()%\");\n"
             "if int g in m:get(\"c\") { Log(\"got %g%\"); } err[int] miss = m:get(\"q\");\n"
             "Log(\"[%miss:error()%] %miss:success()% %miss:default(7)%\"); }",
     "10 0 five [] true false 2 2|got 3|[] false 7"},
    {"Structs", "struct P { int a; str b; P next; };\n"
                "void Start() { P p = [a = 1, b = \"x\"]; p.next = new P; p.next.a = p.a + 1; P q;\n"
                "Log(\"%p.a% %p.b% %p.next.a% %p.next.b:len()% %q == null%\"); }",
     "1 x 2 0 true"},
    {"ErrorValues", "err[int] Parse(str s) { reterr StringParseInteger(s); return 5; }\n"
                    "void Start() { err[int] a = Parse(\"12\"); err[int] b = Parse(\"x\"); err[int] n;\n"
                    "Log(\"%a:success()% %b:success()% %n:success()% [%a:error()%] %n:error()% %b:default(3)%\");\n"
                    "Log(\"%a:assert()%\"); }",
     "true false false [] UNKNOWN 3|5"},
    {"Anytype", "void Start() { anytype a = 5; int i = a:cast(int); anytype s = \"t\"; str t = s:cast(str);\n"
                "Log(\"%i% %t%\"); }",
     "5 t"},
    {"FunctionValues", "functype int P(int a, int b); int Sub(int a, int b) { return a - b; }\n"
                       "functype bool Q(); bool Yes() { Log(\"yes\"); return true; }\n"
                       "void Start() { P p = Sub; int r = p:curry(10)(3); Q y = Yes; y:assert()(); y:discard()();\n"
                       "Log(\"%r%\"); }",
     "yes|yes|7"},
    {"Loops", "void Start() { int n = 0; for int i = 0; i < 10; i += 1 { if i == 2 { continue; } if i == 5 { break; }\n"
              "n += i; } while n < 100 { n *= 2; } Log(\"%n%\"); }",
     "128"},
    {"Recursion", "int Fib(int n) { if n < 2 { return n; } return Fib(n - 1) + Fib(n - 2); }\n"
                  "void Start() { Log(\"%Fib(20)%\"); }",
     "6765"},
    {"Tasks", "int[] order; void A() { order:add(1); } void B() { order:add(2); }\n"
              "void Start() { order = new int[]; int a = A:async(); int b = B:async(); int[] w = [a, b];\n"
              "int first = await w; int[] wa = [a]; int second = await wa; int again = await wa;\n"
              "Log(\"%first% %second% %again% %order%\"); }",
     "2 1 1 [ 2, 1 ]"},
    {"InitialiseRunsBeforeStart", "void Initialise() { Log(\"init\"); } void Start() { Log(\"start\"); }",
     "init|start"},
    {"RandomIntFixedRange", "void Start() { Log(\"%RandomInt(5, 5)% %RandomInt(-2, -2)%\"); }", "5 -2"},
    {"UUIDsDiffer", "void Start() { str a = UUIDGenerate(); str b = UUIDGenerate(); assert a != b; Log(\"%a:len()%\"); }",
     "36"},
    {"BaseLibrary", "void Start() { str h = \"hello\"; str l = \"ll\"; Log(\"%StringContains(h, l)%\"); }",
     "true"},
    {"UUIDForm", "void Start() { str hex = \"0123456789abcdef\"; str variants = \"89ab\"; str dash = \"-\"; str none = \"\";\n"
                 "for int k = 0; k < 50; k += 1 { str u = UUIDGenerate(); assert u:len() == 36 && u[14] == \"4\";\n"
                 "assert u[8] == dash && u[13] == dash && u[18] == dash && u[23] == dash && StringContains(variants, u[19]);\n"
                 "str digits = StringReplaceAll(u, dash, none); assert digits:len() == 32;\n"
                 "for str c in digits { assert StringContains(hex, c); } } Log(\"ok\"); }",
     "ok"},
    {"StringParsing", "void Start() { str a = \"12_3\"; str b = \"1-2\"; str c = \"0.5\"; str d = \"-\"; str e = \"1.2.3\";\n"
                      "str w = \"9223372036854775808\"; str f = \"-_1_.2_5\";\n"
                      "Log(\"%StringParseInteger(a):assert()% [%StringParseInteger(b):error()%] %StringParseInteger(w):assert()%\");\n"
                      "Log(\"%StringParseFloat(c):assert()% %StringParseFloat(d):assert()% [%StringParseFloat(e):error()%] "
                      "%StringParseFloat(f):assert()%\"); }",
     "123 [INVALID_FORMAT] -9223372036854775808|0.500000 -0.000000 [INVALID_FORMAT] -1.250000"},
    {"StringSplitting", "void Start() { str s = \"a,,b\"; str c = \",\"; str e = \"\"; str eq = \"=\"; str x = \"k=v=w\";\n"
                        "str[] kept = StringSplitByCharacter(s, c, true); str[] dropped = StringSplitByCharacter(s, c, false);\n"
                        "str[] one = StringSplitByCharacter(e, c, true); str[] none = StringSplitByCharacter(e, c, false);\n"
                        "str f1, str f2 = StringSplitFirst(x, eq); str l1, str l2 = StringSplitLast(x, eq);\n"
                        "str m1, str m2 = StringSplitFirst(s, eq);\n"
                        "Log(\"%kept:len()% %dropped:len()% %one:len()% %none:len()% [%StringJoin(kept, eq, true)%] "
                        "[%StringJoin(dropped, eq, false)%] %f1% %f2% %l1% %l2% [%m1%] [%m2%]\"); }",
     "3 2 1 0 [a==b=] [a=b] k v=w k=v w [a,,b] []"},
    {"StringSearching", "void Start() { str h = \"abcabc\"; str bc = \"bc\"; str X = \"X\"; str a5 = \"aaaaa\"; str aa = \"aa\";\n"
                        "str w = \" \\t a b \\r\\n\"; str r, int n = StringReplaceAllWithCount(a5, aa, X);\n"
                        "Log(\"%StringFindFirst(h, bc)% %StringFindLast(h, bc)% %StringFind(h, bc, 3, true)% "
                        "[%StringReplaceFirst(h, bc, X)%] [%StringReplaceLast(h, bc, X)%] [%r%] %n% [%StringTrim(w)%]\"); }",
     "1 4 1 [aXabc] [abcaX] [XXa] 2 [a b]"},
    {"IntegerBits", "void Start() { Log(\"%IntegerModulo(-7, 3)% %IntegerModulo(-6, 3)% "
                    "%IntegerCountLeastSignificantZeroBits(0)% %IntegerCountLeastSignificantOneBits(-1)% "
                    "%IntegerCountMostSignificantZeroBits(1)% %IntegerCountMostSignificantOneBits(-8)% "
                    "%IntegerCountOneBits(-2)%\"); }",
     "2 0 64 64 63 61 63"},
    {"UTF8", "void Start() { str s = \"a\\xc3\\xa9\\xe2\\x82\\xac\\xf0\\x9f\\x8e\\xb5\"; str cut = \"a\\xe2\\x82\";\n"
             "str euro = \"\\xe2\\x82\\xac\"; str replacement = StringUTF8Encode(0x200000);\n"
             "Log(\"%StringUTF8Count(s)% %StringUTF8Count(cut)% %StringUTF8Advance(s, 1)% %StringUTF8Retreat(s, 10)% "
             "%StringUTF8Retreat(s, 5)% %StringUTF8Decode(s, 6)% %StringUTF8Decode(s, 2)% "
             "%StringUTF8Encode(0x20AC) == euro% %StringUTF8Decode(replacement, 0)%\"); }",
     "4 -1 3 6 -1 127925 65533 true 65533"},
    // Each integer operator between locals, globals and constants, its result stored, passed and branched on.
    {"IntegerOperatorsOnVariables",
     "int g;\nvoid Start() { g = 12; int a = 7; int b = -3; int s = 70; int r = a + b; int[] l = [a - b, g * b, a / b,\n"
     "a << 2, s >> 1, g | a, g & a, g ~| a, b >> 60]; Log(\"%r% %l%\"); bool c = a > b; bool d = g < 3; int n = 0;\n"
     "if a >= g { n = n + 1; } if g <= 12 { n = n + 2; } if a == 7 { n = n + 4; } if b != b { n = n + 8; }\n"
     "if g > a { n = n + 16; } if b < a { n = n + 32; } g = g - a; Log(\"%c% %d% %n% %g% %a * 3 + g%\"); }",
     "4 [ 10, -36, -2, 28, 35, 15, 4, 11, 15 ]|true false 54 5 26"},
    {"LocalHidesBaseLibrary", "void Start() { str StringTrim = \"x\"; Log(StringTrim); }", "x"},
};

class ScriptLogs : public testing::TestWithParam<LogCase> {};

TEST_P(ScriptLogs, LogsExpectedLines) {
  RunResult run = RunScript(GetParam().source);
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.output, Expected(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptLogs, testing::ValuesIn(kLogCases),
                         [](const testing::TestParamInfo<LogCase> &info) { return std::string(info.param.name); });

// Every program again with a collection at every allocation: an object the collector failed to see
// would be freed while in use (and caught by the address sanitizer in the asan build).
class ScriptLogsUnderCollectorStress : public testing::TestWithParam<LogCase> {
 protected:
  void SetUp() override { scriptHeapStress = true; }
  void TearDown() override { scriptHeapStress = false; }
};

TEST_P(ScriptLogsUnderCollectorStress, LogsExpectedLines) {
  RunResult run = RunScript(GetParam().source);
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.output, Expected(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptLogsUnderCollectorStress, testing::ValuesIn(kLogCases),
                         [](const testing::TestParamInfo<LogCase> &info) { return std::string(info.param.name); });

struct ErrorCase {
  const char *name;
  const char *source;
  const char *output;  // everything written after the heading
  int line;            // of the heading; 0 for a position without a line ('??')
};

const ErrorCase kErrorCases[] = {
    {"DivisionByZero", "int F(int a) {\n  return 7 / a;\n}\nvoid Start() {\n  int r = F(0);\n}\n",
     "Attempted division by zero.\n>>   return 7 / a;\nBack trace:\n\t__input__:2 in F\n\t__input__:5 in Start\n", 2},
    {"DivisionOfTwoLocals", "void Start() {\n  int a = 7; int b = 0;\n  int r = a / b;\n}\n",
     "Attempted division by zero.\n>>   int r = a / b;\nBack trace:\n\t__input__:3 in Start\n", 3},
    {"StringIndex", "void Start() {\n  str s = \"ab\"; str c = s[2];\n}\n",
     "Index 2 out of bounds in string 'ab' of length 2.\n>>   str s = \"ab\"; str c = s[2];\nBack trace:\n"
     "\t__input__:2 in Start\n", 2},
    {"DeleteFromEmptyList", "void Start() {\n  int[] l = []; l:delete(0);\n}\n",
     "The new length of the list (0 - 1 = -1) is out of the supported range (0..1000000000).\n"
     ">>   int[] l = []; l:delete(0);\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"DeleteLastFromEmptyList", "void Start() {\n  int[] l = []; l:delete_last();\n}\n",
     "The list is empty.\n>>   int[] l = []; l:delete_last();\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"ListIndex", "void Start() {\n  int[] l = [1]; int x = l[1];\n}\n",
     "The index 1 is not valid for the list, which has length 1.\n>>   int[] l = [1]; int x = l[1];\nBack trace:\n"
     "\t__input__:2 in Start\n", 2},
    {"NullList", "void Start() {\n  int[] l; l:add(1);\n}\n",
     "The list is null.\n>>   int[] l; l:add(1);\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"Insert", "void Start() {\n  int[] l = [1]; l:insert(5, 3);\n}\n",
     "Cannot insert at index 3. The list has length 1.\n>>   int[] l = [1]; l:insert(5, 3);\nBack trace:\n"
     "\t__input__:2 in Start\n", 2},
    {"Resize", "void Start() {\n  int[] l = [1]; l:resize(-1);\n}\n",
     "The new length of the list is out of the supported range (0..1000000000).\n"
     ">>   int[] l = [1]; l:resize(-1);\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"NullStruct", "struct P { int a; };\nvoid Start() {\n  P p; int a = p.a;\n}\n",
     "The struct is null.\n>>   P p; int a = p.a;\nBack trace:\n\t__input__:3 in Start\n", 3},
    {"NullMap", "void Start() {\n  int[int] m; m[1] = 2;\n}\n",
     "The map is null.\n>>   int[int] m; m[1] = 2;\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"AssertFalse", "void Start() {\n  assert 1 == 2;\n}\n",
     "Assertion failed.\n>>   assert 1 == 2;\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"AssertFailure", "void Start() {\n  err[int] e = new err[int](\"BAD\"); int v = e:assert();\n}\n",
     "Assertion failed.\nThe error code is: 'BAD'.\n>>   err[int] e = new err[int](\"BAD\"); int v = e:assert();\n"
     "Back trace:\n\t__input__:2 in Start\n", 2},
    {"AssertNullError", "void Start() {\n  err[int] e; int v = e:assert();\n}\n",
     "Assertion failed. Unknown error.\n>>   err[int] e; int v = e:assert();\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"InvalidCast", "void Start() {\n  anytype a = 5; str s = a:cast(str);\n}\n",
     "Invalid cast.\n>>   anytype a = 5; str s = a:cast(str);\nBack trace:\n\t__input__:2 in Start\n", 2},
    {"NullFunction", "functype void F();\nvoid Start() {\n  F f; f();\n}\n",
     "Function pointer was null.\n>>   F f; f();\nBack trace:\n\t__input__:3 in Start\n", 3},
    {"AssertingFunctionPointer", "functype bool F();\nbool No() { return false; }\nvoid Start() {\n"
                                 "  F f = No; f:assert()();\n}\n",
     "Return value was false on an asserting function pointer.\n>>   F f = No; f:assert()();\nBack trace:\n"
     "\t__input__:4 in Start\n", 4},
    {"ByteToString", "void Start() {\n  int x = 256; str s = x:str();\n}\n",
     "The byte 256 is not in the range (0..255).\nBack trace:\n", 0},
    {"Slice", "void Start() {\n  str s = \"abc\"; str t = s:slice(2, 1);\n}\n",
     "The slice range (2..1) is invalid for the string of length 3.\nBack trace:\n", 0},
    {"RandomIntRange", "void F() {\n  int r = RandomInt(3, 2);\n}\nvoid Start() {\n  F();\n}\n",
     "RandomInt() called with maximum limit (2) less than the minimum limit (3).\nBack trace:\n"
     "\t__input__:2 in F\n\t__input__:5 in Start\n", 0},
    {"Deadlock", "int ga; int gb;\nvoid A() { int[] w = [gb]; await w; }\nvoid B() { int[] w = [ga]; await w; }\n"
                 "void Start() {\n  ga = A:async(); gb = B:async(); int[] w = [ga]; await w;\n}\n",
     "No tasks can run if this task (ID 1) starts waiting.\n>> void A() { int[] w = [gb]; await w; }\nBack trace:\n"
     "\t__input__:2 in A\nAll tasks:\n\t2 blocks 1\n\t\t__input__:3 in B\n\t1 blocks 0, 2\n\t\t__input__:2 in A\n"
     "\t0 blocks \n\t\t__input__:5 in Start\n", 2},
    {"DeadlockWhenATaskEnds", "void A() {}\nvoid Start() {\n  int a = A:async(); int[] none = []; await none;\n}\n",
     "No tasks can run if this task (ID 1) starts waiting.\nBack trace:\nAll tasks:\n\t0 blocks \n"
     "\t\t__input__:3 in Start\n", 0},
};

class ScriptRuntimeErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptRuntimeErrors, ReportsMessageAndTrace) {
  const ErrorCase &c = GetParam();
  RunResult run = RunScript(c.source);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output, RuntimeHeading(c.line, c.line ? "__input__" : "??") + c.output);
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptRuntimeErrors, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

TEST(ScriptRuntime, RecursionDepthIsBounded) {
  RunResult run = RunScript("void R() { R(); }\nvoid Start() { R(); }\n");
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.output.find("Back trace overflow.\n"), std::string::npos);
  // The return stack holds 300 entries; the trace names each frame.
  size_t frames = 0;
  for (size_t at = run.output.find("\t__input__:"); at != std::string::npos; at = run.output.find("\t__input__:", at + 1)) {
    frames++;
  }
  EXPECT_EQ(frames, 301u);  // the failing call, then one line per entry
}

TEST(ScriptRuntime, RecursionInsideAnExpressionOverflowsTheStack) {
  RunResult run = RunScript("int R(int n) { return 1 + R(n + 1); }\nvoid Start() { int x = R(0); }\n");
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.output.find("Stack overflow.\n"), std::string::npos);
}

TEST(ScriptRuntime, UnfinishedTaskFailsTheRun) {
  RunResult run = RunScript("void T() {}\nvoid Start() { int t = T:async(); }\n");
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output, "\033[0;33mGeneral error:\033[0m\nScript ended with unfinished tasks.\n");
}

TEST(ScriptRuntime, EndlessLoopStopsAtTheInstructionBudget) {
  ScriptRunLimits limits = {100000, kScriptDefaultLimits.heapBytes};
  RunResult run = RunScript("void Start() {\n  while true {}\n}\n", {}, {}, false, limits);
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.output.find("The script ran for too long.\n"), std::string::npos);
  EXPECT_NE(run.output.find("Runtime error on line 2 of"), std::string::npos) << run.output;
}

// Jumps taken and calls spend the budget, wherever the instructions around them are: this program
// needs exactly 58.
TEST(ScriptRuntime, TheInstructionBudgetStopsAtTheSameJump) {
  const char *source = "int g;\nint F(int n) { if n < 2 { return n; } return F(n - 1) + F(n - 2); }\n"
                       "void Start() { int i = 0; while i < 10 { i = i + 1; g = g + i * 2; if g > 1000 || i == 99 { break; } }\n"
                       "int f = F(6); }\n";
  ScriptRunLimits enough = {58, kScriptDefaultLimits.heapBytes}, tooFew = {57, kScriptDefaultLimits.heapBytes};
  RunResult run = RunScript(source, {}, {}, false, enough);
  EXPECT_FALSE(run.failed) << run.output;
  run = RunScript(source, {}, {}, false, tooFew);
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.output.find("The script ran for too long.\n"), std::string::npos) << run.output;
}

TEST(ScriptRuntime, RunawayAllocationStopsAtTheHeapBudget) {
  ScriptRunLimits limits = {kScriptDefaultLimits.instructions, 1 << 20};
  RunResult run = RunScript("void Start() { str s = \"x\"; while true { s = s + s; Log(\"%s:byte(0)%\"); } }\n", {}, {},
                            false, limits);
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.output.find("The script ran out of memory.\n"), std::string::npos);
  // Growing lists and tasks never awaited are counted as well.
  for (const char *source : {"void Start() { int[] l = []; while true { l:add(1); } }\n",
                             "void T() {}\nvoid Start() { while true { int t = T:async(); } }\n"}) {
    run = RunScript(source, {}, {}, false, limits);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.output.find("The script ran out of memory.\n"), std::string::npos) << source;
  }
}

// A chain of 200000 appends is a rope as deep as it is long, and a linked chain of structs as deep:
// flattening and marking them must not recurse.
TEST(ScriptRuntime, DeepRopesAndChainsNeedNoRecursion) {
  RunResult run = RunScript(
      "struct N { N next; };\n"
      "void Start() { str s = \"\"; N head; for int i = 0; i < 200000; i += 1 { s = s + \"x\"; N n = new N;\n"
      "n.next = head; head = n; } Log(\"%s:len()% %s:byte(199999)%\"); }\n");
  EXPECT_FALSE(run.failed) << run.output.substr(0, 500);
  EXPECT_EQ(run.output, Logged("200000 120"));
}

TEST(ScriptRuntime, ShortLivedStringsKeepTheHeapSmall) {
  // 100000 strings, nearly all garbage at once: a run that doubled the heap at every collection would
  // go over this budget.
  ScriptRunLimits limits = {kScriptDefaultLimits.instructions, 256 << 10};
  RunResult run = RunScript("void Start() { for int i = 0; i < 100000; i += 1 { str s = \"%i%\"; } Log(\"ok\"); }\n",
                            {}, {}, false, limits);
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.output, Logged("ok"));
}

}  // namespace

// Host functions: argument readers, result setters, handles, and host functions that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "script/host.h"
#include "tests/script/run_support.h"

namespace {

// Shared by the host functions below and the tests. RunWithHost resets both before each run, so a
// test reads them after its run and sees that run alone.
int closedHandles;
std::vector<std::string> seen;

// The pointer is never dereferenced: it carries the integer given to Open, so the cast back gives
// the number to record.
void CloseHandle(ExecutionContext *, void *pointer) {
  closedHandles++;
  seen.push_back("closed " + std::to_string((int)(intptr_t)pointer));
}

bool Describe(ExecutionContext *context) {
  const char *bytes;
  size_t length;
  int64_t i;
  double f;
  bool b;
  // 'S' fills two outputs, pointer and length; the other letters fill one each.
  if (!ScriptParametersRead(context, "SIFb", &bytes, &length, &i, &f, &b)) return false;
  seen.push_back(std::string(bytes, length) + " " + std::to_string(i) + " " + std::to_string(f) + " " +
                 (b ? "true" : "false"));
  ScriptReturnString(context, "ok", 2);
  return true;
}

// The format walks the fields of P in order: 'i' reads a, '-' skips the string b, 'u' reads c, and
// 'n' adds the null flag.
bool ReadStruct(ExecutionContext *context) {
  int32_t a;
  uint32_t c;
  uint8_t isNull;
  if (!ScriptParametersRead(context, "(i-un)", &a, &c, &isNull)) return false;
  seen.push_back(std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(isNull));
  return true;
}

// Leaves the second declared argument unread and sets no result, yet returns true.
bool ReadTooFew(ExecutionContext *context) {
  int64_t a;
  return ScriptParameterInt64(context, &a);
}

bool ReadTooMany(ExecutionContext *context) {
  int64_t a, b, c;
  ScriptParameterInt64(context, &a);
  ScriptParameterInt64(context, &b);
  // The third read must fail, as two arguments are declared; an entry in seen would reveal that it
  // succeeded.
  if (ScriptParameterInt64(context, &c)) seen.push_back("read past the arguments");
  ScriptReturnInt(context, a + b);
  return true;
}

bool WrongResult(ExecutionContext *context) {
  int64_t a;
  if (!ScriptParameterInt64(context, &a)) return false;
  ScriptReturnString(context, "x", 1);  // declared to give an int
  return true;
}

bool Stop(ExecutionContext *) { return false; }

// Calls ScriptExecute while the outer script is still running. The nonzero status of the refused
// run reaches the script as true.
bool Nested(ExecutionContext *context) {
  ScriptReturnInt(context, ScriptExecute("void Start() {}", nullptr, nullptr, 0, 0));
  return true;
}

bool ClosedCount(ExecutionContext *context) {
  ScriptReturnInt(context, closedHandles);
  return true;
}

bool Open(ExecutionContext *context) {
  int64_t n;
  if (!ScriptParameterInt64(context, &n)) return false;
  ScriptReturnHandle(context, (void *)(intptr_t)n, CloseHandle);
  return true;
}

// An error result takes the code alone; a good one takes the value and then the success mark.
bool Parse(ExecutionContext *context) {
  const char *bytes;
  size_t length;
  if (!ScriptParameterString(context, &bytes, &length)) return false;
  // The length is tested first so that an empty string never has its first byte read.
  if (length && bytes[0] == '!') {
    ScriptReturnError(context, "BAD_TEXT");
  } else {
    ScriptReturnInt(context, (int64_t)length);
    ScriptReturnSuccess(context);
  }
  return true;
}

bool FieldOutOfRange(ExecutionContext *context) {
  uint32_t slot;
  int32_t value;
  if (!ScriptParameterHeapReference(context, &slot)) return false;
  // P has three fields, so index 5 is past the end. The outcome is held in ok so that the slot is
  // unpinned on failure too.
  bool ok = ScriptStructReadInt32(context, slot, 5, &value);
  ScriptHeapUnpin(context, slot);
  return ok;
}

// Each declaration ends in a newline, the last included, because CallerLine counts them to find
// the line of the body.
const char *kDeclarations =
    "str Describe(str s, int i, float f, bool b) #extcall;\n"
    "struct P { int a; str b; int c; };\nvoid ReadStruct(P p) #extcall;\n"
    "int ReadTooFew(int a, int b) #extcall;\nint ReadTooMany(int a, int b) #extcall;\n"
    "int WrongResult(int a) #extcall;\nvoid Stop() #extcall;\n"
    "handletype H;\nH Open(int n) #extcall;\nerr[int] Parse(str s) #extcall;\n"
    "void FieldOutOfRange(P p) #extcall;\nint ClosedCount() #extcall;\nbool Nested() #extcall;\n";

// Functions and names are paired by position, so both lists must keep the same order, and each
// #extcall declaration needs an entry.
RunResult RunWithHost(const std::string &body) {
  seen.clear();
  closedHandles = 0;
  return RunScript(std::string(kDeclarations) + body,
                   {Describe, ReadStruct, ReadTooFew, ReadTooMany, WrongResult, Stop, Open, Parse, FieldOutOfRange,
                    ClosedCount, Nested},
                   {"Describe", "ReadStruct", "ReadTooFew", "ReadTooMany", "WrongResult", "Stop", "Open", "Parse",
                    "FieldOutOfRange", "ClosedCount", "Nested"});
}

// The trace line of the caller: the body stands on the line after the declarations.
std::string CallerLine() {
  int line = 1 + (int)std::count(kDeclarations, kDeclarations + strlen(kDeclarations), '\n');
  return "\t__input__:" + std::to_string(line) + " in Start\n";
}

// Reported once the call has failed.
const std::string kMalformed = RuntimeHeading(0, "??") + "The script was malformed.\nBack trace:\n" + CallerLine();

TEST(ScriptHost, ArgumentsArriveFirstToLast) {
  // The string is built by concatenation, so the host must receive the joined bytes "ab".
  RunResult run = RunWithHost("void Start() { str s = \"a\" + \"b\"; str r = Describe(s, -5, 2.5, true); Log(r); }");
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.output, Logged("ok"));
  EXPECT_EQ(seen, std::vector<std::string>{"ab -5 2.500000 true"});
}

TEST(ScriptHost, StructArguments) {
  // q is never assigned: a null struct reads as zeros with the null flag set, giving "0 0 1".
  RunResult run = RunWithHost("void Start() { P p = [a = -2, b = \"x\", c = 7]; ReadStruct(p); P q; ReadStruct(q); }");
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(seen, (std::vector<std::string>{"-2 7 0", "0 0 1"}));
}

TEST(ScriptHost, ErrorResults) {
  RunResult run = RunWithHost("void Start() { err[int] a = Parse(\"abc\"); err[int] b = Parse(\"!\");\n"
                      "Log(\"%a:assert()% %b:success()%\"); str code = b:error(); Log(code); }");
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.output, Logged("3 false") + Logged("BAD_TEXT"));
}

TEST(ScriptHost, HandlesCloseWhenUnreachableOrAtTheEnd) {
  // The string made in each pass adds garbage beside the handles, and ClosedCount samples the
  // counter before the run ends.
  RunResult run = RunWithHost("void Start() { H kept = Open(1); for int i = 0; i < 100; i += 1 { H h = Open(100 + i);\n"
                      "str garbage = \"%i%\"; } H none = Open(0); assert none == null; int closed = ClosedCount();\n"
                      "Log(\"%closed > 0%\"); }");
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.output, Logged("true"));  // collections closed unreachable handles during the run
  // The 100 handles of the loop plus the kept one. Open(0) gives null, which has nothing to close.
  EXPECT_EQ(closedHandles, 101);
  // The kept handle outlived every collection and closed at the end of the run.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "closed 1"), seen.end());
}

TEST(ScriptHost, HostFunctionThatStopsPrintsNothing) {
  RunResult run = RunWithHost("void Start() { Stop(); Log(\"after\"); }");
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output, "");
}

// These host functions return true themselves, so the failure has to come from the checks on
// argument reads and on the result type.
TEST(ScriptHost, MisbehavingHostFunctionsMakeTheRunMalformed) {
  for (const char *body : {"void Start() { int r = ReadTooFew(1, 2); }", "void Start() { int r = ReadTooMany(1, 2); }",
                           "void Start() { int r = WrongResult(1); }"}) {
    SCOPED_TRACE(body);
    RunResult run = RunWithHost(body);
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.output, kMalformed);
    EXPECT_TRUE(seen.empty());  // no read past the declared arguments succeeded
  }
}

// A struct that exists fails on the index; a null one is reported as null instead.
TEST(ScriptHost, StructFieldReadersCheckTheIndex) {
  RunResult run = RunWithHost("void Start() { P p = new P; FieldOutOfRange(p); }");
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output, kMalformed);
  run = RunWithHost("void Start() { P p; FieldOutOfRange(p); }");
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output, RuntimeHeading(0, "??") + "Structure is null.Back trace:\n" + CallerLine());
}

// Only the inner run is refused. Its message comes first, then the outer script goes on and logs
// the result.
TEST(ScriptHost, NoRunStartsInsideARun) {
  RunResult run = RunWithHost("void Start() { bool failed = Nested(); Log(\"%failed%\"); }");
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(run.output, "\033[0;33mGeneral error:\033[0m\nA script cannot be run while another one runs.\n" +
                            Logged("true"));
}

TEST(ScriptHost, BuiltInLogComesBeforeAHostFunctionOfTheSameName) {
  // Stop is registered as Log: were it called, the run would fail with no output.
  RunResult run = RunScript("void Start() { Log(\"built-in\"); }", {Stop}, {"Log"});
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(run.output, Logged("built-in"));
}

TEST(ScriptHost, EntryPointErrors) {
  RunResult run = RunScript("void Begin() {}");
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output, "\033[0;33mGeneral error:\033[0m\nThe script does not have a start function 'Start'.\n");
  // The missing function is reported although Start never calls it.
  run = RunScript("void Start() {}\nint NotCalled() #extcall;");
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.output.find("No such external function 'NotCalled'.\n"), std::string::npos);
}

// Both limits are inclusive. With 300 draws over three values, missing one is practically
// impossible, and a value outside 0..2 would fail as a list index. The wide call spans all 64-bit
// integers, where a count of max - min + 1 would wrap to 0; it only has to return.
TEST(ScriptHost, RandomIntCoversItsRange) {
  RunResult run = RunScript("void Start() { int[] seen = [0, 0, 0]; for int i = 0; i < 300; i += 1 {\n"
                            "int r = RandomInt(0, 2); seen[r] = seen[r] + 1; } bool all = seen[0] > 0 && seen[1] > 0\n"
                            "&& seen[2] > 0; int wide = RandomInt(-9223372036854775807 - 1, 9223372036854775807);\n"
                            "Log(\"%all%\"); }");
  EXPECT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.output, Logged("true"));
}

}  // namespace

// What a run may spend: names looked up in constant time however many a scope holds, host calls
// counted against the instruction budget, and a run stopped by the heap budget reported where the
// script allocated.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/run_support.h"

namespace {

uint64_t hostCalls;

bool Count(ExecutionContext *) {
  hostCalls++;
  return true;
}

}  // namespace

// 300,000 names in one scope, the last one a second F7: a check of each new name against all before
// it would take some 10^10 comparisons.
TEST(ScriptBudgets, TheDuplicateCheckOfManyNamesTakesTimeProportionalToTheirCount) {
  std::string source;
  for (int i = 0; i < 300000; i++) source += "void F" + std::to_string(i) + "() {}\n";
  RunResult run = RunScript(source + "void F7() {}\nvoid Start() {}\n");
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.output.find("The identifier 'F7' was already used in this scope.\n"), std::string::npos)
      << run.output.substr(0, 300);
}

// A module of many functions that call each other by name runs as it should.
TEST(ScriptBudgets, NamesInALargeScopeAreFound) {
  std::string source = "void F0() { Log(\"ran\"); }\n";
  for (int i = 1; i < 2000; i++) source += "void F" + std::to_string(i) + "() { F" + std::to_string(i / 2) + "(); }\n";
  RunResult run = RunScript(source + "void Start() { F1999(); }\n");
  EXPECT_FALSE(run.failed) << run.output.substr(0, 300);
  EXPECT_EQ(run.output, Logged("ran"));
}

TEST(ScriptBudgets, HostCallsCountAgainstTheInstructionBudget) {
  ScriptRunLimits limits = {32000, kScriptDefaultLimits.heapBytes};
  hostCalls = 0;
  RunResult run = RunScript("void Count() #extcall;\nvoid Start() {\n  while true { Count(); }\n}\n", {Count},
                            {"Count"}, false, limits);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), RuntimeHeading(3)) << run.output;
  EXPECT_NE(run.output.find("The script ran for too long.\n"), std::string::npos);
  EXPECT_LE(hostCalls, limits.instructions / kScriptHostCallInstructions + 1);
  EXPECT_GE(hostCalls, limits.instructions / (kScriptHostCallInstructions + 2));
}

TEST(ScriptBudgets, AnAllocationOverTheHeapBudgetIsReportedOnItsLine) {
  ScriptRunLimits limits = {kScriptDefaultLimits.instructions, 1 << 20};
  RunResult run = RunScript("void Start() {\n  str s = \"x\";\n  while true {\n    s = s + s + s;\n  }\n}\n", {}, {},
                            false, limits);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), RuntimeHeading(4)) << run.output;
  EXPECT_NE(run.output.find("The script ran out of memory.\n>>     s = s + s + s;\n"), std::string::npos) << run.output;
}

// The interpreter against Debian's lua5.4 on the same loop, call and string programs. Each program runs
// long enough that start-up (our base library's compile, Lua's process start) is small beside it; the
// Empty programs measure that start-up. The Lua runs are skipped when lua5.4 is not installed.
//
// Ratios to Lua (our time / Lua's), bench/ratios.py over 9 runs pinned to one core of the loaded
// development machine, min / median / max: loop 1.30 / 1.72 / 1.88, calls 1.11 / 1.23 / 1.38, strings
// 0.30 / 0.35 / 0.48, start-up 0.25 / 0.34 / 0.40.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "script/host.h"

extern char **environ;

namespace {

struct Program {
  const char *script;
  const char *lua;
};

const Program kEmpty = {"void Start() {}", ""};
const Program kLoop = {
    "void Start() { int s = 0; int i = 0; while i < 3000000 { s = s + i; i = i + 1; } assert s > 0; }",
    "local s, i = 0, 0 while i < 3000000 do s = s + i i = i + 1 end assert(s > 0)"};
const Program kCall = {
    "int Fib(int n) { if n < 2 { return n; } return Fib(n - 1) + Fib(n - 2); }\n"
    "void Start() { assert Fib(27) == 196418; }",
    "local function Fib(n) if n < 2 then return n end return Fib(n - 1) + Fib(n - 2) end assert(Fib(27) == 196418)"};
const Program kString = {
    "void Start() { str s = \"\"; int i = 0; while i < 20000 { s = s + \"ab\"; i = i + 1; } int n = 0; i = 0;\n"
    "while i < 40000 { if s[i] == \"a\" { n = n + 1; } i = i + 1; } assert n == 20000; }",
    "local s, i = '', 0 while i < 20000 do s = s .. 'ab' i = i + 1 end local n = 0 i = 0 "
    "while i < 40000 do if string.sub(s, i + 1, i + 1) == 'a' then n = n + 1 end i = i + 1 end assert(n == 20000)"};

void RunScriptProgram(benchmark::State &state, const Program *program) {
  for (auto _ : state) {
    if (ScriptExecute(program->script, nullptr, nullptr, 0, 0)) state.SkipWithError("the script failed");
  }
}

bool LuaPresent() { return access("/usr/bin/lua5.4", X_OK) == 0; }

void RunLuaProgram(benchmark::State &state, const Program *program) {
  if (!LuaPresent()) {
    state.SkipWithError("lua5.4 is not installed");
    return;
  }
  for (auto _ : state) {
    char *argv[] = {(char *)"lua5.4", (char *)"-e", (char *)program->lua, nullptr};
    pid_t child;
    if (posix_spawn(&child, "/usr/bin/lua5.4", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("lua5.4 did not start");
      return;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the Lua program failed");
  }
}

BENCHMARK_CAPTURE(RunScriptProgram, Empty, &kEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLuaProgram, Empty, &kEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunScriptProgram, Loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLuaProgram, Loop, &kLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunScriptProgram, Call, &kCall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLuaProgram, Call, &kCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunScriptProgram, String, &kString)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLuaProgram, String, &kString)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Compile time of scripts: every script run compiles the base library anew, and the compiler must stay
// linear in the length of long blocks, initializers and argument lists.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>

#include "script/context.h"
#include "script/module.h"

namespace {

bool Compile(const std::string &source) {
  ExecutionContext context;
  ScriptCompileBegin(&context, nullptr, nullptr, 0, false);
  bool ok = ScriptCompileInput(&context, source.data(), source.size());
  ScriptCompileEnd(&context);
  return ok;
}

void BM_CompileBaseLibrary(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(Compile("void Start() {}"));
}
BENCHMARK(BM_CompileBaseLibrary);

void BM_CompileLongBlock(benchmark::State &state) {
  std::string source = "void Start() { int x = 0;";
  for (int64_t i = 0; i < state.range(0); i++) source += " x = x + 1;";
  source += " }";
  for (auto _ : state) {
    if (!Compile(source)) state.SkipWithError("compile failed");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompileLongBlock)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_CompileLongInitializer(benchmark::State &state) {
  std::string source = "void Start() { int[] l = [0";
  for (int64_t i = 0; i < state.range(0); i++) source += ", 1";
  source += "]; }";
  for (auto _ : state) {
    if (!Compile(source)) state.SkipWithError("compile failed");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompileLongInitializer)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace

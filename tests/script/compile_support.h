// Compiles a source text as the module "__input__" and captures what the compiler reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/context.h"
#include "script/module.h"

struct CompileResult {
  bool ok;
  std::string messages;
};

// hostNames: external functions the host offers (no functions behind them: nothing runs here).
inline CompileResult CompileScript(const std::string &source, bool numbersAreFloats = false,
                                   const std::vector<const char *> &hostNames = {}) {
  ExecutionContext context;
  ScriptCompileBegin(&context, hostNames.data(), nullptr, hostNames.size(), numbersAreFloats);
  testing::internal::CaptureStderr();
  bool ok = ScriptCompileInput(&context, source.data(), source.size());
  std::string messages = testing::internal::GetCapturedStderr();
  ScriptCompileEnd(&context);
  return {ok, messages};
}

// The heading of a compile error at a line of "__input__".
inline std::string ErrorHeading(int line) {
  return "\033[0;33mError on line " + std::to_string(line) + " of '__input__':\033[0m\n";
}

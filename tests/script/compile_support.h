// Compiles a source text as the module "__input__" and captures what the compiler reports.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "script/context.h"
#include "script/module.h"

struct CompileResult {
  bool ok;
  std::string messages;
};

inline CompileResult CompileScript(const std::string &source, bool numbersAreFloats = false) {
  ExecutionContext context;
  ScriptCompileBegin(&context, nullptr, nullptr, 0, numbersAreFloats);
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

// Runs a script through ScriptExecute and captures what it writes to standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/host.h"

struct RunResult {
  bool failed;
  std::string output;
};

inline RunResult RunScript(const std::string &source, const std::vector<ScriptHostFunction> &functions = {},
                           const std::vector<const char *> &names = {}, bool numbersAreFloats = false,
                           const ScriptRunLimits &limits = kScriptDefaultLimits) {
  testing::internal::CaptureStderr();
  bool failed = ScriptExecuteLimited(source.c_str(), functions.data(), names.data(), names.size(), numbersAreFloats,
                                     &limits);
  return {failed, testing::internal::GetCapturedStderr()};
}

// The text Log writes for one line.
inline std::string Logged(const std::string &line) { return line + "\033[0;m\n"; }

inline std::string RuntimeHeading(int line, const char *module = "__input__") {
  return "\033[0;33mRuntime error on line " + std::to_string(line) + " of '" + module + "':\033[0m\n";
}

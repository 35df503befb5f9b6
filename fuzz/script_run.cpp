// Compiles and runs arbitrary bytes as a script with small budgets, and evaluates them as a formula.
// Diagnostics and logged lines are expected for almost every input; run with -close_fd_mask=2.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "script/formula.h"
#include "script/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  if (text.find('\0') != std::string::npos) return 0;
  const ScriptRunLimits limits = {200000, 8 << 20};
  ScriptExecuteLimited(text.c_str(), nullptr, nullptr, 0, size && (data[0] & 1), &limits);
  ExpressionEvaluate(text.c_str(), 0);
  return 0;
}

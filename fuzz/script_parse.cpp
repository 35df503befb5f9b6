// Compiles arbitrary bytes as a script module: tokenizer, parser, scopes, types and code building.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "script/context.h"
#include "script/module.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Diagnostics are expected for almost every input; keep them out of the fuzzer's output.
  if (!freopen("/dev/null", "w", stderr)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ExecutionContext context;
  ScriptCompileBegin(&context, nullptr, nullptr, 0, size && (data[0] & 1));
  ScriptCompileInput(&context, (const char *)data, size);
  ScriptCompileEnd(&context);
  return 0;
}

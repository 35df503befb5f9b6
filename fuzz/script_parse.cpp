// Compiles arbitrary bytes as a script module: tokenizer, parser, scopes, types and code building.
// Almost every input gets a diagnostic; run with -close_fd_mask=2 to keep them out of the output.
#include <stddef.h>
#include <stdint.h>

#include "script/context.h"
#include "script/module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ExecutionContext context;
  ScriptCompileBegin(&context, nullptr, nullptr, 0, size && (data[0] & 1));
  ScriptCompileInput(&context, (const char *)data, size);
  ScriptCompileEnd(&context);
  return 0;
}

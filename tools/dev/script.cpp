// tamsine-dev script and formula.
#include <stdio.h>
#include <stdlib.h>

#include "script/formula.h"
#include "script/host.h"
#include "tools/dev/dev.h"

namespace {

// A script is text compiled in one piece; far larger than any the program runs.
constexpr uint64_t kScriptFileMaximum = 16u << 20;

}  // namespace

int DevCommandScript(int argc, char **argv) {
  if (argc != 1) return DevFail("usage: script FILE");
  uint64_t length;
  char *text = (char *)DevReadFile(argv[0], kScriptFileMaximum, &length);
  if (!text) return 1;
  bool failed = ScriptExecute(text, nullptr, nullptr, 0, 0);
  free(text);
  if (failed) return DevFail("the script failed");
  return 0;
}

int DevCommandFormula(int argc, char **argv) {
  if (argc != 1) return DevFail("usage: formula TEXT");
  printf("%.17g\n", ExpressionEvaluate(argv[0], 0));
  return 0;
}

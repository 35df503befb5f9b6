// tamsine-dev script and formula.
#include <stdio.h>
#include <stdlib.h>

#include "script/formula.h"
#include "script/host.h"
#include "tools/dev/dev.h"

int DevCommandScript(int argc, char **argv) {
  if (argc != 1) return DevFail("usage: script FILE");
  FILE *file = fopen(argv[0], "rb");
  if (!file) return DevFail("cannot open %s", argv[0]);
  size_t capacity = 4096, length = 0;
  char *text = (char *)malloc(capacity);
  for (size_t n; text && (n = fread(text + length, 1, capacity - length - 1, file)) > 0;) {
    length += n;
    if (capacity - length < 2) {
      capacity *= 2;
      char *grown = (char *)realloc(text, capacity);
      if (!grown) free(text);
      text = grown;
    }
  }
  fclose(file);
  if (!text) return DevFail("out of memory reading %s", argv[0]);
  text[length] = 0;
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

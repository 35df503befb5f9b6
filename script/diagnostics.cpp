// Compile-time reports. Every message ends with its own line feed.
#include "script/diagnostics.h"

#include <stdarg.h>
#include <stdio.h>

#include "runtime/text_escape.h"
#include "script/types.h"

namespace {

const char *const kYellow = "\033[0;33m";
const char *const kReset = "\033[0m";

// The heading and the message; the caller echoes the source line (after the types, for a mismatch).
void ReportAt(const ScriptModule *module, int64_t line, const char *format, va_list arguments) {
  fprintf(stderr, "%sError on line %d of '%s':%s\n", kYellow, (int)line, module ? module->name : "??", kReset);
  TextPrintEscapedV(stderr, format, arguments);
}

}  // namespace

void ScriptPrintSourceLine(const ScriptModule *module, int64_t line) {
  const char *source = module ? module->source : nullptr;
  uint64_t length = module ? module->sourceLength : 0, start = 0;
  bool found = source && line >= 1;
  for (int64_t current = 1; found && current < line; current++) {
    while (start < length && source[start] != '\n') start++;
    if (start == length) found = false;  // fewer lines than asked for: echo nothing
    // Steps over the line feed. After a failed search this passes the end of the text, which does
    // no harm because found is then false and start is not used to read.
    start++;
  }
  uint64_t end = start;
  while (found && end < length && source[end] != '\n') end++;
  fputs(">> ", stderr);
  if (found) TextWriteEscaped(stderr, source + start, end - start, false);
  fputc('\n', stderr);
}

// Reports at the line the tokenizer has reached, so call it before reading on.
void ScriptErrorAtToken(Tokenizer *tokenizer, const char *format, ...) {
  if (scriptCompile.suppressErrors) return;
  va_list arguments;
  va_start(arguments, format);
  ReportAt(tokenizer->module, (int64_t)tokenizer->line, format, arguments);
  va_end(arguments);
  ScriptPrintSourceLine(tokenizer->module, (int64_t)tokenizer->line);
}

// The place comes from the node's own token, not from the tokenizer, so a node of another module
// is reported with that module's name and source text.
void ScriptErrorAtNode(Tokenizer *tokenizer, const ASTNode *node, const char *format, ...) {
  (void)tokenizer;
  if (scriptCompile.suppressErrors) return;
  va_list arguments;
  va_start(arguments, format);
  ReportAt(node->token.module, node->token.line, format, arguments);
  va_end(arguments);
  ScriptPrintSourceLine(node->token.module, node->token.line);
}

// Prints in the order heading, message, types, source line. The message should therefore make
// sense with the types on the line below it.
void ASTPrintTypeMismatch(Tokenizer *tokenizer, const ASTNode *node, const ASTNode *first, const ASTNode *second,
                          const char *format, ...) {
  (void)tokenizer;
  if (scriptCompile.suppressErrors) return;
  va_list arguments;
  va_start(arguments, format);
  ReportAt(node->token.module, node->token.line, format, arguments);
  va_end(arguments);
  if (second) {
    fputc('\'', stderr);
    ASTPrintType(first, stderr);
    fputs("' vs '", stderr);
    ASTPrintType(second, stderr);
    fputs("'\n", stderr);
  } else {
    fputs("Given type '", stderr);
    ASTPrintType(first, stderr);
    fputs("'\n", stderr);
  }
  ScriptPrintSourceLine(node->token.module, node->token.line);
}

// Has no module or line to go by, so no source line is echoed.
void ScriptErrorGeneral(const char *format, ...) {
  fprintf(stderr, "%sGeneral error:%s\n", kYellow, kReset);
  va_list arguments;
  va_start(arguments, format);
  TextPrintEscapedV(stderr, format, arguments);
  va_end(arguments);
}

void ScriptPrintStderr(const char *format, ...) {
  if (scriptCompile.suppressErrors) return;
  va_list arguments;
  va_start(arguments, format);
  TextPrintEscapedV(stderr, format, arguments);
  va_end(arguments);
}

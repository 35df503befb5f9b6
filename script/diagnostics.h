// Compile-time reports on standard error: an error at a line (with the source line echoed), a type
// mismatch, a general error, and continuation lines. While a speculative parse runs nothing is printed.
#pragma once

#include "script/ast.h"

void ScriptErrorAtToken(Tokenizer *tokenizer, const char *format, ...) __attribute__((format(printf, 2, 3)));
void ScriptErrorAtNode(Tokenizer *tokenizer, const ASTNode *node, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// With second null, the one type is given as "Given type '...'".
void ASTPrintTypeMismatch(Tokenizer *tokenizer, const ASTNode *node, const ASTNode *first, const ASTNode *second,
                          const char *format, ...) __attribute__((format(printf, 5, 6)));
void ScriptErrorGeneral(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ScriptPrintStderr(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Writes line (1 for the first) of the module's source after ">> "; nothing after it past the text.
void ScriptPrintSourceLine(const ScriptModule *module, int64_t line);

// Number literals: the checks that decide int or float (with their messages) and the literal's value.
// The value algorithms are the language's own, digit by digit, not the C library's.
#pragma once

#include <stdint.h>

#include "script/ast.h"

// Checks a number literal's text. Returns null and sets *isFloat when valid, else the message.
// floatsByDefault: integer-looking literals are floats (a formula run, outside the base library).
const char *NumberLiteralCheck(const char *text, uint64_t length, bool floatsByDefault, bool *isFloat);

int64_t NumberLiteralIntValue(const char *text, uint64_t length);  // 64-bit wrapping
double NumberLiteralFloatValue(const char *text, uint64_t length);

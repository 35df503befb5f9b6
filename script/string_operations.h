// The string operations of the stack machine: equality, '+' (a rope node instead of a copy), text
// interpolation of str, bool, int, float and int-list values, indexing, and the built-in string
// operations that the external-call table names.
#pragma once

#include <stdint.h>

#include "script/context.h"

struct Machine;

// Whether two string values (strings or ropes) hold the same bytes; false when flattening a rope failed
// (reported).
bool ScriptStringsEqual(ExecutionContext *context, uint64_t a, uint64_t b, bool *equal);
// These take their operands off the evaluation stack and leave the result there; they return OK,
// FAILED (error reported) or MALFORMED.
int ScriptConcatenate(Machine &m);
int ScriptInterpolate(Machine &m, uint8_t op);
int ScriptStringIndex(Machine &m);

// Built-in operations called like external functions: they take their own arguments off the stack and
// return -1 malformed, 0 error reported, 2 scalar result, 3 heap result.
int ScriptOperationStringSlice(ExecutionContext *context, uint64_t *result);
int ScriptOperationStringByte(ExecutionContext *context, uint64_t *result);
int ScriptOperationByteToString(ExecutionContext *context, uint64_t *result);

// The stack machine that runs the code builder's byte code (instruction set in script/codegen.h), with
// the run-time error report and back traces.
#pragma once

#include <stdint.h>

#include "script/context.h"
#include "script/string_operations.h"  // the built-in string operations of the external-call table

struct ScriptTask;

// Runs the function at a code position on the main task until it and every task it started have ended.
// 1 when everything ended normally, 0 after a reported run-time error, -1 when the byte code is
// malformed (nothing or only a plain line reported).
int ScriptExecuteFunction(uint32_t position, ExecutionContext *context);
// The same for a function value (a function object or a wrapper around one).
int ScriptExecuteFunctionValue(uint64_t function, ExecutionContext *context);

// Heading, message, source line and the back trace of the current task. Position 0 (errors inside
// external functions and built-in operations) has no line entry: line 0 of '??', no source line.
void ScriptErrorRuntime(ExecutionContext *context, uint32_t position, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void ScriptPrintBackTrace(ExecutionContext *context, uint32_t position, ScriptTask *task, const char *prefix);

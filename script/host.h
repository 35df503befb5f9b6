// The script language's one entry for the rest of the system, and what host functions use: argument
// readers (first argument first), result setters and object makers. Two external functions are built
// in: Log (writes a string to standard error) and RandomInt (xoshiro256**, shared by every run).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "script/context.h"
#include "script/heap.h"

// What one run may spend: jumps and calls, and bytes held by heap objects (strings, lists, maps,
// structs and the slot array). Going over either stops the run with a run-time error.
struct ScriptRunLimits {
  uint64_t instructions;
  uint64_t heapBytes;
};
extern const ScriptRunLimits kScriptDefaultLimits;

// Compiles the source with the base library, runs every module's Initialise and then Start, and frees
// everything. True when the script failed in any way (compile error, entry point, run-time error,
// malformed code), false when it ran to the end.
bool ScriptExecute(const char *source, const ScriptHostFunction *hostFunctions, const char *const *names, size_t count,
                   int numbersAreFloats);
bool ScriptExecuteLimited(const char *source, const ScriptHostFunction *hostFunctions, const char *const *names,
                          size_t count, int numbersAreFloats, const ScriptRunLimits *limits);

// Argument readers: each takes the next argument of the current host call; false when none is left or
// it is not of the expected kind.
bool ScriptParameterInt64(ExecutionContext *context, int64_t *value);
bool ScriptParameterUInt64(ExecutionContext *context, uint64_t *value);
bool ScriptParameterInt32(ExecutionContext *context, int32_t *value);
bool ScriptParameterUInt32(ExecutionContext *context, uint32_t *value);
bool ScriptParameterFloat(ExecutionContext *context, double *value);
bool ScriptParameterBool(ExecutionContext *context, bool *value);
// No copy: valid until the script runs on. Null reads as empty.
bool ScriptParameterString(ExecutionContext *context, const char **bytes, size_t *length);
// A new zero-terminated copy, freed with ScriptFreeCString.
bool ScriptParameterCString(ExecutionContext *context, char **text);
bool ScriptParameterHandle(ExecutionContext *context, void **pointer);
// Pins the object; the host unpins it with ScriptHeapUnpin.
bool ScriptParameterHeapReference(ExecutionContext *context, uint32_t *slot);
// Format letters: S (const char **, size_t *), F (double *), I (int64_t *), U (uint64_t *), i (int32_t *),
// u (uint32_t *), b (bool *), h (void **), and ( ... ) for a struct whose fields are read by i, u
// (low 32 bits), - (skip) and n (uint8_t *: 1 when the struct is null).
bool ScriptParametersRead(ExecutionContext *context, const char *format, ...);

// Struct field readers: false after the run-time error "Structure is null." or a malformed report.
bool ScriptStructReadString(ExecutionContext *context, uint32_t slot, uint32_t field, const char **bytes,
                            size_t *length);
bool ScriptStructReadInt32(ExecutionContext *context, uint32_t slot, uint32_t field, int32_t *value);
bool ScriptStructReadUInt32(ExecutionContext *context, uint32_t slot, uint32_t field, uint32_t *value);

// Result setters.
void ScriptReturnInt(ExecutionContext *context, int64_t value);
void ScriptReturnFloat(ExecutionContext *context, double value);
void ScriptReturnHeapReference(ExecutionContext *context, uint32_t slot);
void ScriptReturnString(ExecutionContext *context, const char *bytes, size_t length);
void ScriptReturnStruct(ExecutionContext *context, const uint64_t *values, const uint8_t *managed, uint32_t count);
void ScriptReturnHandle(ExecutionContext *context, void *pointer, ScriptHandleClose close);
// The result set so far becomes the success value of the declared error type.
void ScriptReturnSuccess(ExecutionContext *context);
void ScriptReturnError(ExecutionContext *context, const char *code);

// Object makers: each returns a pinned object's slot (0 after a reported failure).
uint32_t ScriptCreateString(ExecutionContext *context, const char *bytes, size_t length);
uint32_t ScriptCreateStruct(ExecutionContext *context, const uint64_t *values, const uint8_t *managed, uint32_t count);
uint32_t ScriptCreateHandle(ExecutionContext *context, void *pointer, ScriptHandleClose close);
void ScriptHeapUnpin(ExecutionContext *context, uint32_t slot);
void ScriptFreeCString(char *text);

// The built-in external functions.
int ScriptBuiltinLog(ExecutionContext *context, uint64_t *result);
int ScriptBuiltinRandomInt(ExecutionContext *context, uint64_t *result);

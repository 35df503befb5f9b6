// The module driver: parse one module, import the base library, run the name, type and code passes,
// allocate the module's globals and bind its external functions. Also the set-up and tear-down of
// the compile state of a run.
#pragma once

#include "script/ast.h"
#include "script/context.h"

bool ScriptLoadModule(ExecutionContext *context, ScriptModule *module, Tokenizer *tokenizer);

// Starts a run's compile state: the external-call table ("Log", "RandomInt", then the host's names)
// and the numbers-are-floats switch.
void ScriptCompileBegin(ExecutionContext *context, const char *const *hostNames, const ScriptHostFunction *hostFunctions,
                        size_t hostCount, bool numbersAreFloats);
// Copies the source and compiles it as the module "__input__" (with the base library). False after a
// reported compile error.
bool ScriptCompileInput(ExecutionContext *context, const char *source, size_t length);
// Frees everything the compile built: module sources, scopes, globals, code, the table and the arena.
void ScriptCompileEnd(ExecutionContext *context);

// The module named "__input__", once compiled.
ScriptModule *ScriptInputModule();

// An entry point: the global that holds the function (or function-valued variable) to run.
struct ScriptEntryPoint {
  ScriptModule *module;
  uint32_t global;
};

// After a successful compile: finds Start among the input module's own declarations and the optional
// Initialise of every module (in list order, the base library first), and checks that each takes
// nothing and returns void. Reports a general error and returns false otherwise. initialise has room
// for one entry per compiled module.
bool ScriptFindEntryPoints(ScriptEntryPoint *initialise, int *initialiseCount, ScriptEntryPoint *start);

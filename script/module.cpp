// Module driver and the compile state of a run.
#include "script/module.h"

#include <stdlib.h>
#include <string.h>

#include "script/checker.h"
#include "script/diagnostics.h"
#include "script/parser.h"
#include "script/scopes.h"
#include "script/tokenizer.h"

ScriptRunTables scriptRun;

bool ScriptLoadModule(ExecutionContext *context, ScriptModule *module, Tokenizer *tokenizer) {
  ASTNode *root = ParseModule(tokenizer, !module->isBaseModule);
  if (!root) return false;
  const ASTNode *deepest = nullptr;
  if (ASTTooDeep(root, kScriptMaxTreeDepth, &deepest)) {
    ScriptErrorAtNode(tokenizer, deepest, "The script is too deeply nested.\n");
    return false;
  }
  module->root = root;
  if (!ASTSetScopes(tokenizer, context, root, nullptr) || !ASTLookupTypeIdentifiers(tokenizer, root) ||
      !ASTSetTypes(tokenizer, root) || !ASTCheckForReturnStatements(tokenizer, root)) {
    ASTFreeScopes(root);
    module->root = nullptr;
    return false;
  }

  if (scriptRun.lastModule) {
    scriptRun.lastModule->next = module;
  } else {
    scriptRun.firstModule = module;
  }
  scriptRun.lastModule = module;
  return true;
}

void ScriptCompileBegin(ExecutionContext *context, const char *const *hostNames, const ScriptHostFunction *hostFunctions,
                        size_t hostCount, bool numbersAreFloats) {
  *context = {};
  scriptCompile = {};
  scriptCompile.numbersAreFloats = numbersAreFloats;
  scriptRun = {};
  scriptRun.externalCallCount = 2 + hostCount;
  scriptRun.externalCalls = (ExternalCall *)calloc(scriptRun.externalCallCount, sizeof(ExternalCall));
  if (!scriptRun.externalCalls) ScriptOutOfMemory();
  scriptRun.externalCalls[0].name = "Log";
  scriptRun.externalCalls[1].name = "RandomInt";
  for (size_t i = 0; i < hostCount; i++) {
    scriptRun.externalCalls[2 + i].name = hostNames[i];
    scriptRun.externalCalls[2 + i].host = hostFunctions ? hostFunctions[i] : nullptr;
  }
}

bool ScriptCompileInput(ExecutionContext *context, const char *source, size_t length) {
  ScriptModule *module = (ScriptModule *)ArenaAllocate(&scriptCompile.arena, sizeof(ScriptModule));
  char *copy = (char *)ScriptAllocate(length + 1);
  memcpy(copy, source, length);
  copy[length] = 0;
  module->name = "__input__";
  module->source = copy;
  module->sourceLength = length;
  module->ownsSource = 1;
  Tokenizer tokenizer = TokenizerMake(module);
  bool ok = ScriptLoadModule(context, module, &tokenizer);
  if (!ok) free(copy);  // a failed module is not listed, so nothing else frees its source
  return ok;
}

ScriptModule *ScriptInputModule() {
  for (ScriptModule *module = scriptRun.firstModule; module; module = module->next) {
    if (!module->isBaseModule) return module;
  }
  return nullptr;
}

void ScriptCompileEnd(ExecutionContext *context) {
  for (ScriptModule *module = scriptRun.firstModule; module; module = module->next) {
    if (module->root) ASTFreeScopes(module->root);
    if (module->ownsSource) free((void *)module->source);
  }
  free(context->globals);
  free(context->globalsManaged);
  free(scriptRun.externalCalls);
  ArenaFree(&scriptCompile.arena);
  scriptRun = {};
  *context = {};
}

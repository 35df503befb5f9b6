// Module driver and the compile state of a run.
#include "script/module.h"

#include <stdlib.h>
#include <string.h>

#include "script/checker.h"
#include "script/codegen.h"
#include "script/heap.h"
#include "script/diagnostics.h"
#include "script/parser.h"
#include "script/scopes.h"
#include "script/tokenizer.h"
#include "script/types.h"

// Carries a script from source text to code and entry points, and owns the state of that work.
// ScriptCompileBegin fills the context and the external-call table, ScriptCompileInput hands its
// source to ScriptLoadModule, and that parses, checks, reserves globals, writes code and links the
// module into the list held here. ScriptFindEntryPoints then walks the list, reading scopes and
// name tokens, so it has to run before ScriptCompileEnd frees them. A module that fails is not
// linked.
ScriptRunTables scriptRun;

namespace {

const uint8_t kEntryStub[4] = {0, OP_AWAIT, OP_CALL, 0};

// Makes room for the module's globals (functions and global variables, in source order), cleared.
void AllocateGlobals(ExecutionContext *context, ScriptModule *module) {
  // The base turns a module's slot numbers into global ones: with 5 globals in place and 3 new
  // slots, the base is 5, slots 0 to 2 become globals 5 to 7, and the count becomes 8. The root's
  // scope must exist by now.
  module->globalBase = context->globalCount;
  uint32_t count = context->globalCount + module->root->scope->slotCount;
  context->globals = (uint64_t *)ScriptReallocate(context->globals, count * sizeof(uint64_t));
  context->globalsManaged = (uint8_t *)ScriptReallocate(context->globalsManaged, count);
  for (uint32_t i = context->globalCount; i < count; i++) {
    context->globals[i] = 0;
    context->globalsManaged[i] = 0;
  }
  context->globalCount = count;
}

int FindExternalCall(const Token &name) {
  for (size_t i = 0; i < scriptRun.externalCallCount; i++) {
    const char *entry = scriptRun.externalCalls[i].name;
    // Token text is a slice of the source with no terminator, so the lengths are compared first.
    // The first match wins: a host function named "Log" or "RandomInt" is never reached behind the
    // built-in entries.
    if (strlen(entry) == name.length && memcmp(entry, name.text, name.length) == 0) return (int)i;
  }
  return -1;
}

// What an external function's declared result looks like to the machine, which checks the host's result
// against it.
uint8_t ExternalResultShape(const ASTNode *functionType) {
  const ASTNode *result = ASTFunctionResult(functionType);
  if (!result || result->kind == T_VOID) return EXTERNAL_RESULT_NONE;
  if (result->kind == T_TUPLE) return EXTERNAL_RESULT_UNSUPPORTED;
  if (result->kind == T_ERR) {
    const ASTNode *value = result->firstChild;
    // An err is classed by the value inside it: err[void] and an err around a non-heap value both
    // count as scalar errors.
    return value && value->kind != T_VOID && ASTIsHeapType(value) ? EXTERNAL_RESULT_ERROR_HEAP
                                                                   : EXTERNAL_RESULT_ERROR_SCALAR;
  }
  return ASTIsHeapType(result) ? EXTERNAL_RESULT_HEAP : EXTERNAL_RESULT_SCALAR;
}

// Gives every function its function object and code, every global variable its cleared value.
bool BuildDeclarations(Tokenizer *tokenizer, ExecutionContext *context, ScriptModule *module) {
  FunctionBuilder *builder = context->functionBuilder;
  builder->module = module;
  builder->globalBase = module->globalBase;
  for (ASTNode *node = module->root->firstChild; node; node = node->nextSibling) {
    if (node->kind == N_VARIABLE) {
      uint32_t global = module->globalBase + (uint32_t)node->slotIndex;
      context->globals[global] = 0;
      context->globalsManaged[global] = ASTIsHeapType(node->type);
    } else if (node->kind == N_FUNCTION) {
      uint32_t object = ScriptHeapAllocate(context, HEAP_FUNCTION);
      if (!object) return false;
      // The offset is taken before anything is appended, so it marks the first byte of this
      // function's code, whether body or external call.
      context->heap[object].word = builder->length;
      uint32_t global = module->globalBase + (uint32_t)node->slotIndex;
      context->globals[global] = object;
      context->globalsManaged[global] = 1;
      if (node->external) {
        int index = FindExternalCall(node->token);
        if (index < 0) {
          ScriptErrorAtNode(tokenizer, node, "No such external function '%.*s'.\n", (int)node->token.length,
                            node->token.text);
          return false;
        }
        builder->function = node;
        uint8_t call = OP_EXTERNAL_CALL;
        uint16_t operand = (uint16_t)index;
        uint8_t shape[2] = {(uint8_t)ASTFunctionArgumentCount(node->type), ExternalResultShape(node->type)};
        // An external function's code is five bytes: the opcode, a two-byte table index, the
        // argument count and the result shape. RandomInt declared with two arguments and a
        // non-heap result gives index 1, count 2 and EXTERNAL_RESULT_SCALAR. The count fits its
        // byte, since the parser stops at 20 arguments.
        ByteBufferAppend(builder, &call, 1);
        ByteBufferAppend(builder, &operand, 2);
        ByteBufferAppend(builder, shape, 2);
        builder->function = nullptr;
      } else if (!FunctionBuilderRecurse(tokenizer, node, builder, false)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool ScriptLoadModule(ExecutionContext *context, ScriptModule *module, Tokenizer *tokenizer) {
  ASTNode *root = ParseModule(tokenizer, !module->isBaseModule);
  if (!root) return false;
  const ASTNode *deepest = nullptr;
  // The parser's depth counter does not bound the height of the tree: 1 + 1 + 1 is read in a loop,
  // yet each '+' puts the earlier sum one level further down. The height is therefore checked
  // before the passes below.
  if (ASTTooDeep(root, kScriptMaxTreeDepth, &deepest)) {
    ScriptErrorAtNode(tokenizer, deepest, "The script is too deeply nested.\n");
    return false;
  }
  module->root = root;
  module->codeStart = context->functionBuilder->length;
  ByteBufferAppend(context->functionBuilder, kEntryStub, sizeof kEntryStub);
  // The passes run in this order and stop at the first failure. The module is not in the list yet,
  // so ScriptCompileEnd would not find its scopes; both failure paths free them on the spot.
  if (!ASTSetScopes(tokenizer, context, root, nullptr) || !ASTLookupTypeIdentifiers(tokenizer, root) ||
      !ASTSetTypes(tokenizer, root) || !ASTCheckForReturnStatements(tokenizer, root)) {
    ASTFreeScopes(root);
    module->root = nullptr;
    return false;
  }
  AllocateGlobals(context, module);
  if (!BuildDeclarations(tokenizer, context, module)) {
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
  context->functionBuilder = (FunctionBuilder *)calloc(1, sizeof(FunctionBuilder));
  if (!context->functionBuilder) ScriptOutOfMemory();
  ScriptHeapInitialise(context);
  scriptCompile = {};
  scriptCompile.numbersAreFloats = numbersAreFloats;
  scriptRun = {};
  // Host functions follow the two built-in names, so host i has index 2 + i. The names are kept as
  // pointers and must outlive the run.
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
  // OwnDeclaration still compares token text after compilation, so a successful module keeps this
  // copy until ScriptCompileEnd.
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
  // The module records live in the arena, so the list is walked before ArenaFree.
  for (ScriptModule *module = scriptRun.firstModule; module; module = module->next) {
    if (module->root) ASTFreeScopes(module->root);
    if (module->ownsSource) free((void *)module->source);
  }
  FunctionBuilderFree(context->functionBuilder);
  free(context->functionBuilder);
  ScriptHeapFree(context);
  free(context->globals);
  free(context->globalsManaged);
  free(scriptRun.externalCalls);
  ArenaFree(&scriptCompile.arena);
  scriptRun = {};
  *context = {};
}

namespace {

// A declaration of the module's own scope (not one imported inline) with the given name.
ASTNode *OwnDeclaration(ScriptModule *module, const char *name) {
  Scope *scope = module->root->scope;
  size_t length = strlen(name);
  for (uint32_t i = 0; i < scope->count; i++) {
    ASTNode *entry = scope->entries[i];
    if (entry->kind != T_INLINE && entry->token.length == length && memcmp(entry->token.text, name, length) == 0) {
      return entry;
    }
  }
  return nullptr;
}

bool IsVoidProcedure(const ASTNode *type) {
  return type && type->kind == N_FUNCTION_TYPE && !ASTFunctionArguments(type) && ASTFunctionResult(type)->kind == T_VOID;
}

}  // namespace

bool ScriptFindEntryPoints(ScriptEntryPoint *initialise, int *initialiseCount, ScriptEntryPoint *start) {
  ScriptModule *input = ScriptInputModule();
  ASTNode *declaration = input ? OwnDeclaration(input, "Start") : nullptr;
  // A struct or other type named Start counts as no start function; a global variable passes
  // because it may hold one.
  if (!declaration || (declaration->kind != N_FUNCTION && declaration->kind != N_VARIABLE)) {
    ScriptErrorGeneral("The script does not have a start function '%.*s'.\n", 5, "Start");
    return false;
  }
  if (!IsVoidProcedure(declaration->type)) {
    ScriptErrorGeneral("The start function '%.*s' should take no arguments and return 'void'.\n", 5, "Start");
    return false;
  }
  *start = {input, input->globalBase + (uint32_t)declaration->slotIndex};
  *initialiseCount = 0;
  for (ScriptModule *module = scriptRun.firstModule; module; module = module->next) {
    ASTNode *entry = OwnDeclaration(module, "Initialise");
    // A module without Initialise is skipped, but one with the wrong type fails the whole search.
    // The outputs may be partly filled by then, so they mean something only when the result is
    // true.
    if (!entry || (entry->kind != N_FUNCTION && entry->kind != N_VARIABLE)) continue;
    if (!IsVoidProcedure(entry->type)) {
      ScriptErrorGeneral("The 'Initialise' function in the module '%s' should take no arguments and return 'void'.\n",
                         module->name);
      return false;
    }
    initialise[(*initialiseCount)++] = {module, module->globalBase + (uint32_t)entry->slotIndex};
  }
  return true;
}

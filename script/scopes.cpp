// Scope pass and type-name pass.
#include "script/scopes.h"

#include <stdlib.h>
#include <string.h>

#include "script/base_library.h"
#include "script/diagnostics.h"
#include "script/module.h"
#include "script/tokenizer.h"

namespace {

constexpr int kBaseModuleNameLength = 15;
const char *const kBaseModuleName = "__base_module__";

// Sets only two fields. ScopeFind and ScopeAddEntry take a zero count, capacity and index capacity
// to mean an empty scope, so the arena must hand out zeroed memory.
Scope *ScopeMake(bool isModule, Scope *parent) {
  Scope *scope = (Scope *)ArenaAllocate(&scriptCompile.arena, sizeof(Scope));
  scope->isModuleScope = isModule;
  scope->parent = parent;
  return scope;
}

// Struct fields stay out of scopes, which needs the node's parent to be set beforehand. Arguments
// are not listed because ASTSetScopes enters them itself when it reaches the function body.
bool IsEnteredDeclaration(const ASTNode *node) {
  switch (node->kind) {
    case N_FUNCTION: case T_FUNCTYPE: case T_STRUCT: case T_INTTYPE: case T_HANDLETYPE:
    case N_INTTYPE_CONSTANT: case N_HIDDEN_VARIABLE: case T_IMPORT:
      return true;
    case N_VARIABLE:
      return !(node->parent && node->parent->kind == T_STRUCT);
    default:
      return false;
  }
}

bool OwnsScope(const ASTNode *node) {
  return node->kind == N_MODULE_ROOT || node->kind == N_FUNCTION_BODY || node->kind == N_BLOCK;
}

// 32-bit FNV-1a over the bytes of the name, with the multiplication wrapping. The cast keeps bytes
// above 127 from being sign-extended where char is signed.
uint32_t NameHash(const Token &name) {
  uint32_t hash = 2166136261u;
  for (uint64_t i = 0; i < name.length; i++) hash = (hash ^ (uint8_t)name.text[i]) * 16777619u;
  return hash;
}

// The entry of that name in the scope itself, hidden variables never; through the index, so that a
// scope of many names is searched in constant time.
ASTNode *ScopeFind(const Scope *scope, const Token &name) {
  if (!scope->indexCapacity) return nullptr;
  // The index capacity is a power of two (16, doubled as needed), so the mask does the work of a
  // modulo.
  uint32_t mask = scope->indexCapacity - 1;
  for (uint32_t at = NameHash(name) & mask;; at = (at + 1) & mask) {
    uint32_t slot = scope->index[at];
    // Index slots hold an entry's position plus one, and zero marks a free slot. At least half the
    // slots stay free, so the probe is sure to end here for an unknown name.
    if (!slot) return nullptr;
    if (TokenTextEqual(scope->entries[slot - 1]->token, name)) return scope->entries[slot - 1];
  }
}

// Linear probing without a check for duplicates: ScopeAddEntry has already refused a name that is
// in this scope. The caller must make sure a free slot exists.
void ScopeIndexPut(Scope *scope, uint32_t position) {
  uint32_t mask = scope->indexCapacity - 1;
  uint32_t at = NameHash(scope->entries[position]->token) & mask;
  while (scope->index[at]) at = (at + 1) & mask;
  scope->index[at] = position + 1;
}

// Indexes the newest entry, rebuilding the index twice as large once it would be half full.
void ScopeIndexAdd(Scope *scope) {
  if (scope->entries[scope->count - 1]->kind == N_HIDDEN_VARIABLE) return;
  // The count includes hidden variables although they are not indexed, so one doubling may not be
  // enough. With capacity 16 the eighth entry still fits, and the ninth (18 > 16) causes a rebuild
  // at 32.
  if (scope->count * 2 > scope->indexCapacity) {
    free(scope->index);
    scope->indexCapacity = scope->indexCapacity ? scope->indexCapacity * 2 : 16;
    while (scope->count * 2 > scope->indexCapacity) scope->indexCapacity *= 2;
    scope->index = (uint32_t *)ScriptReallocate(nullptr, scope->indexCapacity * sizeof(uint32_t));
    memset(scope->index, 0, scope->indexCapacity * sizeof(uint32_t));
    // Positions depend on the mask, so every name is placed again from the entries. This covers
    // the newest entry as well, hence the return right after the loop.
    for (uint32_t i = 0; i < scope->count; i++) {
      if (scope->entries[i]->kind != N_HIDDEN_VARIABLE) ScopeIndexPut(scope, i);
    }
    return;
  }
  ScopeIndexPut(scope, scope->count - 1);
}

// Searches from the innermost scope outwards, so the nearest declaration wins. *where is written
// only on success, and an inline import comes back as its T_INLINE entry, not yet resolved.
ASTNode *FindInScopes(Scope *scope, const Token &name, Scope **where) {
  for (; scope; scope = scope->parent) {
    if (ASTNode *found = ScopeFind(scope, name)) {
      if (where) *where = scope;
      return found;
    }
  }
  return nullptr;
}

bool ImportModule(Tokenizer *parser, ExecutionContext *context, ASTNode *node) {
  ASTNode *path = node->firstChild;
  if (path->token.length != kBaseModuleNameLength || memcmp(path->token.text, kBaseModuleName, kBaseModuleNameLength)) {
    ScriptErrorAtNode(parser, path, "The script at path '%.*s' could not be loaded.\n", (int)path->token.length,
                      path->token.text);
    return false;
  }
  ScriptModule *importer = node->token.module;
  // The importer itself is checked first, then the chain of modules that led to it, so the base
  // library cannot import itself directly or through others.
  for (ScriptModule *m = importer; m; m = m->importer) {
    if (strcmp(m->name, kBaseModuleName) == 0) {
      ScriptErrorGeneral("There is a cyclic import dependency.\n");
      ScriptPrintStderr("- '%s' is imported by '%s'\n", kBaseModuleName, importer->name);
      for (ScriptModule *link = importer; link->importer; link = link->importer) {
        ScriptPrintStderr("- '%s' is imported by '%s'\n", link->name, link->importer->name);
      }
      return false;
    }
  }
  ScriptModule *base = (ScriptModule *)ArenaAllocate(&scriptCompile.arena, sizeof(ScriptModule));
  base->name = kBaseModuleName;
  base->source = kScriptBaseLibrary;
  base->sourceLength = kScriptBaseLibraryLength;
  base->isBaseModule = 1;
  base->importer = importer;
  Tokenizer tokenizer = TokenizerMake(base);
  if (!ScriptLoadModule(context, base, &tokenizer)) return false;
  node->importedModule = base;

  // Loading must have given the module a root whose scope is filled, because the names to import
  // are read from it.
  Scope *baseScope = base->root->scope;
  int32_t slot = 0;
  for (uint32_t i = 0; i < baseScope->count; i++) {
    ASTNode *declaration = baseScope->entries[i];
    // Names the module itself imported inline are not passed on. This is also why
    // ResolvedDeclaration needs to follow only one link.
    if (declaration->kind == T_INLINE) continue;
    ASTNode *entry = ASTNodeMake(T_INLINE, declaration->token);
    entry->declaration = declaration;
    entry->type = declaration->type;
    entry->importedModule = base;
    // Repeats the numbering ScopeAddEntry gave inside the base module: a function, a struct and a
    // variable get 0, -1 and 1. ScopeAddEntry leaves the value alone, since T_INLINE is not a slot
    // declaration.
    entry->slotIndex = ScopeIsSlotDeclaration(declaration) ? slot++ : -1;
    entry->scope = node->scope;
    if (!ScopeAddEntry(parser, node->scope, entry)) return false;
  }
  return true;
}

ASTNode *ResolvedDeclaration(ASTNode *declaration) {
  return declaration && declaration->kind == T_INLINE ? declaration->declaration : declaration;
}

// Copies the whole node but keeps the sibling and parent links of the node it replaces, so the
// caller can store it in that node's place. The children are shared with the source, not copied.
ASTNode *CopyInPlaceOf(const ASTNode *source, const ASTNode *replaced) {
  ASTNode *copy = ASTNodeMake(source->kind, source->token);
  *copy = *source;
  copy->nextSibling = replaced->nextSibling;
  copy->parent = replaced->parent;
  // A copy of a named type remembers its declaration, whose inheritance may be resolved later.
  if (source->kind == T_STRUCT || source->kind == T_INTTYPE || source->kind == T_HANDLETYPE) {
    copy->declaration = source->declaration ? source->declaration : (ASTNode *)source;
  }
  return copy;
}

// Looks up through a copy on the stack, so the tree node keeps its own scope and mark. Clearing
// declarationOrder in the copy lets a type name refer to a declaration that comes later.
ASTNode *LookupName(Tokenizer *parser, Scope *scope, ASTNode *name, bool optional) {
  ASTNode probe = *name;
  probe.scope = scope;
  probe.declarationOrder = 0;
  return ResolvedDeclaration(ScopeLookup(parser, &probe, optional));
}

// Replaces the type at *slot, and the types inside it, by what their names stand for.
bool ResolveType(Tokenizer *parser, ASTNode **slot, Scope *scope, bool isResult) {
  ASTNode *type = *slot;
  if (!type) return true;
  switch (type->kind) {
    case N_NAME: {
      ASTNode *declaration = LookupName(parser, scope, type, false);
      if (!declaration) return false;
      // The declaration is copied without resolving what is inside it, so a struct with a field of
      // its own type does not recurse forever. Its children are shared, so field types resolved
      // later through the declaration show up in the copy too.
      if (declaration->kind == T_STRUCT || declaration->kind == T_INTTYPE || declaration->kind == T_HANDLETYPE) {
        *slot = CopyInPlaceOf(declaration, type);
      } else if (declaration->kind == T_FUNCTYPE) {
        *slot = CopyInPlaceOf(declaration->type, type);
      } else if (isResult) {
        ScriptErrorAtNode(parser, type, "The identifier '%.*s' did not resolve to a type.\n", (int)type->token.length,
                          type->token.text);
        return false;
      } else {
        ScriptErrorAtNode(parser, type, "The identifier did not resolve to a type.\n");
        return false;
      }
      return true;
    }
    case N_MODULE_TYPE: {
      // Only named imports make modules visible by name, and the language has none in use.
      ASTNode *module = LookupName(parser, scope, type->firstChild, true);
      if (!module || module->kind != T_IMPORT || !module->importedModule) {
        ScriptErrorAtNode(parser, type, "The identifier '%.*s' did not resolve to an imported module.\n",
                          (int)type->firstChild->token.length, type->firstChild->token.text);
        return false;
      }
      // The name is searched from the other module's root scope, and the result replaces the
      // second child. The module type node itself stays.
      return ResolveType(parser, &type->firstChild->nextSibling, module->importedModule->root->scope, isResult);
    }
    case N_LIST_TYPE: case N_MAP_INT_TYPE: case N_MAP_STR_TYPE: case T_ERR:
      return ResolveType(parser, &type->firstChild, scope, false);
    case T_TUPLE:
      // Walks the links rather than the nodes, because resolving may put another node in place.
      // The loop can go on from the new node since CopyInPlaceOf carried over its next sibling.
      for (ASTNode **link = &type->firstChild; *link; link = &(*link)->nextSibling) {
        if (!ResolveType(parser, link, scope, false)) return false;
      }
      return true;
    case N_FUNCTION_TYPE: {
      ASTNode *arguments = type->firstChild;
      for (ASTNode *argument = arguments->firstChild; argument; argument = argument->nextSibling) {
        if (!ResolveType(parser, &argument->type, scope, false)) return false;
      }
      // The result type follows the arguments node as its sibling, so that link is the slot to
      // replace. The last parameter only changes the wording of an error.
      return ResolveType(parser, &arguments->nextSibling, scope, true);
    }
    default:
      return true;
  }
}

// Depth-first walk up the parents. inheritanceVisit is 0 before the visit, 1 while the type is on
// the current path and 2 when done, so meeting a 1 again means a cycle.
bool ResolveInheritance(Tokenizer *parser, ASTNode *declaration, int depth) {
  if (declaration->inheritanceVisit == 2 || !declaration->inherits) return true;
  if (declaration->inheritanceVisit == 1) {
    ScriptErrorAtNode(parser, declaration, "Cyclic type inheritance.\n");
    return false;
  }
  if (depth > kScriptMaxTreeDepth) {
    ScriptErrorAtNode(parser, declaration, "The script is too deeply nested.\n");
    return false;
  }
  declaration->inheritanceVisit = 1;
  ASTNode *parent = nullptr;
  if (declaration->type->kind == N_NAME) {
    parent = LookupName(parser, declaration->scope, declaration->type, false);
    if (!parent) return false;
  }
  // A parent that is not given by name leaves the pointer null and ends here too. An inttype can
  // inherit only from an inttype, a handletype only from a handletype.
  if (!parent || parent->kind != declaration->kind) {
    ScriptErrorAtNode(parser, declaration, "Types can only inherit from similar types.\n");
    return false;
  }
  // The parent must be finished before it is copied. If A inherits B and B inherits C, B's type
  // first becomes a copy of C; copied earlier, A's parent would still hold just the name C.
  if (!ResolveInheritance(parser, parent, depth + 1)) return false;
  declaration->type = CopyInPlaceOf(parent, declaration->type);
  declaration->inheritanceVisit = 2;
  return true;
}

}  // namespace

bool TokenTextEqual(const Token &a, const Token &b) {
  return a.length == b.length && memcmp(a.text, b.text, a.length) == 0;
}

// Decides which entries take up a numbered slot. Types and struct fields do not; hidden variables
// do, although they cannot be found by name.
bool ScopeIsSlotDeclaration(const ASTNode *node) {
  switch (node->kind) {
    case N_ARGUMENT: case N_FUNCTION: case N_HIDDEN_VARIABLE:
      return true;
    case N_VARIABLE:
      return !(node->parent && node->parent->kind == T_STRUCT);
    default:
      return false;
  }
}

bool ScopeAddEntry(Tokenizer *parser, Scope *scope, ASTNode *node) {
  if (node->kind == T_IMPORT) return true;
  if (node->kind != N_HIDDEN_VARIABLE) {
    for (Scope *s = scope; s; s = s->parent) {
      // Enclosing module scopes are skipped, so a local may reuse a module-level name, but not one
      // already entered in an enclosing block or among the function's arguments.
      if (s->isModuleScope && s != scope) continue;
      if (ASTNode *earlier = ScopeFind(s, node->token)) {
        ScriptErrorAtNode(parser, node, "The identifier '%.*s' was already used in this scope.\n",
                          (int)node->token.length, node->token.text);
        if (earlier->kind == T_INLINE) {
          if (earlier->importedModule->isBaseModule) {
            ScriptPrintStderr("It was declared in base library module.\n");
          } else {
            ScriptPrintStderr("It was imported inline from the module '%s'.\n", earlier->importedModule->name);
          }
        }
        return false;
      }
    }
  }
  if (scope->count == scope->capacity) {
    scope->capacity = scope->capacity ? scope->capacity * 2 : 4;
    scope->entries = (ASTNode **)ScriptReallocate(scope->entries, scope->capacity * sizeof(ASTNode *));
  }
  scope->entries[scope->count++] = node;
  // Must follow the store above, because the index takes the last entry as the new one.
  ScopeIndexAdd(scope);
  // Each scope numbers its slots from zero in order of entry. Arguments are entered before the
  // body is walked, so with two arguments the first local gets slot 2.
  if (ScopeIsSlotDeclaration(node)) node->slotIndex = (int32_t)scope->slotCount++;
  return true;
}

ASTNode *ScopeLookup(Tokenizer *parser, ASTNode *identifier, bool optional) {
  Scope *where = nullptr;
  ASTNode *found = FindInScopes(identifier->scope, identifier->token, &where);
  if (found) {
    // A nonzero declarationOrder means ASTSetScopes saw no local declaration when it passed this
    // identifier. One found now in a local scope must therefore come later in the text;
    // module-level names may be used before their declaration.
    if (identifier->declarationOrder && !where->isModuleScope) {
      if (!optional) {
        ScriptErrorAtNode(parser, identifier, "The identifier '%.*s' is used before it is declared in this scope.\n",
                          (int)identifier->token.length, identifier->token.text);
      }
      return nullptr;
    }
    return found;
  }
  if (!optional) {
    ScriptErrorAtNode(parser, identifier, "Could not find identifier '%.*s' inside its scope.\n",
                      (int)identifier->token.length, identifier->token.text);
  }
  return nullptr;
}

// Gives each node its scope on the way down and enters declarations on the way up. A variable is
// thus entered after its initializer, which cannot see it. This pass must run before
// ASTLookupTypeIdentifiers, which reads the scopes set here.
bool ASTSetScopes(Tokenizer *parser, ExecutionContext *context, ASTNode *node, Scope *scope) {
  Scope *inner = scope;
  if (OwnsScope(node)) {
    node->scope = inner = ScopeMake(node->kind == N_MODULE_ROOT, scope);
    if (node->kind == N_FUNCTION_BODY) {
      // Arguments hang off the function's type field, which the walk over children does not reach,
      // so they get their scope here. The body's parent must already be set to the function.
      ASTNode *arguments = node->parent->type->firstChild;
      for (ASTNode *argument = arguments->firstChild; argument; argument = argument->nextSibling) {
        argument->scope = inner;
        if (!ScopeAddEntry(parser, inner, argument)) return false;
      }
    }
  } else {
    node->scope = scope;
  }

  if (node->kind == N_IDENTIFIER) {
    Scope *where = nullptr;
    ASTNode *found = FindInScopes(inner, node->token, &where);
    // Nothing local is visible yet, so the identifier is marked and ScopeLookup decides once all
    // declarations are in. A recursive call ends up here, because a function is entered only after
    // its body.
    if (!found || where->isModuleScope) {
      node->declarationOrder = 1;
    } else if (node->declarationOrder) {
      ScriptErrorAtNode(parser, node, "The identifier '%.*s' is used before it is declared in this scope.\n",
                        (int)node->token.length, node->token.text);
      return false;
    }
  }

  for (ASTNode *child = node->firstChild; child; child = child->nextSibling) {
    // Set before the recursion, since a function body reads its parent's type and
    // IsEnteredDeclaration checks the parent of a variable.
    child->parent = node;
    if (!ASTSetScopes(parser, context, child, inner)) return false;
  }

  if (node->kind == T_IMPORT && !ImportModule(parser, context, node)) return false;
  if (IsEnteredDeclaration(node) && !OwnsScope(node)) return ScopeAddEntry(parser, scope, node);
  return true;
}

// Resolves types from the leaves up and stops at the first error. Structs need no case of their
// own: their fields are child variables and are resolved as such.
bool ASTLookupTypeIdentifiers(Tokenizer *parser, ASTNode *node) {
  for (ASTNode *child = node->firstChild; child; child = child->nextSibling) {
    if (!ASTLookupTypeIdentifiers(parser, child)) return false;
  }
  switch (node->kind) {
    case N_FUNCTION: case T_FUNCTYPE: case N_VARIABLE: case T_NEW: case N_CAST_TYPE:
      return ResolveType(parser, &node->type, node->scope, false);
    case T_INTTYPE: case T_HANDLETYPE:
      return ResolveInheritance(parser, node, 0);
    default:
      return true;
  }
}

// Releases only the entry and index arrays, which are on the heap; the Scope itself belongs to the
// arena. The walk does not follow importedModule, so an imported module's tree needs its own call.
void ASTFreeScopes(ASTNode *node) {
  if (!node) return;
  if (OwnsScope(node) && node->scope) {
    free(node->scope->entries);
    free(node->scope->index);
    node->scope->entries = nullptr;
    node->scope->index = nullptr;
    // With the pointers and sizes cleared, a second call frees nothing and a lookup finds the
    // scope empty. slotCount is kept.
    node->scope->count = node->scope->capacity = node->scope->indexCapacity = 0;
  }
  for (ASTNode *child = node->firstChild; child; child = child->nextSibling) ASTFreeScopes(child);
}

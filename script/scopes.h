// Names: the scope pass (a table of declarations per module root, function body and block, duplicate
// checks, uses before declaration, and the inline import of the base library) and the type-name pass
// (names used as types replaced by their declarations, inttype and handletype inheritance checked).
#pragma once

#include "script/ast.h"
#include "script/context.h"

bool ASTSetScopes(Tokenizer *parser, ExecutionContext *context, ASTNode *node, Scope *scope);
bool ScopeAddEntry(Tokenizer *parser, Scope *scope, ASTNode *node);
// Resolves an identifier from its own scope outward; with optional set a missing name is no error.
ASTNode *ScopeLookup(Tokenizer *parser, ASTNode *identifier, bool optional);
bool ASTLookupTypeIdentifiers(Tokenizer *parser, ASTNode *node);
void ASTFreeScopes(ASTNode *node);

bool ScopeIsSlotDeclaration(const ASTNode *node);  // occupies a global or local slot
bool TokenTextEqual(const Token &a, const Token &b);

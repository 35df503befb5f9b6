// Types are syntax-tree nodes of the type kinds. This module compares them, decides which implicit
// conversions are allowed, inserts the conversion nodes and writes types as text.
#pragma once

#include <stdio.h>

#include "script/ast.h"

// Fixed type nodes shared by the whole compiler; never linked into a tree.
extern ASTNode scriptTypeInt, scriptTypeFloat, scriptTypeBool, scriptTypeStr, scriptTypeVoid, scriptTypeAnytype;
extern ASTNode scriptTypeNull, scriptTypeZero, scriptTypeErrorVoid, scriptTypeIntList;

bool ASTTypesEqual(const ASTNode *a, const ASTNode *b);
// Whether a value of type source may be converted to target (when the two are not equal).
bool ASTTypeIsCompatible(const ASTNode *target, const ASTNode *source);
// Wraps *slot (a link in its parent's child list) into the conversion its target type needs; reports
// only the message for err[void]. False when no conversion exists or after that report.
bool ASTImplicitCast(Tokenizer *parser, ASTNode *context, const ASTNode *target, ASTNode **slot);
void ASTPrintType(const ASTNode *type, FILE *stream);

bool ASTIsHeapType(const ASTNode *type);  // values are heap references
// The declaration a struct, inttype or handletype type stands for.
const ASTNode *ASTTypeDeclaration(const ASTNode *type);
// The function type's result, and its argument declarations.
ASTNode *ASTFunctionResult(const ASTNode *functionType);
ASTNode *ASTFunctionArguments(const ASTNode *functionType);
int ASTFunctionArgumentCount(const ASTNode *functionType);
// A shallow copy, out of any child list, so that it can be linked into a new type.
ASTNode *ASTTypeCopy(const ASTNode *type);

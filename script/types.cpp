// Type equality, compatibility and type text.
#include "script/types.h"

#include "script/diagnostics.h"
#include "script/scopes.h"

namespace {

ASTNode FixedType(uint8_t kind, ASTNode *child = nullptr) {
  ASTNode type = {};
  type.kind = kind;
  type.firstChild = child;
  type.slotIndex = -1;
  return type;
}

}  // namespace

ASTNode scriptTypeInt = FixedType(T_INT);
ASTNode scriptTypeFloat = FixedType(T_FLOAT);
ASTNode scriptTypeBool = FixedType(T_BOOL);
ASTNode scriptTypeStr = FixedType(T_STR);
ASTNode scriptTypeVoid = FixedType(T_VOID);
ASTNode scriptTypeAnytype = FixedType(T_ANYTYPE);
ASTNode scriptTypeNull = FixedType(N_NULL_TYPE);
ASTNode scriptTypeZero = FixedType(N_ZERO_TYPE);
ASTNode scriptTypeErrorVoid = FixedType(T_ERR, &scriptTypeVoid);
ASTNode scriptTypeIntList = FixedType(N_LIST_TYPE, &scriptTypeInt);

namespace {

bool IsNamedKind(uint8_t kind) { return kind == T_STRUCT || kind == T_INTTYPE || kind == T_HANDLETYPE; }

bool NullAccepts(uint8_t kind) {
  return kind == N_FUNCTION_TYPE || kind == N_LIST_TYPE || kind == N_MAP_INT_TYPE || kind == N_MAP_STR_TYPE ||
         kind == T_STRUCT || kind == T_HANDLETYPE || kind == N_NULL_TYPE;
}

bool ZeroAccepts(uint8_t kind) { return kind == T_INT || kind == T_INTTYPE || kind == N_ZERO_TYPE; }

// The parent of an inttype or handletype, or null.
const ASTNode *ParentType(const ASTNode *type) {
  const ASTNode *declaration = ASTTypeDeclaration(type);
  return declaration->inherits && declaration->inheritanceVisit == 2 ? declaration->type : nullptr;
}

bool InheritsFrom(const ASTNode *child, const ASTNode *ancestor) {
  for (const ASTNode *p = ParentType(child); p; p = ParentType(p)) {
    if (ASTTypesEqual(p, ancestor)) return true;
  }
  return false;
}

}  // namespace

const ASTNode *ASTTypeDeclaration(const ASTNode *type) { return type->declaration ? type->declaration : type; }
ASTNode *ASTFunctionArguments(const ASTNode *functionType) { return functionType->firstChild->firstChild; }
ASTNode *ASTFunctionResult(const ASTNode *functionType) { return functionType->firstChild->nextSibling; }

int ASTFunctionArgumentCount(const ASTNode *functionType) { return ASTChildCount(functionType->firstChild); }

ASTNode *ASTTypeCopy(const ASTNode *type) {
  ASTNode *copy = ASTNodeMake(type->kind, type->token);
  *copy = *type;
  copy->nextSibling = copy->parent = nullptr;
  return copy;
}

bool ASTTypesEqual(const ASTNode *a, const ASTNode *b) {
  if (!a || !b) return !a && !b;
  if (a->kind == N_NULL_TYPE) return NullAccepts(b->kind);
  if (b->kind == N_NULL_TYPE) return NullAccepts(a->kind);
  if (a->kind == N_ZERO_TYPE) return ZeroAccepts(b->kind);
  if (b->kind == N_ZERO_TYPE) return ZeroAccepts(a->kind);
  if (a->kind != b->kind) return false;
  if (IsNamedKind(a->kind)) return a->token.module == b->token.module && TokenTextEqual(a->token, b->token);
  if (a->kind == N_FUNCTION_TYPE) {
    const ASTNode *x = ASTFunctionArguments(a), *y = ASTFunctionArguments(b);
    for (; x && y; x = x->nextSibling, y = y->nextSibling) {
      if (!ASTTypesEqual(x->type, y->type)) return false;
    }
    return !x && !y && ASTTypesEqual(ASTFunctionResult(a), ASTFunctionResult(b));
  }
  const ASTNode *x = a->firstChild, *y = b->firstChild;
  for (; x && y; x = x->nextSibling, y = y->nextSibling) {
    if (!ASTTypesEqual(x, y)) return false;
  }
  return !x && !y;
}

bool ASTTypeIsCompatible(const ASTNode *target, const ASTNode *source) {
  if (!target || !source) return false;
  if (target->kind == T_HANDLETYPE && source->kind == T_HANDLETYPE) return InheritsFrom(source, target);
  if (target->kind == T_INTTYPE && source->kind == T_INTTYPE) return InheritsFrom(target, source);
  if (target->kind == T_ERR) return ASTTypesEqual(target->firstChild, source);
  if (target->kind == T_ANYTYPE) return source->kind != T_VOID;
  return false;
}

bool ASTImplicitCast(Tokenizer *parser, ASTNode *context, const ASTNode *target, ASTNode **slot) {
  ASTNode *expression = *slot;
  if (ASTTypesEqual(target, expression->type)) return true;
  if (!ASTTypeIsCompatible(target, expression->type)) return false;
  uint8_t kind;
  if (target->kind == T_ERR) {
    if (target->firstChild->kind == T_VOID) {
      ScriptErrorAtNode(parser, context,
                        "You cannot assign a value of 'void' to 'err[void]'.\nInstead, use the constant '#success'.\n");
      return false;
    }
    kind = N_TO_ERROR;
  } else if (target->kind == T_ANYTYPE) {
    kind = N_TO_ANYTYPE;
  } else {
    return true;  // inherited inttypes and handletypes need no conversion
  }
  ASTNode *conversion = ASTNodeMake(kind, expression->token);
  conversion->type = (ASTNode *)target;
  conversion->scope = expression->scope;
  conversion->parent = expression->parent;
  conversion->nextSibling = expression->nextSibling;
  expression->nextSibling = nullptr;
  expression->parent = conversion;
  conversion->firstChild = expression;
  *slot = conversion;
  return true;
}

bool ASTIsHeapType(const ASTNode *type) {
  switch (type->kind) {
    case T_STR: case T_STRUCT: case T_ERR: case T_HANDLETYPE: case T_ANYTYPE: case N_FUNCTION_TYPE:
    case N_LIST_TYPE: case N_MAP_INT_TYPE: case N_MAP_STR_TYPE: case N_NULL_TYPE:
      return true;
    default:
      return false;
  }
}


void ASTPrintType(const ASTNode *type, FILE *stream) {
  if (!type) {
    fputs("unknown-type-0", stream);
    return;
  }
  switch (type->kind) {
    case T_INT: fputs("int", stream); return;
    case T_FLOAT: fputs("float", stream); return;
    case T_BOOL: fputs("bool", stream); return;
    case T_STR: fputs("str", stream); return;
    case T_VOID: fputs("void", stream); return;
    case T_ANYTYPE: fputs("anytype", stream); return;
    case N_NULL_TYPE: fputs("null", stream); return;
    case N_ZERO_TYPE: fputs("0", stream); return;
    case N_LIST_TYPE: ASTPrintType(type->firstChild, stream); fputs("[]", stream); return;
    case N_MAP_INT_TYPE: ASTPrintType(type->firstChild, stream); fputs("[int]", stream); return;
    case N_MAP_STR_TYPE: ASTPrintType(type->firstChild, stream); fputs("[str]", stream); return;
    case T_ERR: fputs("err[", stream); ASTPrintType(type->firstChild, stream); fputs("]", stream); return;
    case T_TUPLE:
      fputs("tuple[", stream);
      for (const ASTNode *item = type->firstChild; item; item = item->nextSibling) {
        ASTPrintType(item, stream);
        if (item->nextSibling) fputs(", ", stream);
      }
      fputs("]", stream);
      return;
    case N_FUNCTION_TYPE:
      ASTPrintType(ASTFunctionResult(type), stream);
      fputs(" --(", stream);
      for (const ASTNode *argument = ASTFunctionArguments(type); argument; argument = argument->nextSibling) {
        ASTPrintType(argument->type, stream);
        if (argument->nextSibling) fputs(", ", stream);
      }
      fputs(")", stream);
      return;
    case T_STRUCT: case T_INTTYPE: case T_HANDLETYPE:
      if (type->token.module && type->token.module->isBaseModule) fprintf(stream, "(%s).", type->token.module->name);
      fprintf(stream, "%.*s", (int)type->token.length, type->token.text);
      return;
    default:
      fprintf(stream, "unknown-type-%d", type->kind);
      return;
  }
}

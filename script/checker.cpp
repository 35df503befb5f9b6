// Type checker and return-path check. The first error ends the pass; there is no recovery.
#include "script/checker.h"

#include <stdio.h>
#include <string.h>

#include "script/diagnostics.h"
#include "script/literals.h"
#include "script/scopes.h"
#include "script/types.h"

namespace {

// The link in node's parent that points at node, so that a conversion can take its place.
ASTNode **SlotOf(ASTNode *node) {
  // The walk has no null test, so node must still be linked under node->parent. The result is
  // either the parent's firstChild field or the previous sibling's nextSibling field. Both outlive
  // a replacement of node, so callers can read the slot again after a conversion to find what now
  // stands there.
  ASTNode **link = &node->parent->firstChild;
  while (*link != node) link = &(*link)->nextSibling;
  return link;
}

// The type a literal stands for where a concrete type is needed: the zero literal is an int.
const ASTNode *Concrete(const ASTNode *type) {
  // A null type passes through as null, and the null literal's type is left alone because it names
  // no particular concrete type.
  return type && type->kind == N_ZERO_TYPE ? &scriptTypeInt : type;
}

// A null type matches no kind, so callers can test an expression that has no type without checking
// for null first.
bool Is(const ASTNode *type, uint8_t kind) { return type && type->kind == kind; }
// An inttype is not an int here. That is why N_INDEX and the map key check turn down an inttype
// value, while IsNumeric below accepts it for arithmetic.
bool IsInt(const ASTNode *type) { return Is(type, T_INT) || Is(type, N_ZERO_TYPE); }
bool IsList(const ASTNode *type) { return Is(type, N_LIST_TYPE); }
bool IsMap(const ASTNode *type) { return Is(type, N_MAP_INT_TYPE) || Is(type, N_MAP_STR_TYPE); }
bool IsNumeric(const ASTNode *type) { return IsInt(type) || Is(type, T_INTTYPE) || Is(type, T_FLOAT); }

// The length is compared first because token text points into the source and need not end in a
// zero byte. It also keeps a prefix such as "delete" from matching "delete_all".
bool NameIs(const ASTNode *node, const char *name) {
  return node->token.length == strlen(name) && memcmp(node->token.text, name, node->token.length) == 0;
}

// The search starts at node itself and gives null when no function encloses it. Both users,
// CheckReturn and the T_RETERR case, read the result's type at once, so they may only be reached
// for nodes inside a function.
ASTNode *EnclosingFunction(ASTNode *node) {
  while (node && node->kind != N_FUNCTION) node = node->parent;
  return node;
}

// Converts the expression at *slot to target, or reports message with both types.
bool ConvertTo(Tokenizer *p, ASTNode **slot, const ASTNode *target, ASTNode *at, const char *message) {
  // There are three outcomes: equal types leave the tree untouched, compatible types let
  // ASTImplicitCast work on the slot, and anything else is reported. After success, read *slot
  // again instead of keeping the old expression pointer, since a conversion node may have taken
  // its place.
  ASTNode *expression = *slot;
  if (ASTTypesEqual(target, expression->type)) return true;
  if (ASTTypeIsCompatible(target, expression->type)) return ASTImplicitCast(p, at, target, slot);
  ASTPrintTypeMismatch(p, at, target, expression->type, "%s", message);
  return false;
}

// Always returns false, so a check can report and give up in one return statement. The message is
// passed as an argument to "%s", so a percent sign in it is printed as it stands.
bool Fail(Tokenizer *p, const ASTNode *node, const char *message) {
  ScriptErrorAtNode(p, node, "%s", message);
  return false;
}

// Builds a new function type from an existing one, with result as its return type and, if
// dropFirst is set, without the first parameter. For a type taking (int, str) and returning bool,
// dropFirst with the same result gives (str) returning bool. With dropFirst set there must be at
// least one parameter, because first is dereferenced.
ASTNode *FunctionTypeWith(const ASTNode *function, bool dropFirst, const ASTNode *result) {
  ASTNode *arguments = ASTTypeCopy(function->firstChild);
  // The child lists of the two copied nodes are emptied and then refilled in the order that
  // function types use: arguments first, result second. The parameters are copied too, since a
  // node has a single parent and a single nextSibling and so cannot sit in two lists.
  arguments->firstChild = nullptr;
  const ASTNode *first = ASTFunctionArguments(function);
  for (const ASTNode *argument = dropFirst ? first->nextSibling : first; argument; argument = argument->nextSibling) {
    ASTAppendChild(arguments, ASTTypeCopy(argument));
  }
  ASTNode *type = ASTTypeCopy(function);
  type->firstChild = nullptr;
  ASTAppendChild(type, arguments);
  ASTAppendChild(type, ASTTypeCopy(result));
  return type;
}

// The child is copied before it is appended, because linking the original here would tear it out
// of the type or declaration it belongs to.
ASTNode *TypeOf(uint8_t kind, const ASTNode *child, const Token &token) {
  ASTNode *type = ASTNodeMake(kind, token);
  ASTAppendChild(type, ASTTypeCopy(child));
  return type;
}

// Gives the field's declaration and its zero-based position in declaration order, so the third
// field yields index 2. When the name is not found the result is null and *index is left
// unwritten. Callers keep the position in slotIndex.
const ASTNode *FindField(const ASTNode *structType, const Token &name, int *index) {
  int i = 0;
  for (const ASTNode *field = ASTTypeDeclaration(structType)->firstChild; field; field = field->nextSibling, i++) {
    if (TokenTextEqual(field->token, name)) {
      *index = i;
      return field;
    }
  }
  return nullptr;
}

// Types the callee, checks the argument count, then types and converts the arguments one by one
// from left to right. The call's own type is the function type's result.
bool CheckCall(Tokenizer *p, ASTNode *node) {
  ASTNode *callee = node->firstChild;
  if (!ASTSetTypes(p, callee)) return false;
  const ASTNode *type = callee->type;
  if (!Is(type, N_FUNCTION_TYPE)) return Fail(p, node, "The expression being called is not a function.\n");
  // The node's children are the callee followed by the arguments, hence the minus one. The counts
  // must be settled before the loop below, which steps through the parameters without testing for
  // their end.
  int expected = ASTFunctionArgumentCount(type), passed = ASTChildCount(node) - 1;
  if (expected != passed) {
    // The words adapt to the numbers: with 2 expected and 1 passed the text reads "takes 2
    // arguments, but only 1 was passed", and with 1 expected and 3 passed it reads "takes 1
    // argument, but 3 were passed".
    const char *plural = expected == 1 ? "" : "s", *only = passed < expected ? "only " : "";
    const char *verb = passed == 1 ? "was" : "were";
    const ASTNode *declaration = callee->kind == N_IDENTIFIER ? callee->declaration : nullptr;
    // An inline import entry stands for a declaration in another module, so it is followed once to
    // learn whether the name is a real function. A variable holding a function gets the function
    // pointer wording instead.
    if (declaration && declaration->kind == T_INLINE) declaration = declaration->declaration;
    if (declaration && declaration->kind == N_FUNCTION) {
      ScriptErrorAtNode(p, node, "The function '%.*s' takes %d argument%s, but %s%d %s passed.\n",
                        (int)callee->token.length, callee->token.text, expected, plural, only, passed, verb);
    } else {
      ScriptErrorAtNode(p, node, "The function pointer takes %d argument%s, but %s%d %s passed.\n", expected, plural,
                        only, passed, verb);
    }
    return false;
  }
  const ASTNode *parameter = ASTFunctionArguments(type);
  ASTNode *argument = callee->nextSibling;
  for (int i = 1; argument; i++, parameter = parameter->nextSibling) {
    // The expectation has to be set before the argument is typed: an empty initializer has no type
    // of its own and takes it from here.
    argument->expectedType = parameter->type;
    if (!ASTSetTypes(p, argument)) return false;
    ASTNode **slot = SlotOf(argument);
    if (!ASTTypesEqual(parameter->type, argument->type) && !ASTTypeIsCompatible(parameter->type, argument->type)) {
      ASTPrintTypeMismatch(p, argument, parameter->type, argument->type, "The types for argument %d do not match.\n", i);
      return false;
    }
    if (!ASTImplicitCast(p, argument, parameter->type, slot)) return false;
    // The next argument is reached through the slot, because after a conversion the old argument
    // node may no longer be the one in the call's child list.
    argument = (*slot)->nextSibling;
  }
  node->type = ASTFunctionResult(type);
  return true;
}

// Types both operands, settles on one common operand type, then lets the operator decide whether
// that type is allowed and what the result is. No conversion node is inserted for either side.
bool CheckBinary(Tokenizer *p, ASTNode *node) {
  ASTNode *left = node->firstChild, *right = left->nextSibling;
  if (!ASTSetTypes(p, left) || !ASTSetTypes(p, right)) return false;
  const ASTNode *type;
  if (ASTTypesEqual(left->type, right->type)) {
    // Types that compare equal may still be a literal on one side and a concrete type on the
    // other. The concrete side is the one to judge by, so for a null literal on the left and a
    // list on the right, the list type is used.
    bool leftIsLiteral = Is(left->type, N_NULL_TYPE) || Is(left->type, N_ZERO_TYPE);
    // Two different inttypes may meet when one converts to the other. The operand type becomes the
    // one converted to, so the order of the operands does not change the result. An inttype and a
    // plain int of unequal types do not get this treatment.
    type = leftIsLiteral ? right->type : left->type;
  } else if (Is(left->type, T_INTTYPE) && Is(right->type, T_INTTYPE) &&
             ASTTypeIsCompatible(left->type, right->type)) {
    type = left->type;
  } else if (Is(left->type, T_INTTYPE) && Is(right->type, T_INTTYPE) &&
             ASTTypeIsCompatible(right->type, left->type)) {
    type = right->type;
  } else {
    ASTPrintTypeMismatch(p, node, left->type, right->type,
                         "The expression on the left and right side of a binary operator must have the same type.\n");
    return false;
  }
  switch (node->kind) {
    case T_DOUBLE_EQUALS: case T_NOT_EQUALS: {
      // A missing type becomes kind 0, which is none of the comparable kinds, so it ends in the
      // error below. Error values, tuples and anytype values are not in the list either.
      uint8_t k = type ? type->kind : 0;
      bool comparable = IsNumeric(type) || k == T_STR || k == T_BOOL || k == N_FUNCTION_TYPE || IsList(type) ||
                        IsMap(type) || k == T_STRUCT || k == T_HANDLETYPE;
      if (!comparable) return Fail(p, node, "These types cannot be compared.\n");
      node->type = &scriptTypeBool;
      return true;
    }
    case T_LOGICAL_AND: case T_LOGICAL_OR:
      if (!Is(type, T_BOOL)) return Fail(p, node, "This operator expects boolean expressions.\n");
      node->type = &scriptTypeBool;
      return true;
    case T_ADD:
      if (!IsNumeric(type) && !Is(type, T_STR)) {
        return Fail(p, node, "The add operator expects integers, floats or strings.\n");
      }
      node->type = (ASTNode *)type;
      return true;
    default:
      // Shifts and the bitwise operators on floats work on the value's bits.
      if (!IsNumeric(type)) return Fail(p, node, "This operator expects either integers or floats.\n");
      // The ordering operators give a bool whatever their operands are, while arithmetic, shifts
      // and bitwise operators keep the operand type, so combining two values of one inttype gives
      // that inttype again. Strings can be added but not ordered, since only numeric types get
      // this far.
      bool comparison = node->kind == T_LESS_THAN || node->kind == T_GREATER_THAN || node->kind == T_LT_OR_EQUAL ||
                        node->kind == T_GT_OR_EQUAL;
      node->type = comparison ? &scriptTypeBool : (ASTNode *)type;
      return true;
  }
}

// Resolves a name to its declaration and takes over the declaration's type.
bool CheckIdentifier(Tokenizer *p, ASTNode *node) {
  ASTNode *declaration = ScopeLookup(p, node, false);
  if (!declaration) return false;
  // The entry that was found is stored, not what it stands for. For an inline import this keeps
  // the T_INLINE node, so users of node->declaration must follow it themselves, as CheckCall does.
  node->declaration = declaration;
  ASTNode *target = declaration->kind == T_INLINE ? declaration->declaration : declaration;
  switch (target->kind) {
    case N_ARGUMENT: case N_FUNCTION: case N_VARIABLE: case N_INTTYPE_CONSTANT: case N_HIDDEN_VARIABLE:
    case T_IMPORT:
      node->type = target->type;
      return true;
    // Names of other declarations, such as a struct, are known but have no value, so they cannot
    // be used as an expression.
    default:
      ScriptErrorAtNode(p, node, "The identifier \"%.*s\" did not resolve to a variable, function or constant.\n",
                        (int)node->token.length, node->token.text);
      return false;
  }
}

bool CheckListInitializer(Tokenizer *p, ASTNode *node) {
  const ASTNode *expected = node->expectedType;
  // With no items there is nothing to infer a type from, so the context must supply it. Where a
  // struct is expected the node's kind is changed, and from then on it counts as a struct
  // initializer that names no fields.
  if (!node->firstChild) {
    if (IsList(expected)) {
      node->type = (ASTNode *)expected;
      return true;
    }
    if (Is(expected, T_STRUCT)) {
      node->kind = N_STRUCT_INITIALIZER;
      node->type = (ASTNode *)expected;
      return true;
    }
    return Fail(p, node,
                "Empty initializers are not allowed in this context. Instead, put 'new T[]' where 'T' is the item "
                "type.\n");
  }
  for (ASTNode *item = node->firstChild; item; item = item->nextSibling) {
    if (IsList(expected)) item->expectedType = expected->firstChild;
    if (!ASTSetTypes(p, item)) return false;
    // Each item is compared with the first one only, and by equality: an item that would merely be
    // convertible is rejected, as nothing is cast inside a list.
    if (item != node->firstChild && !ASTTypesEqual(item->type, node->firstChild->type)) {
      return Fail(p, item, "The type of this item is different to the ones before it in the list.\n");
    }
  }
  // The first item decides the item type. Concrete turns a leading zero literal into int, so a
  // list starting with 0 becomes a list of int and not a list of the zero type.
  node->type = TypeOf(N_LIST_TYPE, Concrete(node->firstChild->type), node->token);
  return true;
}

// Handles two forms that share one node kind. If the context expects a struct, the keys are field
// names; otherwise the node is a map and its keys are ordinary expressions.
bool CheckKeyedInitializer(Tokenizer *p, ASTNode *node) {
  const ASTNode *expected = node->expectedType;
  if (Is(expected, T_STRUCT)) {
    for (ASTNode *pair = node->firstChild; pair; pair = pair->nextSibling) {
      ASTNode *key = pair->firstChild;
      if (key->kind != N_IDENTIFIER) return Fail(p, key, "Keys in a struct initializer must be identifiers.\n");
      int index = 0;
      // The key is matched by its text against the struct's fields and is never typed, so a
      // variable of the same name in scope plays no part.
      const ASTNode *field = FindField(expected, key->token, &index);
      if (!field) {
        ScriptErrorAtNode(p, key, "The field \"%.*s\" was not found in the structure \"%.*s\".\n",
                          (int)key->token.length, key->token.text, (int)expected->token.length, expected->token.text);
        return false;
      }
      // Pairs before this one already carry their field position in slotIndex, so a repeat shows
      // up as an equal number. With fields x and y, the keys y, x, y get 1 and 0, and the third
      // one finds 1 again at the first pair. The pair's own slotIndex must therefore be written
      // only after this scan.
      for (ASTNode *earlier = node->firstChild; earlier != pair; earlier = earlier->nextSibling) {
        if (earlier->slotIndex == index) {
          ScriptErrorAtNode(p, key, "Structure initializer contain the field \"%.*s\" more than once.\n",
                            (int)key->token.length, key->token.text);
          return false;
        }
      }
      pair->slotIndex = index;
      ASTNode *value = key->nextSibling;
      value->expectedType = field->type;
      if (!ASTSetTypes(p, value)) return false;
      if (!ASTTypesEqual(field->type, value->type) && !ASTTypeIsCompatible(field->type, value->type)) {
        ScriptErrorAtNode(p, value, "The structure initializer value for \"%.*s\" does not match the field's type.\n",
                          (int)key->token.length, key->token.text);
        return false;
      }
      // The conversion replaces the value below its pair, not the pair itself, so the outer loop
      // can go on from pair->nextSibling.
      if (!ASTImplicitCast(p, value, field->type, SlotOf(value))) return false;
    }
    node->type = (ASTNode *)expected;
    return true;
  }
  ASTNode *firstKey = nullptr, *firstValue = nullptr;
  for (ASTNode *pair = node->firstChild; pair; pair = pair->nextSibling) {
    ASTNode *key = pair->firstChild, *value = key->nextSibling;
    // Only the value receives a hint from the expected map type. The key's type comes from the key
    // expression alone.
    if (IsMap(expected)) value->expectedType = expected->firstChild;
    if (!ASTSetTypes(p, key)) return false;
    if (!firstKey) {
      if (!IsInt(key->type) && !Is(key->type, T_STR)) {
        return Fail(p, key, "The keys in the map initializer must be either integers or strings.\n");
      }
    } else if (!ASTTypesEqual(key->type, firstKey->type)) {
      return Fail(p, key, "The type of this key is different to the ones before it in the initializer.\n");
    }
    if (!ASTSetTypes(p, value)) return false;
    if (firstValue && !ASTTypesEqual(value->type, firstValue->type)) {
      return Fail(p, value, "The type of this value is different to the ones before it in the initializer.\n");
    }
    if (!firstKey) firstKey = key, firstValue = value;
  }
  // Both pointers are dereferenced, so a node that is not for a struct must have at least one
  // pair. A first key of 0 counts as an int key, and a first value of 0 makes the values int.
  node->type = TypeOf(IsInt(firstKey->type) ? N_MAP_INT_TYPE : N_MAP_STR_TYPE, Concrete(firstValue->type), node->token);
  return true;
}

// One row of the operation table: the receiver and arguments are checked by the caller's switch.
struct OperationSignature {
  uint8_t code;
  // At most two argument types, with null for those not used; argumentCount says how many are
  // valid.
  const ASTNode *arguments[2];
  int argumentCount;
  const ASTNode *result;
};

// Checks the arguments after the operation's name against the signature, converts them where
// needed, and records the operation code and result type on the node. These last two are written
// only when everything has matched.
bool CheckOperationArguments(Tokenizer *p, ASTNode *node, ASTNode *name, const OperationSignature &signature) {
  // The receiver and the operation's name are the first two children and do not count. Requiring
  // the exact count also keeps i within the two-element arguments array below.
  int count = ASTChildCount(node) - 2;
  if (count != signature.argumentCount) {
    ScriptErrorAtNode(p, node, "Incorrect number of arguments for the operation '%.*s'.\n", (int)name->token.length,
                      name->token.text);
    return false;
  }
  ASTNode *argument = name->nextSibling;
  for (int i = 0; argument; i++) {
    const ASTNode *want = signature.arguments[i];
    argument->expectedType = (ASTNode *)want;
    if (!ASTSetTypes(p, argument)) return false;
    ASTNode **slot = SlotOf(argument);
    // The cast is tried only after the types are found equal or compatible. A failed cast and a
    // mismatch both end in the message that names the operation and the argument's position.
    if ((!ASTTypesEqual(want, argument->type) && !ASTTypeIsCompatible(want, argument->type)) ||
        !ASTImplicitCast(p, argument, want, slot)) {
      ScriptErrorAtNode(p, argument,
                        i == 0 ? "Incorrect first argument type for the operation '%.*s'.\n"
                               : "Incorrect second argument type for the operation '%.*s'.\n",
                        (int)name->token.length, name->token.text);
      return false;
    }
    argument = (*slot)->nextSibling;
  }
  node->operation = signature.code;
  node->type = (ASTNode *)signature.result;
  return true;
}

// False has two meanings here: an error that was already reported, or a name that is not a
// function operation and was not reported. CheckOperation tells them apart by name, so a new
// operation must also be added to its list.
bool CheckFunctionOperation(Tokenizer *p, ASTNode *node, ASTNode *name, const ASTNode *type) {
  int count = ASTChildCount(node) - 2;
  const ASTNode *result = ASTFunctionResult(type);
  bool discard = NameIs(name, "discard"), assertion = NameIs(name, "assert");
  if (discard || assertion) {
    if (count) return Fail(p, node, "This operation does not take any arguments.\n");
    if (discard && Is(result, T_VOID)) {
      return Fail(p, node, "The return value cannot be discarded from a function that already returns void.\n");
    }
    if (discard && Is(result, T_TUPLE)) {
      return Fail(p, node, "The discard operation cannot be used on a function returning a tuple.\n");
    }
    if (assertion && !Is(result, T_BOOL)) {
      return Fail(p, node, "The return value of the function must be a bool to assert it.\n");
    }
    node->operation = discard ? OP_FUNCTION_DISCARD : OP_FUNCTION_ASSERT;
    // The parameters stay and only the result becomes void: asserting a function that takes an int
    // and returns a bool gives one that takes an int and returns nothing. That void result is what
    // async below asks for.
    node->type = FunctionTypeWith(type, false, &scriptTypeVoid);
    return true;
  }
  if (NameIs(name, "curry")) {
    if (count == 0) return Fail(p, node, ":curry() needs an argument.\n");
    if (count > 1) return Fail(p, node, "You can only curry one argument at a time.\n");
    const ASTNode *first = ASTFunctionArguments(type);
    if (!first) return Fail(p, node, "The function pointer doesn't take any arguments.\n");
    ASTNode *argument = name->nextSibling;
    argument->expectedType = first->type;
    if (!ASTSetTypes(p, argument)) return false;
    if ((!ASTTypesEqual(first->type, argument->type) && !ASTTypeIsCompatible(first->type, argument->type)) ||
        !ASTImplicitCast(p, argument, first->type, SlotOf(argument))) {
      return Fail(p, node, "The curried argument does not match the type of the first argument.\n");
    }
    node->operation = OP_FUNCTION_CURRY;
    // The first parameter is now bound, so the new type starts at the second. Currying again binds
    // the next one, until no parameters are left and async becomes possible.
    node->type = FunctionTypeWith(type, true, result);
    return true;
  }
  if (NameIs(name, "async")) {
    if (count) return Fail(p, node, "This operation does not take any arguments.\n");
    if (ASTFunctionArguments(type)) {
      return Fail(p, node,
                  "The function pointer should take no arguments. Use ':curry(...)' to set them before ':async()'.\n");
    }
    if (!Is(result, T_VOID)) {
      return Fail(p, node,
                  "The function pointer should not return anything. Use ':discard()' or ':assert()' before "
                  "':async()'.\n");
    }
    node->operation = OP_FUNCTION_ASYNC;
    // Starting a task yields a plain int. The T_AWAIT case takes a list of int as its task IDs, so
    // these results can be collected in a list and waited on.
    node->type = &scriptTypeInt;
    return true;
  }
  return false;  // an unknown name; the caller reports it
}

// Picks the signature by the receiver's type first and the operation's name second, so one name
// can mean different things: assert exists for both functions and error values, and delete for
// both lists and maps. Names that match nothing fall through to the error at the end.
bool CheckOperation(Tokenizer *p, ASTNode *node) {
  ASTNode *receiver = node->firstChild, *name = receiver->nextSibling;
  if (!ASTSetTypes(p, receiver)) return false;
  // A zero literal is treated as an int, so it has the int operations.
  const ASTNode *type = Concrete(receiver->type);
  if (!type) return Fail(p, node, "This is not an expression.\n");
  uint8_t kind = type->kind;
  if (!(kind == T_STR || kind == T_INT || kind == T_FLOAT || kind == N_FUNCTION_TYPE || kind == T_ERR ||
        kind == T_ANYTYPE || IsList(type) || IsMap(type))) {
    return Fail(p, node, "This type does not have any ':' operations.\n");
  }
  // The meaning of the first child depends on the receiver. For a function type it is the
  // arguments node, so item must not be used in that branch.
  const ASTNode *item = type->firstChild;  // list item, map value or error value type
  const ASTNode *key = kind == N_MAP_STR_TYPE ? &scriptTypeStr : &scriptTypeInt;
  bool strMap = kind == N_MAP_STR_TYPE;
  auto is = [&](const char *text) { return NameIs(name, text); };
  auto run = [&](uint8_t code, int count, const ASTNode *a, const ASTNode *b, const ASTNode *result) {
    return CheckOperationArguments(p, node, name, {code, {a, b}, count, result});
  };

  if ((IsList(type) || IsMap(type)) && is("delete_all")) return run(OP_DELETE_ALL, 0, nullptr, nullptr, &scriptTypeVoid);
  if ((IsList(type) || IsMap(type) || kind == T_STR) && is("len")) {
    return run(OP_LENGTH, 0, nullptr, nullptr, &scriptTypeInt);
  }
  if (IsList(type)) {
    if (is("resize")) return run(OP_LIST_RESIZE, 1, &scriptTypeInt, nullptr, &scriptTypeVoid);
    if (is("add")) return run(OP_LIST_ADD, 1, item, nullptr, &scriptTypeVoid);
    // The item comes first and the int second, whereas insert_many takes two ints.
    if (is("insert")) return run(OP_LIST_INSERT, 2, item, &scriptTypeInt, &scriptTypeVoid);
    if (is("insert_many")) return run(OP_LIST_INSERT_MANY, 2, &scriptTypeInt, &scriptTypeInt, &scriptTypeVoid);
    if (is("delete")) return run(OP_LIST_DELETE, 1, &scriptTypeInt, nullptr, &scriptTypeVoid);
    if (is("delete_many")) return run(OP_LIST_DELETE_MANY, 2, &scriptTypeInt, &scriptTypeInt, &scriptTypeVoid);
    if (is("delete_last")) return run(OP_LIST_DELETE_LAST, 0, nullptr, nullptr, &scriptTypeVoid);
    if (is("first")) return run(OP_LIST_FIRST, 0, nullptr, nullptr, item);
    if (is("last")) return run(OP_LIST_LAST, 0, nullptr, nullptr, item);
    bool isStr = Is(item, T_STR);
    if (is("find_and_delete")) {
      if (Is(item, T_FLOAT)) return Fail(p, node, "The 'find_and_delete' operation cannot be used with floats.\n");
      return run(isStr ? OP_LIST_FIND_AND_DELETE_STR : OP_LIST_FIND_AND_DELETE, 1, item, nullptr, &scriptTypeBool);
    }
    if (is("find")) {
      if (Is(item, T_FLOAT)) return Fail(p, node, "The 'find' operation cannot be used with floats.\n");
      return run(isStr ? OP_LIST_FIND_STR : OP_LIST_FIND, 1, item, nullptr, &scriptTypeInt);
    }
  } else if (IsMap(type)) {
    if (is("delete")) return run(strMap ? OP_MAP_STR_DELETE : OP_MAP_INT_DELETE, 1, key, nullptr, &scriptTypeBool);
    if (is("has")) return run(strMap ? OP_MAP_STR_HAS : OP_MAP_INT_HAS, 1, key, nullptr, &scriptTypeBool);
    if (is("get")) {
      // This operation does not go through run: its result is an error type wrapped around the
      // map's value type, which must be built for the node, and the key must match by equality
      // without a conversion. For a map with int values the result is an error over int, to be
      // unpacked with assert, default or an if.
      if (ASTChildCount(node) - 2 != 1) return Fail(p, node, ":get() takes exactly one argument, the key.\n");
      ASTNode *argument = name->nextSibling;
      argument->expectedType = (ASTNode *)key;
      if (!ASTSetTypes(p, argument)) return false;
      if (!ASTTypesEqual(key, argument->type)) return Fail(p, argument, "Invalid key type for the map.\n");
      node->operation = strMap ? OP_MAP_STR_GET : OP_MAP_INT_GET;
      node->type = TypeOf(T_ERR, item, node->token);
      return true;
    }
  } else if (kind == N_FUNCTION_TYPE) {
    if (CheckFunctionOperation(p, node, name, type)) return true;
    // For these four names a false result means the error is already out, so stopping here avoids
    // a second message. Any other name goes on to the general error below.
    if (is("discard") || is("assert") || is("curry") || is("async")) return false;
  } else if (kind == T_ERR) {
    if (is("assert")) return run(OP_ERROR_ASSERT, 0, nullptr, nullptr, item);
    if (is("success")) return run(OP_ERROR_SUCCESS, 0, nullptr, nullptr, &scriptTypeBool);
    if (is("error")) return run(OP_ERROR_CODE, 0, nullptr, nullptr, &scriptTypeStr);
    if (is("default")) {
      // Void has no value that could be passed as the fallback, so this is refused before the
      // argument is looked at.
      if (Is(item, T_VOID)) {
        return Fail(p, node, "The 'default' operation cannot be used with error values of type void.\n");
      }
      return run(OP_ERROR_DEFAULT, 1, item, nullptr, item);
    }
  } else if (kind == T_INT) {
    if (is("float")) return run(OP_INT_TO_FLOAT, 0, nullptr, nullptr, &scriptTypeFloat);
    if (is("str")) return run(OP_INT_TO_STRING, 0, nullptr, nullptr, &scriptTypeStr);
  } else if (kind == T_FLOAT) {
    if (is("truncate")) return run(OP_FLOAT_TRUNCATE, 0, nullptr, nullptr, &scriptTypeInt);
  } else if (kind == T_ANYTYPE) {
    if (is("cast")) {
      // The operand is a type and not an expression. It is therefore never passed to ASTSetTypes,
      // and its type field is read directly.
      ASTNode *operand = name->nextSibling;
      if (!operand || operand->kind != N_CAST_TYPE || operand->nextSibling) {
        return Fail(p, node, ":cast() needs exactly one argument, the type to cast to.\n");
      }
      node->operation = OP_ANYTYPE_CAST;
      node->type = operand->type;
      return true;
    }
  } else if (kind == T_STR) {
    if (is("byte")) return run(OP_STRING_BYTE, 1, &scriptTypeInt, nullptr, &scriptTypeInt);
    if (is("slice")) return run(OP_STRING_SLICE, 2, &scriptTypeInt, &scriptTypeInt, &scriptTypeStr);
  }
  ScriptErrorAtNode(p, node, "This type does not have an operation called '%.*s'.\n", (int)name->token.length,
                    name->token.text);
  return false;
}

bool CheckAssignment(Tokenizer *p, ASTNode *node) {
  ASTNode *target = node->firstChild, *value = target->nextSibling;
  // An assignment yields void and not the assigned value, so using one as a condition fails in
  // CheckCondition, which wants a bool or an error value.
  node->type = &scriptTypeVoid;
  const char *message = "The type of the variable being assigned does not match the expression.\n";
  if (target->kind == N_COMMA_LIST) {
    // The targets are typed one at a time here, because ASTSetTypes reports an error for a comma
    // list node itself.
    for (ASTNode *item = target->firstChild; item; item = item->nextSibling) {
      if (!ASTSetTypes(p, item)) return false;
    }
    if (!ASTSetTypes(p, value)) return false;
    const ASTNode *tuple = value->type;
    // The whole tuple must fit: same number of values, and each type equal to its target's.
    // Nothing is converted, so a merely compatible type is refused. The count is checked first
    // because want is stepped along with item and must not run out.
    bool equal = Is(tuple, T_TUPLE) && ASTChildCount(tuple) == ASTChildCount(target);
    const ASTNode *want = equal ? tuple->firstChild : nullptr;
    for (ASTNode *item = target->firstChild; equal && item; item = item->nextSibling, want = want->nextSibling) {
      equal = ASTTypesEqual(item->type, want);
    }
    if (!equal) return Fail(p, node, message);
    target->type = (ASTNode *)tuple;
    return true;
  }
  // The target is typed before the value, as its type is the value's expected type.
  if (!ASTSetTypes(p, target)) return false;
  value->expectedType = target->type;
  if (!ASTSetTypes(p, value)) return false;
  return ConvertTo(p, SlotOf(value), target->type, node, message);
}

bool CheckReturn(Tokenizer *p, ASTNode *node) {
  ASTNode *function = EnclosingFunction(node);
  const ASTNode *result = ASTFunctionResult(function->type);
  ASTNode *value = node->firstChild;
  // The presence of a value is checked against the declared result before the value is typed, so a
  // value in a void function is reported even if the expression has errors of its own.
  if (value && Is(result, T_VOID)) {
    return Fail(p, node, "The function does not return a value ('void'), but the return statement has a return value.\n");
  }
  if (!value) {
    if (!Is(result, T_VOID)) {
      return Fail(p, node, "The function returns a value, but the return statement does not specify a return value.\n");
    }
    return true;
  }
  if (node->kind == N_RETURN_TUPLE) {
    // A wrong count does not stop the loop: the items are still typed, so an error inside one of
    // them is reported ahead of the general mismatch. In that case want stays null and the items
    // get no expected type. Tuple items are compared by equality and not converted, unlike a
    // single return value.
    bool equal = Is(result, T_TUPLE) && ASTChildCount(result) == ASTChildCount(node);
    const ASTNode *want = equal ? result->firstChild : nullptr;
    for (ASTNode *item = value; item; item = item->nextSibling) {
      if (want) item->expectedType = (ASTNode *)want;
      if (!ASTSetTypes(p, item)) return false;
      if (equal) equal = ASTTypesEqual(want, item->type);
      if (want) want = want->nextSibling;
    }
    if (!equal) return Fail(p, node, "The type of the expression does not match the declared return type of the function.\n");
    return true;
  }
  value->expectedType = (ASTNode *)result;
  if (!ASTSetTypes(p, value)) return false;
  return ConvertTo(p, SlotOf(value), result, node, "The type of the expression does not match the return type of the function.\n");
}

bool CheckDeclarationGroup(Tokenizer *p, ASTNode *node) {
  ASTNode *initializer = nullptr;
  int declarations = 0;
  for (ASTNode *child = node->firstChild; child; child = child->nextSibling) {
    // In an assigning group the last child is the initializer, whatever its kind; the variables
    // before it are counted so that they can be compared with the tuple's size.
    if (child->kind == N_VARIABLE && !(node->kind == N_DECLARATION_GROUP_ASSIGN && !child->nextSibling)) {
      if (!ASTSetTypes(p, child)) return false;
      declarations++;
    } else {
      initializer = child;
    }
  }
  if (!initializer) return true;
  if (!ASTSetTypes(p, initializer)) return false;
  const ASTNode *tuple = initializer->type;
  if (!Is(tuple, T_TUPLE)) {
    return Fail(p, node, "You can only use '=' in the declaration group with a function that returns a tuple.\n");
  }
  const ASTNode *item = tuple->firstChild;
  ASTNode *variable = node->firstChild;
  // Stops at the shorter of the two lists, so a type mismatch among the common positions is
  // reported before a wrong count. With three variables and a tuple of two, two pairs are compared
  // and then 3 against 2 fails below.
  for (int i = 1; variable != initializer && item; i++, variable = variable->nextSibling, item = item->nextSibling) {
    if (!ASTTypesEqual(variable->type, item)) {
      ScriptErrorAtNode(p, variable, "The type of value %d in the tuple does not match the declaration type.\n", i);
      return false;
    }
  }
  if (declarations != ASTChildCount(tuple)) {
    return Fail(p, node, "The number of declarations in the group does not match the number of values in the tuple.\n");
  }
  return true;
}

bool CheckForIn(Tokenizer *p, ASTNode *node) {
  // The node has five children in fixed order: the loop variable, the collection, the body, and
  // two hidden variables for the collection and the position.
  ASTNode *variable = node->firstChild, *collection = variable->nextSibling, *body = collection->nextSibling;
  ASTNode *hiddenCollection = body->nextSibling, *hiddenIndex = hiddenCollection->nextSibling;
  if (!ASTSetTypes(p, collection)) return false;
  const ASTNode *type = collection->type;
  if (!Is(type, T_STR) && !IsList(type)) {
    return Fail(p, collection, "The expression on the right of 'in' must be a list or string.\n");
  }
  if (variable->kind != N_VARIABLE) return Fail(p, variable, "The left of a for-in statement must be a variable declaration.\n");
  if (!ASTSetTypes(p, variable)) return false;
  if (Is(type, T_STR) && !Is(variable->type, T_STR)) {
    return Fail(p, variable, "The variable on the left of 'in' must be a 'str' when iterating over a string.\n");
  }
  if (IsList(type) && !ASTTypesEqual(variable->type, type->firstChild)) {
    return Fail(p, variable, "The variable on the left of 'in' must match the type of the items in the list on the right.\n");
  }
  // The hidden variables have no written type, and ASTSetTypes leaves such nodes alone, so this is
  // where they get one.
  hiddenCollection->type = (ASTNode *)type;
  hiddenIndex->type = &scriptTypeInt;
  return ASTSetTypes(p, body);
}

// allowError is set for if and assert, where an error value may stand in for a bool. Loop
// conditions must be a real bool.
bool CheckCondition(Tokenizer *p, ASTNode *condition, bool allowError, const char *message) {
  if (!ASTSetTypes(p, condition)) return false;
  if (Is(condition->type, T_BOOL) || (allowError && Is(condition->type, T_ERR))) return true;
  return Fail(p, condition, message);
}

bool CheckChildren(Tokenizer *p, ASTNode *node) {
  for (ASTNode *child = node->firstChild; child;) {
    ASTNode *next = child->nextSibling;  // a conversion may take the child's place
    if (!ASTSetTypes(p, child)) return false;
    child = next;
  }
  return true;
}

bool BlockReturns(Tokenizer *p, const ASTNode *block);

// Tells whether control cannot run past the end of statement, and reports the statement if it
// might. Only the shape of the tree counts: no values are worked out beyond the literals true and
// false. A reterr as the last statement does not satisfy it.
bool StatementReturns(Tokenizer *p, const ASTNode *statement) {
  switch (statement->kind) {
    case T_RETURN: case N_RETURN_TUPLE:
      return true;
    case T_ASSERT:
      // Only the literal false counts, since such an assertion never lets control continue. Any
      // other asserted expression might hold.
      if (statement->firstChild->kind == T_FALSE) return true;
      break;
    case N_BLOCK: case N_FUNCTION_BODY:
      return BlockReturns(p, statement);
    case T_IF: case N_IF_ERROR: {
      // The branches start at child 1 after an if's condition, but at child 2 after the variable
      // and the value of an if on an error value.
      const ASTNode *then = ASTChild(statement, statement->kind == T_IF ? 1 : 2);
      const ASTNode *otherwise = then->nextSibling;
      if (!otherwise) {
        return Fail(p, statement,
                    "This function returns a value, so this if statement needs an else block which ends with a return "
                    "statement.\n");
      }
      // The else part goes through StatementReturns because it may be another if and not a block.
      // In such a chain each if then needs its own else, down to the last.
      return BlockReturns(p, then) && StatementReturns(p, otherwise);
    }
    case T_WHILE:
      // A loop on the literal true can only be left by a return or a break, so without a break of
      // its own nothing after it is ever reached.
      if (statement->firstChild->kind == T_TRUE && ASTHasNoBreak(statement->firstChild->nextSibling)) return true;
      break;
    default:
      break;
  }
  return Fail(p, statement, "This block needs to end with a return statement.\n");
}

bool BlockReturns(Tokenizer *p, const ASTNode *block) {
  // Only the last statement is examined, so a block with a return followed by an assignment is
  // refused even though the assignment cannot run.
  const ASTNode *last = block->firstChild;
  if (!last) return Fail(p, block, "This block needs to end with a return statement.\n");
  while (last->nextSibling) last = last->nextSibling;
  return StatementReturns(p, last);
}

}  // namespace

// Reads the types that ASTSetTypes stores, so the expression must have been typed first. The whole
// tree must consist of integer literals and the listed operators: 1 << 4 qualifies, while a float
// literal, a call or a name does not, even the name of another constant.
bool ASTIsConstantInteger(const ASTNode *expression) {
  switch (expression->kind) {
    case T_NUMBER_LITERAL: case T_ZERO:
      return IsInt(expression->type);
    case T_ADD: case T_MINUS: case T_ASTERISK: case T_SLASH: case T_BIT_SHIFT_LEFT: case T_BIT_SHIFT_RIGHT:
    case T_BITWISE_OR: case T_BITWISE_AND: case T_BITWISE_XOR:
      return IsInt(expression->type) && ASTIsConstantInteger(expression->firstChild) &&
             ASTIsConstantInteger(expression->firstChild->nextSibling);
    case T_NEGATE: case T_BITWISE_NOT:
      return IsInt(expression->type) && ASTIsConstantInteger(expression->firstChild);
    default:
      return false;
  }
}

// Pass the loop's body and not the loop: a loop node answers true at once, because a break inside
// a nested loop leaves only that loop.
bool ASTHasNoBreak(const ASTNode *body) {
  if (body->kind == T_BREAK) return false;
  if (body->kind == T_WHILE || body->kind == T_FOR || body->kind == N_FOR_IN) return true;
  for (const ASTNode *child = body->firstChild; child; child = child->nextSibling) {
    if (!ASTHasNoBreak(child)) return false;
  }
  return true;
}

// Takes the module's root node. External functions are skipped, and void functions may simply run
// off their end. The first child of every remaining function is taken as its body.
bool ASTCheckForReturnStatements(Tokenizer *parser, ASTNode *node) {
  for (ASTNode *declaration = node->firstChild; declaration; declaration = declaration->nextSibling) {
    if (declaration->kind != N_FUNCTION || declaration->external) continue;
    if (Is(ASTFunctionResult(declaration->type), T_VOID)) continue;
    if (!BlockReturns(parser, declaration->firstChild)) return false;
  }
  return true;
}

// Checks the tree below node and leaves each expression's type in node->type. Information flows
// both ways: a parent sets expectedType before the call, and reads type after it. Statements are
// only checked and mostly get no type. A conversion may replace a child in its parent's list while
// the parent is being checked, so pointers to children should be read again afterwards.
bool ASTSetTypes(Tokenizer *p, ASTNode *node) {
  switch (node->kind) {
    case N_MODULE_ROOT: case N_FUNCTION_BODY: case N_BLOCK: case N_DECLARATION_GROUP:
      return CheckChildren(p, node);
    case N_FUNCTION:
      return !node->firstChild || ASTSetTypes(p, node->firstChild);
    // Nothing below these nodes is visited. Fields and type declarations have no expressions to
    // check here, and a conversion node keeps the type it already has.
    case T_IMPORT: case T_FUNCTYPE: case T_STRUCT: case T_HANDLETYPE: case T_BREAK: case T_CONTINUE:
    case N_HIDDEN_VARIABLE: case N_TO_ERROR: case N_TO_ANYTYPE:
      return true;
    case T_INTTYPE:
      for (ASTNode *constant = node->firstChild; constant; constant = constant->nextSibling) {
        // Typing comes first because the constant test relies on the stored types.
        if (!ASTSetTypes(p, constant->firstChild)) return false;
        if (!ASTIsConstantInteger(constant->firstChild)) {
          return Fail(p, constant->firstChild, "The expression is not a constant integer.\n");
        }
        // The constant takes the inttype itself as its type, and CheckIdentifier then hands that
        // on to each use of the constant's name.
        constant->type = node;
      }
      return true;
    case N_VARIABLE: {
      ASTNode *initializer = node->firstChild;
      if (!initializer) return true;
      initializer->expectedType = node->type;
      if (!ASTSetTypes(p, initializer)) return false;
      // The initializer is the variable's first child, so its slot is known without a search.
      return ConvertTo(p, &node->firstChild, node->type, node,
                       "The type of the variable being assigned does not match the expression.\n");
    }
    case N_DECLARATION_GROUP_ASSIGN:
      return CheckDeclarationGroup(p, node);
    case T_IF:
      if (!CheckCondition(p, node->firstChild, true,
                          "The expression used for the condition must evaluate to a boolean or error value.\n")) {
        return false;
      }
      for (ASTNode *branch = node->firstChild->nextSibling; branch; branch = branch->nextSibling) {
        if (!ASTSetTypes(p, branch)) return false;
      }
      return true;
    case N_IF_ERROR: {
      ASTNode *variable = node->firstChild, *value = variable->nextSibling;
      if (!ASTSetTypes(p, value)) return false;
      if (!Is(value->type, T_ERR)) {
        return Fail(p, value, "The expression used for the condition must evaluate to a error type.\n");
      }
      // The variable receives the value inside the error, so its type is compared with the error
      // type's child: an error over int needs an int variable. No conversion is tried.
      if (!ASTTypesEqual(value->type->firstChild, variable->type)) {
        return Fail(p, variable, "The variable declaration type must match the error value.\n");
      }
      for (ASTNode *branch = value->nextSibling; branch; branch = branch->nextSibling) {
        if (!ASTSetTypes(p, branch)) return false;
      }
      return true;
    }
    case T_WHILE:
      return CheckCondition(p, node->firstChild, false,
                            "The expression used for the condition must evaluate to a boolean.\n") &&
             ASTSetTypes(p, node->firstChild->nextSibling);
    case T_FOR: {
      // The four parts are read by position and none is tested for null, so each must be present
      // in the tree, in this order.
      ASTNode *first = node->firstChild, *condition = first->nextSibling;
      ASTNode *step = condition->nextSibling, *body = step->nextSibling;
      return ASTSetTypes(p, first) &&
             CheckCondition(p, condition, false, "The expression used for the condition must evaluate to a boolean.\n") &&
             ASTSetTypes(p, step) && ASTSetTypes(p, body);
    }
    case N_FOR_IN:
      return CheckForIn(p, node);
    case T_RETURN: case N_RETURN_TUPLE:
      return CheckReturn(p, node);
    case T_ASSERT:
      return CheckCondition(p, node->firstChild, true,
                            "The asserted expression must evaluate to a boolean or error value.\n");
    case T_RETERR: {
      // Both the function's result and the expression must be error types, but the value types
      // inside them are not compared. An error over int can thus be used in a function that
      // returns an error over str.
      const ASTNode *result = ASTFunctionResult(EnclosingFunction(node)->type);
      if (!Is(result, T_ERR)) return Fail(p, node, "'reterr' can only be used in functions that return an error value.\n");
      if (!ASTSetTypes(p, node->firstChild)) return false;
      if (!Is(node->firstChild->type, T_ERR)) return Fail(p, node->firstChild, "The expression must be an error value.\n");
      return true;
    }

    case T_STRING_LITERAL:
      node->type = &scriptTypeStr;
      return true;
    case N_INTERPOLATION: {
      if (!CheckChildren(p, node)) return false;
      // Child 1 is the inserted expression, and the only one whose type is tested here. Besides
      // the plain types and inttypes, a list converts only if its items are int.
      const ASTNode *type = Concrete(ASTChild(node, 1)->type);
      bool convertible = Is(type, T_INT) || Is(type, T_FLOAT) || Is(type, T_BOOL) || Is(type, T_STR) ||
                         Is(type, T_INTTYPE) || (IsList(type) && Is(type->firstChild, T_INT));
      if (!convertible) return Fail(p, ASTChild(node, 1), "The expression cannot be converted to a string.\n");
      node->type = &scriptTypeStr;
      return true;
    }
    case T_NUMBER_LITERAL: {
      bool isFloat = false;
      // The setting that makes integer-looking literals floats does not reach the base library's
      // own source. A token without a module is treated like one from outside the base library.
      bool floats = scriptCompile.numbersAreFloats && !(node->token.module && node->token.module->isBaseModule);
      const char *message = NumberLiteralCheck(node->token.text, node->token.length, floats, &isFloat);
      if (message) return Fail(p, node, message);
      node->type = isFloat ? &scriptTypeFloat : &scriptTypeInt;
      return true;
    }
    case T_ZERO:
      node->type = &scriptTypeZero;
      return true;
    case T_NULL:
      node->type = &scriptTypeNull;
      return true;
    case T_TRUE: case T_FALSE:
      node->type = &scriptTypeBool;
      return true;
    case T_SUCCESS:
      node->type = &scriptTypeErrorVoid;
      return true;
    case N_IDENTIFIER:
      return CheckIdentifier(p, node);
    case T_ADD: case T_MINUS: case T_ASTERISK: case T_SLASH: case T_GREATER_THAN: case T_LESS_THAN:
    case T_GT_OR_EQUAL: case T_LT_OR_EQUAL: case T_DOUBLE_EQUALS: case T_NOT_EQUALS: case T_LOGICAL_AND:
    case T_LOGICAL_OR: case T_BIT_SHIFT_LEFT: case T_BIT_SHIFT_RIGHT: case T_BITWISE_OR: case T_BITWISE_AND:
    case T_BITWISE_XOR:
      return CheckBinary(p, node);
    case T_NEGATE: case T_BITWISE_NOT: {
      if (!ASTSetTypes(p, node->firstChild)) return false;
      const ASTNode *type = Concrete(node->firstChild->type);
      // An inttype is refused here although the binary operators take it. Since Concrete was
      // applied, negating the zero literal gives an int.
      if (!Is(type, T_INT) && !Is(type, T_FLOAT)) {
        ScriptErrorAtNode(p, node, "Expected a int or float for the %s operator.\n",
                          node->kind == T_NEGATE ? "unary negate '-'" : "bitwise not '~'");
        return false;
      }
      node->type = (ASTNode *)type;
      return true;
    }
    case T_LOGICAL_NOT:
      if (!ASTSetTypes(p, node->firstChild)) return false;
      if (!Is(node->firstChild->type, T_BOOL)) return Fail(p, node, "Expected a bool for the logical not '!' operator.\n");
      node->type = &scriptTypeBool;
      return true;
    case T_EQUALS:
      return CheckAssignment(p, node);
    case N_COMMA_LIST:
      // Reached only when the list stands somewhere other than on the left of an assignment,
      // because CheckAssignment handles its items itself.
      return Fail(p, node,
                  "A comma separated list of expressions can only be used to assign a tuple return value to "
                  "variables.\n");
    case N_CALL:
      return CheckCall(p, node);
    case T_DOT: {
      ASTNode *left = node->firstChild, *field = left->nextSibling;
      if (!ASTSetTypes(p, left)) return false;
      if (!Is(left->type, T_STRUCT)) {
        return Fail(p, node,
                    "This expression is not a struct or an imported module. You cannot use the '.' operator on it.\n");
      }
      int index = 0;
      // The right side is looked up by its text among the struct's fields and is not typed as an
      // expression. The position found goes into slotIndex, as it does for pairs in a struct
      // initializer.
      const ASTNode *declaration = FindField(left->type, field->token, &index);
      if (!declaration) {
        ScriptErrorAtNode(p, node, "The field '%.*s' is not in the struct '%.*s'.\n", (int)field->token.length,
                          field->token.text, (int)left->type->token.length, left->type->token.text);
        return false;
      }
      node->slotIndex = index;
      node->type = declaration->type;
      return true;
    }
    case N_INDEX: {
      ASTNode *container = node->firstChild, *index = container->nextSibling;
      if (!ASTSetTypes(p, container) || !ASTSetTypes(p, index)) return false;
      const ASTNode *type = container->type;
      if (Is(type, T_STR) || IsList(type) || IsMap(type)) {
        bool strKey = Is(type, N_MAP_STR_TYPE);
        if (strKey ? !Is(index->type, T_STR) : !IsInt(index->type)) {
          ScriptErrorAtNode(p, index, "The index must be a %s.\n", strKey ? "string" : "integer");
          return false;
        }
        // Indexing a string gives a str again. For lists and maps the first child of the type is
        // the item or value type, so a map read this way yields the plain value and not an error
        // value as :get() does.
        node->type = Is(type, T_STR) ? &scriptTypeStr : type->firstChild;
        return true;
      }
      return Fail(p, node, "The expression being indexed must be a string, list or map.\n");
    }
    case N_CONDITIONAL: {
      // The condition is the middle child but is typed first, so its errors come first. Both
      // values then receive the expectation of the whole expression, which lets either of them be
      // an empty initializer.
      ASTNode *value = node->firstChild, *condition = value->nextSibling, *other = condition->nextSibling;
      if (!ASTSetTypes(p, condition)) return false;
      if (!Is(condition->type, T_BOOL)) return Fail(p, condition, "Expected a bool for the ternary operator condition.\n");
      value->expectedType = other->expectedType = node->expectedType;
      if (!ASTSetTypes(p, value) || !ASTSetTypes(p, other)) return false;
      if (!ASTTypesEqual(value->type, other->type)) {
        return Fail(p, node, "The types of the values of the ternary operator must match.\n");
      }
      node->type = value->type;
      return true;
    }
    case T_NEW: {
      // The type to create is already on the node and is only validated. Only an error has a child
      // to check, its message.
      const ASTNode *type = node->type;
      if (!(IsList(type) || IsMap(type) || Is(type, T_STRUCT) || Is(type, T_ERR))) {
        return Fail(p, node,
                    "This type is not a struct, map, list or error. 'new' is used to create new instances of "
                    "structs, maps, lists and errors.\n");
      }
      if (Is(type, T_ERR)) {
        if (!ASTSetTypes(p, node->firstChild)) return false;
        if (!Is(node->firstChild->type, T_STR)) return Fail(p, node->firstChild, "The error message should be a string.\n");
      }
      return true;
    }
    case T_AWAIT:
      if (!ASTSetTypes(p, node->firstChild)) return false;
      // The null literal is excluded by a test of its own, because a literal's type can compare
      // equal to a concrete one.
      if (!ASTTypesEqual(node->firstChild->type, &scriptTypeIntList) || Is(node->firstChild->type, N_NULL_TYPE)) {
        return Fail(p, node, "Expected a list of task IDs to wait on.\n");
      }
      node->type = &scriptTypeInt;
      return true;
    case N_LIST_INITIALIZER:
      return CheckListInitializer(p, node);
    // This kind covers map initializers as well as struct initializers; the expected type decides
    // which one it is.
    case N_STRUCT_INITIALIZER:
      return CheckKeyedInitializer(p, node);
    case T_COLON:
      return CheckOperation(p, node);
    default:
      // A kind without a case is only printed and counts as checked, with its type left as it was,
      // so a new node kind needs a case above.
      fprintf(stderr, "ASTSetTypes %d\n", node->kind);
      return true;
  }
}

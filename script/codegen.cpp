// Code builder. Evaluation order is part of the language: call arguments last to first, then the
// callee; an assignment's value before its target's container and index.
#include "script/codegen.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "script/checker.h"
#include "script/diagnostics.h"
#include "script/literals.h"
#include "script/scopes.h"
#include "script/types.h"

namespace {

// Block writes its slot count as a 16-bit operand, so this limit must stay below 65536. The error
// text in Block repeats the number in words and has to change with it.
constexpr uint32_t kMaxBlockSlots = 10000;
// With at most 1000 fields, indexes run from 0 to 999 and their complements from -1 to -1000, so
// both fit the 16-bit operand of a field load. TooManyFields repeats the number in its message.
constexpr int kMaxStructFields = 1000;

// The emitters copy a value's bytes as they lie in memory: operands are in the host's byte order
// and unaligned, and a reader must use the same widths.
void Emit8(FunctionBuilder *b, uint8_t value) { ByteBufferAppend(b, &value, 1); }
void Emit16(FunctionBuilder *b, uint16_t value) { ByteBufferAppend(b, &value, 2); }
void Emit32(FunctionBuilder *b, uint32_t value) { ByteBufferAppend(b, &value, 4); }
void Emit64(FunctionBuilder *b, uint64_t value) { ByteBufferAppend(b, &value, 8); }

// Must run before the opcode is appended, so that the recorded position is the instruction's first
// byte. The buffer only grows, so positions ascend, which the binary search in
// FunctionBuilderLineAt depends on. A second call at the same position keeps the first entry.
void AddLine(FunctionBuilder *b, const ASTNode *node) {
  if (b->lineCount && b->lines[b->lineCount - 1].position == (int32_t)b->length) return;
  if (b->lineCount == b->lineCapacity) {
    b->lineCapacity = b->lineCount * 2 + 4;
    b->lines = (ScriptLineEntry *)ScriptReallocate(b->lines, b->lineCapacity * sizeof(ScriptLineEntry));
  }
  b->lines[b->lineCount++] = {b->module, (int32_t)b->length, node->token.line, b->function};
}

// An instruction; every one that can stop the run gets a line entry first (jumps too: a taken jump
// spends the run's instruction budget).
void Op(FunctionBuilder *b, uint8_t opcode, const ASTNode *node) {
  if (opcode != OP_DROP_LOCALS && node) AddLine(b, node);
  Emit8(b, opcode);
}

// Emits a jump whose target is not known yet and returns the position of its four-byte operand,
// not of its opcode. The zero written here is a placeholder, so every result must reach PatchJump.
uint32_t JumpFrom(FunctionBuilder *b, uint8_t opcode, const ASTNode *node) {
  Op(b, opcode, node);
  uint32_t at = b->length;
  Emit32(b, 0);
  return at;
}

// The offset counts from the operand itself, not from the end of the instruction. An operand at 11
// with target 40 stores 29; one at 41 with target 11 wraps in the unsigned subtraction and becomes
// -30 as a signed value.
void PatchJump(FunctionBuilder *b, uint32_t at, uint32_t target) {
  int32_t offset = (int32_t)(target - at);
  memcpy(b->data + at, &offset, 4);
}

void JumpTo(FunctionBuilder *b, uint32_t target, const ASTNode *node) {
  uint32_t at = JumpFrom(b, OP_JUMP, node);
  PatchJump(b, at, target);
}

void Constant(FunctionBuilder *b, uint64_t value, const ASTNode *node) {
  Op(b, OP_CONSTANT, node);
  Emit64(b, value);
}

// Only emits code and leaves localCount alone, because after a break the rest of the block still
// has its slots. A count of 70000 gives two instructions, for 65535 and 4465; a count of zero
// gives none.
void DropLocals(FunctionBuilder *b, int32_t count, const ASTNode *node) {
  // Nested blocks can hold more slots together than one operand counts.
  while (count > 0) {
    int32_t chunk = count > UINT16_MAX ? UINT16_MAX : count;
    Op(b, OP_DROP_LOCALS, node);
    Emit16(b, (uint16_t)chunk);
    count -= chunk;
  }
}

bool Fail(Tokenizer *p, const ASTNode *node, const char *message) {
  ScriptErrorAtNode(p, node, "%s", message);
  return false;
}

// A literal 0 has a type of its own until its context settles it; where code needs a real type it
// counts as int. Null passes through.
const ASTNode *Concrete(const ASTNode *type) {
  return type && type->kind == N_ZERO_TYPE ? &scriptTypeInt : type;
}

bool IsHeap(const ASTNode *type) { return type && ASTIsHeapType(type); }

// True means that the error has already been reported, so the caller just returns false.
bool TooManyFields(Tokenizer *p, const ASTNode *structType, const ASTNode *node) {
  if (ASTChildCount(ASTTypeDeclaration(structType)) <= kMaxStructFields) return false;
  ScriptErrorAtNode(p, node, "The struct exceeds the maximum number of fields (1000).\n");
  return true;
}

// The field operand of 46 and 133; the struct has at most 1000 fields (TooManyFields).
int16_t FieldOperand(const ASTNode *structType, int index) {
  // The sign tells the run time whether the field holds a heap value: plain field 3 gives 3, heap
  // field 3 gives -4. The complement is used rather than the negative because field 0 must differ
  // too: ~0 is -1.
  const ASTNode *field = ASTChild(ASTTypeDeclaration(structType), index);
  return (int16_t)(IsHeap(field->type) ? ~index : index);
}

bool Expression(Tokenizer *p, ASTNode *node, FunctionBuilder *b);
bool Statement(Tokenizer *p, ASTNode *node, FunctionBuilder *b);

// Relies on StoreTarget having just set the pending store. List and map stores find container and
// index on the stack, so only variable and field stores carry an operand.
void EmitPendingStore(FunctionBuilder *b, const ASTNode *node) {
  Op(b, b->pendingStoreOpcode, node);
  if (b->pendingStoreOpcode == OP_STORE || b->pendingStoreOpcode == OP_FIELD_STORE) {
    Emit32(b, (uint32_t)b->pendingStoreOperand);
  }
}

// The arguments of a call or an operation, last to first (at most 20, so the recursion is shallow).
bool ArgumentsReversed(Tokenizer *p, ASTNode *argument, FunctionBuilder *b) {
  if (!argument) return true;
  // The recursion reaches the last sibling before it emits anything, so for arguments a, b, c the
  // code runs c, b, a and leaves a on top of the stack.
  return ArgumentsReversed(p, argument->nextSibling, b) && Expression(p, argument, b);
}

// A null or 0 literal on the left says nothing about the operation, so the right side decides: 0 <
// x with a float x is a float comparison. When both sides are 0 the result is int.
const ASTNode *OperandType(const ASTNode *binary) {
  const ASTNode *left = binary->firstChild->type, *right = binary->firstChild->nextSibling->type;
  bool literal = left && (left->kind == N_NULL_TYPE || left->kind == N_ZERO_TYPE);
  return Concrete(literal ? right : left);
}

// Token codes double as the opcodes of the integer and general operations, so the kind is returned
// unchanged by default. The float opcodes lie at a fixed distance, 100 for arithmetic and 91 for
// comparisons; reordering either the tokens or the opcodes breaks this mapping.
uint8_t BinaryOpcode(const ASTNode *node) {
  const ASTNode *type = OperandType(node);
  uint8_t kind = node->kind;
  bool arithmetic = kind >= T_ADD && kind <= T_SLASH;
  bool comparison = kind >= T_GREATER_THAN && kind <= T_NOT_EQUALS;
  if (type && type->kind == T_FLOAT) {
    if (arithmetic) return (uint8_t)(kind + 100);
    if (comparison) return (uint8_t)(kind + 91);
  }
  if (type && type->kind == T_STR) {
    if (kind == T_ADD) return OP_CONCATENATE;
    if (kind == T_DOUBLE_EQUALS) return OP_STRING_EQUAL;
    if (kind == T_NOT_EQUALS) return OP_STRING_NOT_EQUAL;
  }
  return kind;
}

// Picks the operand of OP_NEW. Containers and errors have a managed variant for heap items; an
// error type without a value child takes the plain one, since IsHeap accepts null.
int16_t NewKind(const ASTNode *type) {
  const ASTNode *item = type->firstChild;
  switch (type->kind) {
    case N_LIST_TYPE: return IsHeap(item) ? NEW_LIST_MANAGED : NEW_LIST;
    case N_MAP_INT_TYPE: return IsHeap(item) ? NEW_MAP_INT_MANAGED : NEW_MAP_INT;
    case N_MAP_STR_TYPE: return IsHeap(item) ? NEW_MAP_STR_MANAGED : NEW_MAP_STR;
    case T_ERR: return IsHeap(item) ? NEW_FAILURE_MANAGED : NEW_FAILURE;
    // What remains is a struct, described by its field count. New checks the limit beforehand, so
    // the count fits 16 bits.
    default: return (int16_t)ASTChildCount(ASTTypeDeclaration(type));
  }
}

// For an error type the caller must already have emitted the error code, as Reterr and the T_NEW
// case do.
bool New(Tokenizer *p, const ASTNode *type, const ASTNode *node, FunctionBuilder *b) {
  if (type->kind == T_STRUCT && TooManyFields(p, type, node)) return false;
  Op(b, OP_NEW, node);
  Emit16(b, (uint16_t)NewKind(type));
  return true;
}

// The new container stays at the bottom of the stack the whole time. Each store works on a
// duplicate of the reference, and the last reference left is the value of the expression.
bool Initializer(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  const ASTNode *type = node->type;
  if (!New(p, type, node, b)) return false;
  if (node->kind == N_LIST_INITIALIZER) {
    int count = ASTChildCount(node);
    // The list gets its full length first, since the items are then stored by index rather than
    // appended. An empty list needs no resize.
    if (count) {
      Op(b, OP_DUPLICATE, node);
      Constant(b, (uint64_t)count, node);
      Op(b, OP_LIST_RESIZE, node);
    }
    int index = 0;
    for (ASTNode *item = node->firstChild; item; item = item->nextSibling, index++) {
      Op(b, OP_DUPLICATE, item);
      if (!Expression(p, item, b)) return false;
      // Stores take value, container and index in that order from the bottom up, as Assignment
      // leaves them. The duplicate was pushed before the value, so the two must change places.
      Op(b, OP_SWAP, item);
      Constant(b, (uint64_t)index, item);
      Op(b, OP_LIST_STORE, item);
    }
    return true;
  }
  for (ASTNode *pair = node->firstChild; pair; pair = pair->nextSibling) {
    ASTNode *key = pair->firstChild, *value = key->nextSibling;
    Op(b, OP_DUPLICATE, pair);
    if (!Expression(p, value, b)) return false;
    Op(b, OP_SWAP, pair);
    // A struct's key is a field name and is not evaluated; the pair's slotIndex holds the field's
    // index. A map's key is an expression and runs after its value.
    if (type->kind == T_STRUCT) {
      Op(b, OP_FIELD_STORE, pair);
      // The cast through int32_t extends the sign, so the -4 of a heap field stays -4 in the
      // 32-bit operand.
      Emit32(b, (uint32_t)(int32_t)FieldOperand(type, pair->slotIndex));
    } else {
      if (!Expression(p, key, b)) return false;
      Op(b, type->kind == N_MAP_STR_TYPE ? OP_MAP_STR_STORE : OP_MAP_INT_STORE, pair);
    }
  }
  return true;
}

// The receiver is evaluated before the arguments and ends up beneath them, unlike the callee of a
// call, which comes last and lies on top.
bool Operation(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *receiver = node->firstChild, *name = receiver->nextSibling;
  if (!Expression(p, receiver, b)) return false;
  if (node->operation == OP_ANYTYPE_CAST) {
    Op(b, OP_ANYTYPE_CAST, node);
    // The address of the type node is built into the code, so the syntax tree's types must live as
    // long as the code does.
    Emit64(b, (uint64_t)(uintptr_t)node->type);
    return true;
  }
  // The sibling after the receiver is the operation's name, which produces no code; the arguments
  // start behind it.
  if (!ArgumentsReversed(p, name->nextSibling, b)) return false;
  Op(b, node->operation, node);
  return true;
}

// Emits a store target's container and index and sets the pending store.
bool StoreTarget(Tokenizer *p, ASTNode *target, FunctionBuilder *b) {
  switch (target->kind) {
    case N_IDENTIFIER:
      // A plain variable needs nothing on the stack, so this emits no code and only sets the
      // pending store.
      return FunctionBuilderAssignment(p, b, target, true);
    case N_INDEX: {
      ASTNode *container = target->firstChild;
      const ASTNode *type = container->type;
      if (type->kind == T_STR) return Fail(p, target, "Strings cannot be modified.\n");
      if (!Expression(p, container, b) || !Expression(p, container->nextSibling, b)) return false;
      // Set only after container and index have been emitted. These opcodes have no operand, so
      // pendingStoreOperand keeps its old value, which EmitPendingStore does not read here.
      b->pendingStoreOpcode = type->kind == N_LIST_TYPE      ? OP_LIST_STORE
                              : type->kind == N_MAP_STR_TYPE ? OP_MAP_STR_STORE
                                                             : OP_MAP_INT_STORE;
      return true;
    }
    case T_DOT:
      if (!Expression(p, target->firstChild, b) || TooManyFields(p, target->firstChild->type, target)) return false;
      b->pendingStoreOpcode = OP_FIELD_STORE;
      b->pendingStoreOperand = FieldOperand(target->firstChild->type, target->slotIndex);
      return true;
    default:
      return Fail(p, target, "A value cannot be assigned to this expression. Try putting a variable name here.\n");
  }
}

bool Assignment(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *target = node->firstChild, *value = target->nextSibling;
  // The value is on the stack before any code of the target runs, which gives the value,
  // container, index order that the stores expect.
  if (!Expression(p, value, b)) return false;
  if (target->kind != N_COMMA_LIST) return StoreTarget(p, target, b) && (EmitPendingStore(b, node), true);
  // The values lie first to last on the stack: store them last to first.
  int count = ASTChildCount(target);
  // Each target's container and index are evaluated right before its own store, so with two
  // targets the expressions inside the second one run before those of the first.
  for (int i = count - 1; i >= 0; i--) {
    if (!StoreTarget(p, ASTChild(target, i), b)) return false;
    EmitPendingStore(b, node);
  }
  return true;
}

// How many values an expression statement leaves that are popped, or -1 when its result is unused.
int StatementResultPops(const ASTNode *node) {
  const ASTNode *type = node->type;
  switch (node->kind) {
    case T_EQUALS:
      return 0;
    case N_CALL:
      // A call without a result type is treated like a void one. A tuple leaves one stack value
      // per member, and each needs its own pop.
      if (!type || type->kind == T_VOID) return 0;
      return type->kind == T_TUPLE ? ASTChildCount(type) : 1;
    case T_AWAIT:
      return 1;
    case T_COLON:
      // These deletions are useful for their effect alone, so their result may be ignored and is
      // popped. Other ':' operations pass as statements only when they are void.
      if (node->operation == OP_LIST_FIND_AND_DELETE || node->operation == OP_LIST_FIND_AND_DELETE_STR ||
          node->operation == OP_MAP_INT_DELETE || node->operation == OP_MAP_STR_DELETE) {
        return 1;
      }
      break;
    default:
      break;
  }
  return type && type->kind == T_VOID ? 0 : -1;
}

bool ExpressionStatement(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  int pops = StatementResultPops(node);
  if (pops < 0) return Fail(p, node, "The result of the expression is unused.\n");
  if (node->kind == T_EQUALS) return Assignment(p, node, b);
  if (!Expression(p, node, b)) return false;
  while (pops--) Op(b, OP_POP, node);
  return true;
}

bool Block(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  Scope *scope = node->scope;
  uint32_t count = 0;
  for (uint32_t i = 0; i < scope->count; i++) {
    // Arguments can be in the same scope, but FunctionBuilderRecurse has already given them slots;
    // counting them again would reserve them twice.
    ASTNode *entry = scope->entries[i];
    if (ScopeIsSlotDeclaration(entry) && entry->kind != N_ARGUMENT) count++;
  }
  if (count > kMaxBlockSlots) {
    return Fail(p, node, "There are too many variables in this scope (the maximum is 10000).\n");
  }
  if (count) {
    // The operands are a 16-bit count and then one byte per slot, 1 for a heap type and 0
    // otherwise, in the order in which the slots are numbered.
    Op(b, OP_BLOCK_ENTRY, node);
    Emit16(b, (uint16_t)count);
    for (uint32_t i = 0; i < scope->count; i++) {
      ASTNode *entry = scope->entries[i];
      if (!ScopeIsSlotDeclaration(entry) || entry->kind == N_ARGUMENT) continue;
      // Slots continue from those already in use, starting at 1. In a function with two arguments
      // the first block's variables get 3, 4 and so on, and a later sibling block uses the same
      // numbers again.
      entry->slotIndex = ++b->localCount;
      Emit8(b, IsHeap(entry->type));
    }
  }
  for (ASTNode *statement = node->firstChild; statement; statement = statement->nextSibling) {
    if (!Statement(p, statement, b)) return false;
  }
  // Serves the path that runs off the end of the block. Break and continue emit their own drop
  // before they jump and never get here.
  DropLocals(b, (int32_t)count, node);
  b->localCount -= (int32_t)count;
  return true;
}

// A loop body; its break and continue jumps are patched by the loop once the targets are known.
bool LoopBody(Tokenizer *p, ASTNode *body, FunctionBuilder *b) {
  // The base is the number of slots in use outside the body, so break and continue drop only what
  // was declared inside it. The old base is saved because loops nest.
  int32_t savedBase = b->loopLocalBase;
  b->loopLocalBase = b->localCount;
  b->loopDepth++;
  bool ok = Statement(p, body, b);
  b->loopLocalBase = savedBase;
  b->loopDepth--;
  return ok;
}

// Writes the jump's position only on success. A condition of error type is first turned into a
// test for success, so it counts as true when there is no error.
bool ConditionJump(Tokenizer *p, ASTNode *condition, FunctionBuilder *b, uint32_t *jump) {
  if (!Expression(p, condition, b)) return false;
  if (condition->type && condition->type->kind == T_ERR) Op(b, OP_ERROR_SUCCESS, condition);
  *jump = JumpFrom(b, OP_JUMP_IF_FALSE, condition);
  return true;
}

bool If(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *condition = node->firstChild, *then = condition->nextSibling, *otherwise = then->nextSibling;
  uint32_t toElse;
  if (!ConditionJump(p, condition, b, &toElse) || !Statement(p, then, b)) return false;
  if (!otherwise) {
    PatchJump(b, toElse, b->length);
    return true;
  }
  // Without this jump the first branch would run on into the else branch.
  uint32_t toEnd = JumpFrom(b, OP_JUMP, node);
  PatchJump(b, toElse, b->length);
  if (!Statement(p, otherwise, b)) return false;
  PatchJump(b, toEnd, b->length);
  return true;
}

bool IfError(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *variable = node->firstChild, *value = variable->nextSibling;
  ASTNode *then = value->nextSibling, *otherwise = then->nextSibling;
  if (!Expression(p, value, b)) return false;
  // The test consumes one copy and leaves the other for whichever branch follows. On success
  // OP_ERROR_ASSERT replaces that copy with the contained value, which the store takes off the
  // stack.
  Op(b, OP_DUPLICATE, value);
  Op(b, OP_ERROR_SUCCESS, value);
  uint32_t toFailure = JumpFrom(b, OP_JUMP_IF_FALSE, value);
  Op(b, OP_ERROR_ASSERT, value);
  Op(b, OP_STORE, variable);
  Emit32(b, (uint32_t)-variable->slotIndex);
  if (!Statement(p, then, b)) return false;
  uint32_t toEnd = JumpFrom(b, OP_JUMP, node);
  PatchJump(b, toFailure, b->length);
  // On failure the copy is still there. The success path has already used it up and jumps past
  // this pop, so both paths end at the same stack depth.
  Op(b, OP_POP, node);
  if (otherwise && !Statement(p, otherwise, b)) return false;
  PatchJump(b, toEnd, b->length);
  return true;
}

bool While(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *condition = node->firstChild, *body = condition->nextSibling;
  // The start lies before the condition, so each round and each continue evaluates it again.
  uint32_t start = b->length, toEnd;
  if (!ConditionJump(p, condition, b, &toEnd)) return false;
  if (!LoopBody(p, body, b)) return false;
  JumpTo(b, start, node);
  PatchJump(b, toEnd, b->length);
  // Can only run after the body has been emitted, because each break and continue node records its
  // jump's position at that time.
  FunctionBuilderPatchJumps(body, b, b->length, start);
  return true;
}

bool StepOrFirst(Tokenizer *p, ASTNode *node, FunctionBuilder *b, bool first) {
  if (first && node->kind != N_VARIABLE && node->kind != N_DECLARATION_GROUP &&
      node->kind != N_DECLARATION_GROUP_ASSIGN && node->kind != T_EQUALS) {
    return Fail(p, node, "The first section of a for statement must be a variable declaration or an assignment.\n");
  }
  // The first section goes through Statement because it may declare variables. The step must be an
  // expression whose result is used or may be dropped.
  return first ? Statement(p, node, b) : ExpressionStatement(p, node, b);
}

bool For(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *first = node->firstChild, *condition = first->nextSibling;
  ASTNode *step = condition->nextSibling, *body = step->nextSibling;
  if (!StepOrFirst(p, first, b, true)) return false;
  uint32_t start = b->length, toEnd;
  if (!ConditionJump(p, condition, b, &toEnd)) return false;
  if (!LoopBody(p, body, b)) return false;
  // The step precedes the body in the tree but follows it in the code. Continue has to land here;
  // a jump to the condition would skip the step.
  uint32_t stepAt = b->length;
  if (!StepOrFirst(p, step, b, false)) return false;
  JumpTo(b, start, node);
  PatchJump(b, toEnd, b->length);
  FunctionBuilderPatchJumps(body, b, b->length, stepAt);
  return true;
}

// Frame slots are written as negative operands, slot 3 as -3, which sets them apart from the
// globals, whose operands start at 0.
void LoadLocal(FunctionBuilder *b, const ASTNode *variable, const ASTNode *node) {
  Op(b, OP_LOAD, node);
  Emit32(b, (uint32_t)-variable->slotIndex);
}

void StoreLocal(FunctionBuilder *b, const ASTNode *variable, const ASTNode *node) {
  Op(b, OP_STORE, node);
  Emit32(b, (uint32_t)-variable->slotIndex);
}

// Two hidden variables hold the collection and the position. The collection expression therefore
// runs once, and assigning to the loop variable in the body does not disturb the iteration.
bool ForIn(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *variable = node->firstChild, *collection = variable->nextSibling, *body = collection->nextSibling;
  ASTNode *items = body->nextSibling, *index = items->nextSibling;
  if (variable->kind != N_VARIABLE) return Fail(p, node, "The left of a for-in statement must be a variable declaration.\n");
  if (!Expression(p, collection, b)) return false;
  StoreLocal(b, items, node);
  Constant(b, 0, node);
  StoreLocal(b, index, node);
  // The length is read anew before every iteration, so items added by the body are visited.
  uint32_t start = b->length;
  LoadLocal(b, index, node);
  LoadLocal(b, items, node);
  Op(b, OP_LENGTH, node);
  // Compares index < length. With two items the body runs for 0 and 1, and at 2 the test fails and
  // the jump leaves the loop; an empty collection never enters the body.
  Op(b, OP_INT_LESS, node);
  uint32_t toEnd = JumpFrom(b, OP_JUMP_IF_FALSE, node);
  LoadLocal(b, items, node);
  LoadLocal(b, index, node);
  Op(b, collection->type->kind == T_STR ? OP_STRING_INDEX : OP_LIST_LOAD, node);
  StoreLocal(b, variable, node);
  if (!LoopBody(p, body, b)) return false;
  // Continue jumps here. Going straight to the test would visit the same item for ever.
  uint32_t increment = b->length;
  LoadLocal(b, index, node);
  Constant(b, 1, node);
  Op(b, OP_INT_ADD, node);
  StoreLocal(b, index, node);
  JumpTo(b, start, node);
  PatchJump(b, toEnd, b->length);
  FunctionBuilderPatchJumps(body, b, b->length, increment);
  return true;
}

// Passes an error on to the caller and otherwise carries on with the next statement. It needs
// b->function, whose result type decides what kind of failure is built.
bool Reterr(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  ASTNode *value = node->firstChild;
  if (!Expression(p, value, b)) return false;
  Op(b, OP_DUPLICATE, node);
  Op(b, OP_ERROR_SUCCESS, node);
  uint32_t toFailure = JumpFrom(b, OP_JUMP_IF_FALSE, node);
  // On success the duplicate has been consumed by the test and the value itself is discarded.
  Op(b, OP_POP, node);
  uint32_t toContinue = JumpFrom(b, OP_JUMP, node);
  PatchJump(b, toFailure, b->length);
  // The failure is not returned as it is: its code is taken out and put into a new error of the
  // function's own result type, which may hold another kind of value.
  Op(b, OP_ERROR_CODE, node);
  ASTNode *function = b->function;
  if (!New(p, ASTFunctionResult(function->type), node, b)) return false;
  Op(b, OP_RETURN, node);
  PatchJump(b, toContinue, b->length);
  return true;
}

bool Statement(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  switch (node->kind) {
    case N_BLOCK: case N_FUNCTION_BODY:
      return Block(p, node, b);
    case N_VARIABLE:
      // Without an initializer there is nothing to emit, since the enclosing block's entry has
      // already reserved the slot.
      if (!node->firstChild) return true;
      if (!Expression(p, node->firstChild, b)) return false;
      StoreLocal(b, node, node);
      return true;
    case N_DECLARATION_GROUP:
      return true;
    case N_DECLARATION_GROUP_ASSIGN: {
      // The last child is the value, the others are the variables. The value for the last variable
      // lies on top, so the stores run backwards.
      int count = ASTChildCount(node) - 1;
      if (!Expression(p, ASTChild(node, count), b)) return false;
      for (int i = count - 1; i >= 0; i--) StoreLocal(b, ASTChild(node, i), node);
      return true;
    }
    case T_IF:
      return If(p, node, b);
    case N_IF_ERROR:
      return IfError(p, node, b);
    case T_WHILE:
      return While(p, node, b);
    case T_FOR:
      return For(p, node, b);
    case N_FOR_IN:
      return ForIn(p, node, b);
    case T_RETURN: case N_RETURN_TUPLE:
      // Results are pushed first to last, the reverse of arguments, which is the order that
      // multiple assignment unpacks. No locals are dropped here, so OP_RETURN is reached with the
      // open blocks' slots still in place.
      for (ASTNode *value = node->firstChild; value; value = value->nextSibling) {
        if (!Expression(p, value, b)) return false;
      }
      Op(b, OP_RETURN, node);
      return true;
    case T_RETERR:
      return Reterr(p, node, b);
    case T_ASSERT:
      if (!Expression(p, node->firstChild, b)) return false;
      if (node->firstChild->type->kind == T_ERR) {
        Op(b, OP_ERROR_ASSERT, node);
        // OP_ERROR_ASSERT leaves the contained value on the stack, and a statement must not leave
        // anything behind.
        Op(b, OP_POP, node);
      } else {
        Op(b, OP_ASSERT, node);
      }
      return true;
    case T_BREAK: case T_CONTINUE:
      if (!b->loopDepth) {
        ScriptErrorAtNode(p, node, "The \"%s\" statement must be contained within a loop.\n",
                          node->kind == T_BREAK ? "break" : "continue");
        return false;
      }
      DropLocals(b, b->localCount - b->loopLocalBase, node);
      // A break or continue has no slot of its own, so slotIndex keeps the position of the jump
      // operand until FunctionBuilderPatchJumps fills it in.
      node->slotIndex = (int32_t)JumpFrom(b, OP_JUMP, node);
      return true;
    default:
      return ExpressionStatement(p, node, b);
  }
}

// Computes in unsigned 64-bit arithmetic, so overflow wraps instead of being undefined. Once the
// error flag is set, the remaining calls return at once and their 0 means nothing.
int64_t Fold(Tokenizer *p, ASTNode *node, bool *error) {
  if (*error) return 0;
  switch (node->kind) {
    case T_NUMBER_LITERAL: return (int64_t)NumberLiteralValue(node);
    case T_ZERO: return 0;
    case T_NEGATE: return (int64_t)(0 - (uint64_t)Fold(p, node->firstChild, error));
    case T_BITWISE_NOT: return ~Fold(p, node->firstChild, error);
    default: break;
  }
  uint64_t a = (uint64_t)Fold(p, node->firstChild, error);
  uint64_t c = (uint64_t)Fold(p, node->firstChild->nextSibling, error);
  if (*error) return 0;
  switch (node->kind) {
    case T_ADD: return (int64_t)(a + c);
    case T_MINUS: return (int64_t)(a - c);
    case T_ASTERISK: return (int64_t)(a * c);
    case T_SLASH:
      if (c == 0) {
        ScriptErrorAtNode(p, node, "Integer division by zero.\n");
        *error = true;
        return 0;
      }
      // The one quotient that overflows wraps, as the machine's division does.
      if ((int64_t)a == INT64_MIN && (int64_t)c == -1) return INT64_MIN;
      return (int64_t)a / (int64_t)c;
    case T_BIT_SHIFT_LEFT: case T_BIT_SHIFT_RIGHT:
      // The amount is unsigned here, so a negative one is caught by the same test: -1 becomes a
      // huge number, while the message still prints -1.
      if (c > 63) {
        ScriptErrorAtNode(p, node, "Shift %lld is out of range (0..63).\n", (long long)(int64_t)c);
        *error = true;
        return 0;
      }
      // The right shift works on the unsigned value and fills with zeros, so -8 shifted by 1 gives
      // 9223372036854775804, not -4.
      return (int64_t)(node->kind == T_BIT_SHIFT_LEFT ? a << c : a >> c);
    case T_BITWISE_OR: return (int64_t)(a | c);
    case T_BITWISE_AND: return (int64_t)(a & c);
    case T_BITWISE_XOR: return (int64_t)(a ^ c);
    default:
      ScriptErrorAtNode(p, node, "The expression is not a constant integer.\n");
      *error = true;
      return 0;
  }
}

bool Expression(Tokenizer *p, ASTNode *node, FunctionBuilder *b) {
  switch (node->kind) {
    case T_STRING_LITERAL:
      Op(b, OP_STRING, node);
      // The text follows the opcode directly, as a length and the raw bytes without a terminator.
      Emit32(b, (uint32_t)node->token.length);
      ByteBufferAppend(b, node->token.text, (uint32_t)node->token.length);
      return true;
    case T_NUMBER_LITERAL:
      Constant(b, NumberLiteralValue(node), node);
      return true;
    case T_ZERO:
      Op(b, OP_ZERO, node);
      return true;
    case T_NULL:
      Op(b, OP_NULL, node);
      return true;
    case T_TRUE: case T_FALSE:
      Constant(b, node->kind == T_TRUE, node);
      return true;
    case T_SUCCESS:
      // Success is an ordinary error value made from code 0.
      Constant(b, 0, node);
      Op(b, OP_TO_ERROR, node);
      return true;
    case N_IDENTIFIER:
      return FunctionBuilderAssignment(p, b, node, false);
    case T_LOGICAL_AND: case T_LOGICAL_OR: {
      if (!Expression(p, node->firstChild, b)) return false;
      // The jump skips the right operand when the left one decides the result, so false && f()
      // does not call f. The left value then has to serve as the result of the whole expression.
      uint32_t jump = JumpFrom(b, node->kind == T_LOGICAL_AND ? OP_AND : OP_OR, node);
      if (!Expression(p, node->firstChild->nextSibling, b)) return false;
      PatchJump(b, jump, b->length);
      return true;
    }
    case T_ADD: case T_MINUS: case T_ASTERISK: case T_SLASH: case T_GREATER_THAN: case T_LESS_THAN:
    case T_GT_OR_EQUAL: case T_LT_OR_EQUAL: case T_DOUBLE_EQUALS: case T_NOT_EQUALS: case T_BIT_SHIFT_LEFT:
    case T_BIT_SHIFT_RIGHT: case T_BITWISE_OR: case T_BITWISE_AND: case T_BITWISE_XOR:
      if (!Expression(p, node->firstChild, b) || !Expression(p, node->firstChild->nextSibling, b)) return false;
      Op(b, BinaryOpcode(node), node);
      return true;
    case T_NEGATE:
      if (!Expression(p, node->firstChild, b)) return false;
      Op(b, node->type->kind == T_FLOAT ? OP_FLOAT_NEGATE : OP_INT_NEGATE, node);
      return true;
    case T_BITWISE_NOT: case T_LOGICAL_NOT:
      if (!Expression(p, node->firstChild, b)) return false;
      Op(b, node->kind, node);
      return true;
    case N_CALL:
      // The callee is evaluated last and lies on top of the first argument.
      if (!ArgumentsReversed(p, node->firstChild->nextSibling, b) || !Expression(p, node->firstChild, b)) return false;
      Op(b, OP_CALL, node);
      return true;
    case T_DOT:
      if (!Expression(p, node->firstChild, b) || TooManyFields(p, node->firstChild->type, node)) return false;
      Op(b, OP_FIELD_LOAD, node);
      // A field load has a 16-bit operand, a field store a 32-bit one; the sign has the same
      // meaning in both.
      Emit16(b, (uint16_t)FieldOperand(node->firstChild->type, node->slotIndex));
      return true;
    case N_INDEX: {
      ASTNode *container = node->firstChild;
      if (!Expression(p, container, b) || !Expression(p, container->nextSibling, b)) return false;
      uint8_t kind = container->type->kind;
      Op(b, kind == T_STR ? OP_STRING_INDEX : kind == N_LIST_TYPE ? OP_LIST_LOAD
                          : kind == N_MAP_STR_TYPE ? OP_MAP_STR_LOAD : OP_MAP_INT_LOAD, node);
      return true;
    }
    case N_CONDITIONAL: {
      // The value comes first in the tree, but the condition must run first in the code, and only
      // the chosen branch is evaluated.
      ASTNode *value = node->firstChild, *condition = value->nextSibling, *other = condition->nextSibling;
      if (!Expression(p, condition, b)) return false;
      uint32_t toOther = JumpFrom(b, OP_JUMP_IF_FALSE, node);
      if (!Expression(p, value, b)) return false;
      uint32_t toEnd = JumpFrom(b, OP_JUMP, node);
      PatchJump(b, toOther, b->length);
      if (!Expression(p, other, b)) return false;
      PatchJump(b, toEnd, b->length);
      return true;
    }
    case N_INTERPOLATION: {
      // The second child is the interpolated value and alone selects the opcode; the children are
      // pushed in source order around it.
      ASTNode *value = ASTChild(node, 1);
      for (ASTNode *child = node->firstChild; child; child = child->nextSibling) {
        if (!Expression(p, child, b)) return false;
      }
      const ASTNode *type = Concrete(value->type);
      uint8_t opcode = type->kind == T_STR     ? OP_INTERPOLATE_STR
                       : type->kind == T_BOOL  ? OP_INTERPOLATE_BOOL
                       : type->kind == T_FLOAT ? OP_INTERPOLATE_FLOAT
                       : type->kind == N_LIST_TYPE ? OP_INTERPOLATE_INT_LIST
                                                   : OP_INTERPOLATE_INT;
      Op(b, opcode, node);
      return true;
    }
    case T_NEW:
      if (node->type->kind == T_ERR && !Expression(p, node->firstChild, b)) return false;
      return New(p, node->type, node, b);
    case T_AWAIT:
      if (!Expression(p, node->firstChild, b)) return false;
      Op(b, OP_AWAIT, node);
      return true;
    case N_LIST_INITIALIZER: case N_STRUCT_INITIALIZER:
      return Initializer(p, node, b);
    case T_COLON:
      return Operation(p, node, b);
    case N_TO_ERROR:
      if (!Expression(p, node->firstChild, b)) return false;
      Op(b, OP_TO_ERROR, node);
      return true;
    case N_TO_ANYTYPE:
      if (!Expression(p, node->firstChild, b)) return false;
      Op(b, OP_TO_ANYTYPE, node);
      // The value's type travels with it as a pointer to the type node. A literal 0 is recorded as
      // int, since its own provisional type says nothing useful at run time.
      Emit64(b, (uint64_t)(uintptr_t)Concrete(node->firstChild->type));
      return true;
    // Assignments are statements. ExpressionStatement takes them out before it calls this
    // function, so one that arrives here is nested in another expression.
    case T_EQUALS:
      return Fail(p, node, "A value cannot be assigned to this expression. Try putting a variable name here.\n");
    default:
      fprintf(stderr, "FunctionBuilderRecurse %d\n", node->kind);
      return true;
  }
}

}  // namespace

void ByteBufferAppend(FunctionBuilder *b, const void *bytes, uint32_t length) {
  if (b->length + length > b->capacity) {
    // Twice the old capacity plus the new length is enough in any case: an empty buffer that
    // receives 1 byte gets capacity 1, and 4 more bytes raise it to 6. The data may move, so
    // positions are kept as offsets, not as pointers.
    b->capacity = length + 2 * b->capacity;
    b->data = (uint8_t *)ScriptReallocate(b->data, b->capacity);
  }
  memcpy(b->data + b->length, bytes, length);
  b->length += length;
}

uint64_t NumberLiteralValue(const ASTNode *literal) {
  if (literal->type && literal->type->kind == T_FLOAT) {
    double value = NumberLiteralFloatValue(literal->token.text, literal->token.length);
    uint64_t bits;
    memcpy(&bits, &value, 8);
    return bits;
  }
  return (uint64_t)NumberLiteralIntValue(literal->token.text, literal->token.length);
}

// Clears the flag first, because Fold gives up at once when it is already set. The result is
// meaningful only if the flag is still false afterwards.
int64_t ConstantEvaluate(Tokenizer *parser, ASTNode *expression, bool *error) {
  *error = false;
  return Fold(parser, expression, error);
}

// Either emits the load of a name or, for a store target, emits nothing and sets the pending store
// for EmitPendingStore.
bool FunctionBuilderAssignment(Tokenizer *p, FunctionBuilder *b, ASTNode *identifier, bool isStoreTarget) {
  ASTNode *declaration = identifier->declaration, *target = declaration;
  uint32_t base = b->globalBase;
  bool imported = declaration->kind == T_INLINE;
  if (imported) {
    // For an import, the declaration behind it tells what the name is, while the slot comes from
    // the import itself and the base from the imported module.
    target = declaration->declaration;
    base = declaration->importedModule->globalBase;
  }
  const char *notAssignable = "A value cannot be assigned to this. Try putting a variable name here.\n";
  switch (target->kind) {
    // A constant has no slot. It is folded again at each use and placed in the code as a number.
    case N_INTTYPE_CONSTANT: {
      if (isStoreTarget) return Fail(p, identifier, notAssignable);
      bool error = false;
      int64_t value = ConstantEvaluate(p, target->firstChild, &error);
      if (error) return false;
      Constant(b, (uint64_t)value, identifier);
      return true;
    }
    case N_ARGUMENT:
      if (isStoreTarget) return Fail(p, identifier, "Function arguments cannot be modified.\n");
      LoadLocal(b, target, identifier);
      return true;
    case N_FUNCTION: case N_VARIABLE: case N_HIDDEN_VARIABLE: {
      bool global = target->scope && target->scope->isModuleScope;
      // Imported variables can be read but not assigned; functions cannot be assigned in either
      // case.
      if (isStoreTarget && (target->kind == N_FUNCTION || imported)) return Fail(p, identifier, notAssignable);
      int32_t slot = imported ? declaration->slotIndex : target->slotIndex;
      // The sign separates the two address spaces. Slot 3 of a module with base 20 gives 23, local
      // slot 3 gives -3. Local slots start at 1, so an operand of 0 is a global.
      int32_t operand = global ? (int32_t)(base + (uint32_t)slot) : -slot;
      if (isStoreTarget) {
        b->pendingStoreOpcode = OP_STORE;
        b->pendingStoreOperand = operand;
        return true;
      }
      Op(b, OP_LOAD, identifier);
      Emit32(b, (uint32_t)operand);
      return true;
    }
    default:
      return Fail(p, identifier, notAssignable);
  }
}

bool FunctionBuilderRecurse(Tokenizer *p, ASTNode *node, FunctionBuilder *b, bool isStoreTarget) {
  // This path leaves the store itself to the caller, who must emit it once the value, container
  // and index are on the stack.
  if (isStoreTarget) return StoreTarget(p, node, b);
  if (node->kind != N_FUNCTION) return Statement(p, node, b);
  // A function: its arguments become frame slots 1..n, the first argument first.
  b->function = node;
  b->localCount = 0;
  b->loopDepth = 0;
  b->loopLocalBase = 0;
  ASTNode *arguments = ASTFunctionArguments(node->type);
  int count = 0;
  for (ASTNode *argument = arguments; argument; argument = argument->nextSibling) {
    argument->slotIndex = ++count;
  }
  // Has the same operands as a block entry: the count, then one heap byte per argument.
  Op(b, OP_FUNCTION_ENTRY, node);
  Emit16(b, (uint16_t)count);
  for (ASTNode *argument = arguments; argument; argument = argument->nextSibling) Emit8(b, IsHeap(argument->type));
  // The body's variables are numbered after the arguments, so with two arguments the first
  // variable gets slot 3.
  b->localCount = count;
  if (!Block(p, node->firstChild, b)) return false;
  // Reached when the body ends without a return statement.
  DropLocals(b, count, node);
  Op(b, OP_RETURN, node);
  b->function = nullptr;
  return true;
}

void FunctionBuilderPatchJumps(ASTNode *body, FunctionBuilder *b, uint32_t breakTarget, uint32_t continueTarget) {
  if (body->kind == T_BREAK || body->kind == T_CONTINUE) {
    // The slotIndex was set when the jump was emitted, so the body must have been compiled
    // completely.
    PatchJump(b, (uint32_t)body->slotIndex, body->kind == T_BREAK ? breakTarget : continueTarget);
    return;
  }
  // A nested loop has already patched its own jumps when its code was finished. Descending into it
  // would redirect them to the targets of the outer loop.
  if (body->kind == T_WHILE || body->kind == T_FOR || body->kind == N_FOR_IN) return;
  for (ASTNode *child = body->firstChild; child; child = child->nextSibling) {
    FunctionBuilderPatchJumps(child, b, breakTarget, continueTarget);
  }
}

// A binary search for the first entry at or after the position, accepted only on an exact match.
// The position must be that of an opcode; one inside an operand, or of an OP_DROP_LOCALS, gives
// null.
const ScriptLineEntry *FunctionBuilderLineAt(const FunctionBuilder *builder, int32_t position) {
  uint32_t low = 0, high = builder->lineCount;
  while (low < high) {
    uint32_t middle = (low + high) / 2;
    if (builder->lines[middle].position < position) low = middle + 1;
    else high = middle;
  }
  return low < builder->lineCount && builder->lines[low].position == position ? &builder->lines[low] : nullptr;
}

// Pointers into the code or the line table, such as a result of FunctionBuilderLineAt, are dead
// after this. The builder is reset to empty, so it can be filled again or freed twice.
void FunctionBuilderFree(FunctionBuilder *builder) {
  free(builder->data);
  free(builder->lines);
  *builder = {};
}

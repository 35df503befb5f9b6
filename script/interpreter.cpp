// The stack machine: the instructions of loops and calls from a table of labels (see HotTable below),
// the rest from one switch over the opcode byte, and calls. The list and map operations are in
// collections.cpp, the string operations in string_operations.cpp and the task switches in scheduler.cpp
// (what they share: machine.h). Operands that allocate stay on the evaluation stack until the new object
// exists, so a collection during the allocation still sees them.
#include "script/interpreter.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/text_escape.h"
#include "script/checker.h"
#include "script/codegen.h"
#include "script/collections.h"
#include "script/diagnostics.h"
#include "script/host.h"
#include "script/machine.h"
#include "script/scheduler.h"
#include "script/string_operations.h"
#include "script/types.h"

namespace {

// Executes the compiled byte code of a script for one context. ScriptExecuteFunctionValue resolves
// a function value through ScriptEnterFunction and hands position and frame to Run, which steps
// until the main task's outermost function returns or a step fails. Values pass over the task's
// evaluation stack, each with a flag saying whether it is a heap slot, and variables live in the
// task's locals or the context's globals. Steps return OK, FAILED once an error has been reported,
// or MALFORMED for code that breaks the machine's rules. Run keeps the stack height in a local,
// which has to be written back before a helper uses the task and reloaded afterwards.
constexpr uint64_t kReturnPositionMask = 0x3FFFFFFF;
// A return stack entry packs the position in bits 0 to 29, these two flags in bits 30 and 31 and
// the caller's frame base from bit 32. Position 100 with a discarded result and frame base 8 is
// 100 | 1 << 30 | 8 << 32.
constexpr uint64_t kDiscardFlag = 1ull << 30;
constexpr uint64_t kAssertFlag = 1ull << 31;

// Makes room and leaves localCount alone. The arrays may move, so pointers obtained from Variable
// do not survive a call.
bool EnsureLocals(ExecutionContext *c, ScriptTask *t, uint32_t extra) {
  uint64_t needed = (uint64_t)t->localCount + extra;
  if (needed <= t->localCapacity) return true;
  // Keeps frame bases within the 30 bits that op_return reads back from a return stack entry.
  if (needed > 0x3FFFFFFF) {
    ScriptHeapOutOfMemory(c);
    return false;
  }
  // Grows to twice the need, at least 64: a need of 10 gives 64 slots and a need of 40 gives 80.
  uint32_t capacity = (uint32_t)(needed * 2 < 64 ? 64 : needed * 2);
  // Local slots count against the run's memory like heap objects (9 bytes a slot).
  uint64_t added = (uint64_t)(capacity - t->localCapacity) * 9;
  if (added > c->heapByteLimit - c->heapBytes) {
    ScriptHeapOutOfMemory(c);
    return false;
  }
  uint64_t *values = (uint64_t *)realloc(t->locals, capacity * sizeof(uint64_t));
  // Each new block is stored at once, because a successful realloc has given up the old one. If
  // just one array grows, the capacity stays at the old value, which both arrays still cover.
  if (values) t->locals = values;
  uint8_t *flags = (uint8_t *)realloc(t->localsManaged, capacity);
  if (flags) t->localsManaged = flags;
  if (!values || !flags) {
    ScriptHeapOutOfMemory(c);
    return false;
  }
  t->localCapacity = capacity;
  c->heapBytes += added;
  return true;
}


// A kind of zero or more is a struct's field count; the negative kinds name the other objects.
// Failures take their code string from the stack, the rest start empty.
int New(Machine &m, int16_t kind) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  if (kind >= 0) {
    uint32_t slot = ScriptStructCreate(c, (uint32_t)kind, nullptr);
    if (!slot) return FAILED;
    if (!Push(t, slot, 1)) FAIL("Stack overflow.\n");
    return OK;
  }
  if (kind == NEW_FAILURE || kind == NEW_FAILURE_MANAGED) {
    // A failure wraps the string on top as its error code. The word is left as allocated, since
    // zero there means failure, where OP_TO_ERROR writes 1 for success.
    CHECK(t->stackCount >= 1 && TopManaged(t, 0) && ScriptIsStringSlot(c, Top(t, 0)));
    uint32_t slot = ScriptHeapAllocate(c, HEAP_ERROR);
    if (!slot) return FAILED;
    c->heap[slot].managedItems = 1;
    // The field holds a slot number, not an address, and managedItems records that.
    c->heap[slot].pointer = (void *)(uintptr_t)Top(t, 0);
    Replace(t, 1, slot, 1);
    return OK;
  }
  uint8_t tag;
  switch (kind) {
    case NEW_LIST: case NEW_LIST_MANAGED: tag = HEAP_LIST; break;
    case NEW_MAP_INT: case NEW_MAP_INT_MANAGED: tag = HEAP_MAP_INT; break;
    case NEW_MAP_STR: case NEW_MAP_STR_MANAGED: tag = HEAP_MAP_STR; break;
    default: return MALFORMED;
  }
  // Tested before allocating, so the push at the end has its room and its result can be ignored.
  if (t->stackCount >= t->stackLimit) FAIL("Stack overflow.\n");
  uint32_t slot = ScriptHeapAllocate(c, tag);
  if (!slot) return FAILED;
  c->heap[slot].managedItems = kind == NEW_LIST_MANAGED || kind == NEW_MAP_INT_MANAGED || kind == NEW_MAP_STR_MANAGED;
  Push(t, slot, 1);
  return OK;
}

// An error object has a non-zero word for success, and its pointer field holds the success value
// or the code string. A null error counts as a failure without a code.
int ErrorOperation(Machine &m, uint8_t op) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  // For the default operation the fallback value lies on top and the error beneath it; otherwise
  // the error is on top.
  uint32_t depth = op == OP_ERROR_DEFAULT ? 1 : 0;
  CHECK(t->stackCount > depth && TopManaged(t, depth));
  bool ok = true;
  HeapEntry *error = Object(c, Top(t, depth), HEAP_ERROR, &ok);
  CHECK(ok);
  bool success = error && error->word;
  switch (op) {
    case OP_ERROR_SUCCESS:
      Replace(t, 1, success, 0);
      return OK;
    case OP_ERROR_ASSERT:
      if (!error) FAIL("Assertion failed. Unknown error.\n");
      if (!success) {
        const char *code;
        uint64_t length;
        if (!ScriptStringRead(c, (uint64_t)(uintptr_t)error->pointer, &code, &length)) return FAILED;
        FAIL("Assertion failed.\nThe error code is: '%.*s'.\n", (int)length, code);
      }
      Replace(t, 1, (uint64_t)(uintptr_t)error->pointer, error->managedItems);
      return OK;
    case OP_ERROR_CODE:
      if (!error) {
        uint32_t slot = ScriptStringCreate(c, "UNKNOWN", 7);
        if (!slot) return FAILED;
        Replace(t, 1, slot, 1);
      } else {
        // The code of a success is the null string, slot 0.
        Replace(t, 1, success ? 0 : (uint64_t)(uintptr_t)error->pointer, 1);
      }
      return OK;
    case OP_ERROR_DEFAULT:
      if (success) {
        Replace(t, 2, (uint64_t)(uintptr_t)error->pointer, error->managedItems);
      } else {
        // Value and flag are copied first, because Replace drops both stack values and writes over
        // the lower one.
        uint64_t value = Top(t, 0);
        uint8_t managed = TopManaged(t, 0);
        Replace(t, 2, value, managed);
      }
      return OK;
    default:
      return MALFORMED;
  }
}

// Wraps the function below the top values (151, 152, 153).
int WrapFunction(Machine &m, uint8_t op) {
  ScriptTask *t = m.t;
  uint32_t depth = op == OP_FUNCTION_CURRY ? 1 : 0;
  CHECK(t->stackCount > depth && TopManaged(t, depth) && Top(t, depth) < m.c->heapCount);
  // The opcode serves as the heap tag. ScriptEnterFunction recognises wrappers by tag, so the
  // opcodes and the HEAP_FUNCTION_ values have to stay equal.
  uint32_t slot = ScriptHeapAllocate(m.c, op);
  if (!slot) return FAILED;
  HeapEntry *entry = &m.c->heap[slot];
  // The wrapped function may itself be a wrapper; the word links the chain that
  // ScriptEnterFunction follows.
  entry->word = Top(t, depth);
  if (op == OP_FUNCTION_CURRY) {
    entry->pointer = (void *)(uintptr_t)Top(t, 0);
    entry->managedItems = TopManaged(t, 0);
    if (entry->managedItems) CHECK(Top(t, 0) < m.c->heapCount);
  }
  Replace(t, depth + 1, slot, 1);
  return OK;
}

}  // namespace


// Follows the wrappers inwards to the plain function, collecting flags and pushing bound
// arguments, then opens a frame at the present end of the locals. ip and frameBase are changed on
// success; a failure may leave bound arguments on the stack.
int ScriptEnterFunction(Machine &m, uint64_t function, uint32_t returnPosition, bool outermost, uint32_t *ip,
                        uint32_t *frameBase) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  uint64_t flags = 0;
  for (uint32_t guard = 0;; guard++) {
    // A chain with more links than the heap has slots must contain a cycle, so the guard ends the
    // walk.
    CHECK(guard <= c->heapCount && function < c->heapCount);
    if (!function) FAIL("Function pointer was null.\n");
    HeapEntry *entry = &c->heap[function];
    if (entry->tag == HEAP_FUNCTION) break;
    if (entry->tag == HEAP_FUNCTION_DISCARD) {
      flags |= kDiscardFlag;
    } else if (entry->tag == HEAP_FUNCTION_ASSERT) {
      flags |= kAssertFlag;
    } else if (entry->tag == HEAP_FUNCTION_BIND) {
      // The outer wrapper's argument is pushed first and the inner one's ends on top. Binding a
      // and then b pushes b, then a, and function entry pops a into the first parameter.
      if (!Push(t, (uint64_t)(uintptr_t)entry->pointer, entry->managedItems)) FAIL("Stack overflow.\n");
    } else {
      return MALFORMED;
    }
    function = entry->word;
  }
  uint64_t position = c->heap[function].word;
  CHECK(position < c->functionBuilder->length);
  if (!outermost) {
    if (t->returnCount >= kScriptReturnStackLimit) FAIL("Back trace overflow.\n");
    // The caller's frame base has to be packed before the new one replaces it below. The outermost
    // function gets no entry, and the empty return stack is how op_return sees the end of the run.
    t->returnStack[t->returnCount++] = returnPosition | flags | ((uint64_t)*frameBase << 32);
  }
  *frameBase = t->localCount;
  *ip = (uint32_t)position;
  return OK;
}

namespace {

// Whether an external function's result kind fits its declared shape.
bool ResultFits(int kind, uint8_t shape) {
  switch (shape) {
    case EXTERNAL_RESULT_NONE: return kind == 1;
    case EXTERNAL_RESULT_SCALAR: return kind == 2;
    case EXTERNAL_RESULT_HEAP: return kind == 3;
    // A failure, kind 7, fits both error shapes, while a success has to match the declared sort. A
    // plain 2 or 3 is refused here, so the host function must end with ScriptReturnSuccess or
    // ScriptReturnError.
    case EXTERNAL_RESULT_ERROR_SCALAR: return kind == 5 || kind == 7;
    case EXTERNAL_RESULT_ERROR_HEAP: return kind == 6 || kind == 7;
    default: return false;
  }
}

// Pushes a host function's result as its kind says.
int PushExternalResult(Machine &m, int kind, uint64_t value) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  if (kind == 1) return OK;
  // Tested once for the pushes below, whose results are ignored.
  if (t->stackCount >= t->stackLimit) {
    fputs("Evaluation stack overflow.\n", stderr);
    return MALFORMED;
  }
  if (kind == 2 || kind == 3) {
    if (kind == 3) CHECK(value < c->heapCount);
    Push(t, value, kind == 3);
    return OK;
  }
  // A failure without a code becomes the null error, for which ErrorOperation supplies the code
  // UNKNOWN.
  if (kind == 7 && !value) {
    Push(t, 0, 1);
    return OK;
  }
  CHECK(kind != 6 && kind != 7 ? true : value < c->heapCount);
  uint32_t slot = ScriptHeapAllocate(c, HEAP_ERROR);
  if (!slot) return FAILED;
  HeapEntry *error = &c->heap[slot];
  // Kinds 5 and 6 are successes and 7 a failure. Kind 5 alone carries a plain value, so the others
  // are flagged as slots.
  error->word = kind != 7;
  error->pointer = (void *)(uintptr_t)value;
  error->managedItems = kind != 5;
  Push(t, slot, 1);
  return OK;
}

// Serves both protocols: a host function leaves its arguments on the stack and its result in the
// task, while a built-in pops its arguments and hands back kind and value. Either way the
// arguments are gone before the result is pushed.
int CallExternal(Machine &m, uint16_t index, uint8_t argumentCount, uint8_t shape) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  CHECK(index < scriptRun.externalCallCount && t->stackCount >= argumentCount);
  const ExternalCall *call = &scriptRun.externalCalls[index];
  uint32_t before = t->stackCount;
  t->argumentCount = argumentCount;
  t->argumentsConsumed = 0;
  // Kind 1 means no result, so a host function that forgets to set one is refused unless none is
  // declared.
  t->resultKind = 1;
  t->resultValue = 0;
  int kind;
  uint64_t value = 0;
  if (call->host) {
    bool proceed = call->host(c);
    // The current task is read again, since it may differ after the call.
    t = m.t = c->currentTask;
    // Exhausted memory fails the call even if the host function ignored it and returned true.
    if (c->memoryExhausted || !proceed) return FAILED;
    // A host function must take exactly its declared arguments and give its declared kind of result.
    CHECK(t->argumentsConsumed == argumentCount && t->stackCount == before);
    kind = t->resultKind;
    value = t->resultValue;
    CHECK(ResultFits(kind, shape));
    t->stackCount -= argumentCount;
  } else if (call->builtin) {
    kind = call->builtin(c, &value);
    if (kind < 0) return MALFORMED;
    if (kind == 0 || c->memoryExhausted) return FAILED;
    CHECK(t->stackCount + argumentCount == before && ResultFits(kind, shape));
  } else {
    return MALFORMED;
  }
  t->resultKind = 1;
  return PushExternalResult(m, kind, value);
}

// The back trace line of one frame.
void PrintFrame(const char *prefix, const ScriptLineEntry *entry) {
  const ASTNode *function = entry->function;
  fprintf(stderr, "%s\t%s:%d %s %.*s\n", prefix, entry->module ? entry->module->name : "??", entry->line,
          function ? "in" : "", function ? (int)function->token.length : 0, function ? function->token.text : "");
}

// Operands lie unaligned in the byte code, hence memcpy. The position moves on just when the whole
// operand is there. The two readers below work the same way.
inline bool ReadU16(const uint8_t *code, uint32_t length, uint32_t *ip, uint16_t *value) {
  if (*ip + 2 > length) return false;
  memcpy(value, code + *ip, 2);
  *ip += 2;
  return true;
}

inline bool ReadU32(const uint8_t *code, uint32_t length, uint32_t *ip, uint32_t *value) {
  if (*ip + 4 > length) return false;
  memcpy(value, code + *ip, 4);
  *ip += 4;
  return true;
}

inline bool ReadU64(const uint8_t *code, uint32_t length, uint32_t *ip, uint64_t *value) {
  if (*ip + 8 > length) return false;
  memcpy(value, code + *ip, 8);
  *ip += 8;
  return true;
}

// Drops the fraction towards zero. Casting a NaN or a value out of range is undefined in C++, so
// NaN gives 0 and the rest is held at the nearest limit.
int64_t Truncate(double value) {
  if (value != value) return 0;
  // As a double this constant is rounded up to 2 to the power 63, the first value that no longer
  // fits, so >= is the right test.
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return (int64_t)value;
}

// The value operand of a variable: a global index or -k for local slot k of the frame.
inline bool Variable(ExecutionContext *c, ScriptTask *t, int32_t operand, uint32_t frameBase, uint64_t **value,
                     uint8_t **managed) {
  if (operand >= 0) {
    if ((uint32_t)operand >= c->globalCount) return false;
    *value = &c->globals[operand];
    *managed = &c->globalsManaged[operand];
    return true;
  }
  // Locals count from 1: with frame base 10, operand -3 is index 10 + 3 - 1 = 12. The negation is
  // done in 64 bits so that the lowest operand cannot overflow.
  uint64_t index = (uint64_t)frameBase + (uint64_t)(-(int64_t)operand) - 1;
  if (index >= t->localCount) return false;
  *value = &t->locals[index];
  *managed = &t->localsManaged[index];
  return true;
}

#define STEP(expression)              \
  do {                                \
    int status_ = (expression);       \
    if (status_ != OK) return status_; \
  } while (0)
#define NEED(n) CHECK(t->stackCount >= (n))
#define SPEND()                            \
  do {                                     \
    if (!c->instructionsLeft--) FAIL("The script ran for too long.\n"); \
  } while (0)

// An integer operation other than division (20-22, 49-52, 54) or comparison (34-39) on two values.
// The commonest first, as plain branches: a table jump here would be one more indirect jump to predict.
inline uint64_t IntegerOperation(uint8_t op, uint64_t a, uint64_t b) {
  // Comparisons use these signed copies. Arithmetic stays unsigned, where overflow wraps as
  // defined: the largest integer plus 1 gives the smallest.
  int64_t x = (int64_t)a, y = (int64_t)b;
  if (op == T_ADD) return a + b;
  if (op == T_LESS_THAN) return x < y;
  if (op == T_MINUS) return a - b;
  switch (op) {
    case T_ADD: return a + b;
    case T_MINUS: return a - b;
    case T_ASTERISK: return a * b;
    // The count is cut to 0 to 63, as a larger shift is undefined: shifting by 65 shifts by 1.
    case T_BIT_SHIFT_LEFT: return a << (b & 63);
    // Shifts in zeros even for a negative value: -1 shifted right by 60 is 15.
    case T_BIT_SHIFT_RIGHT: return a >> (b & 63);
    case T_BITWISE_OR: return a | b;
    case T_BITWISE_AND: return a & b;
    case T_BITWISE_XOR: return a ^ b;
    case T_GREATER_THAN: return x > y;
    case T_LESS_THAN: return x < y;
    case T_GT_OR_EQUAL: return x >= y;
    case T_LT_OR_EQUAL: return x <= y;
    case T_DOUBLE_EQUALS: return x == y;
    // Anything unlisted is taken for the inequality test, so callers must pass an integer
    // operation and keep division away.
    default: return x != y;
  }
}

// The instructions that loops and calls are made of run straight from a table of labels, each ending
// in its own jump to the next, with the height of the evaluation stack held in `sp`; index 0 is the
// switch, which runs the rest with the height written back to the task.
enum : uint8_t {
  // These numbers index the label array in Run, so a new entry has to be added at the same place
  // in both.
  HOT_SWITCH, HOT_CONSTANT, HOT_ZERO, HOT_NULL, HOT_LOAD, HOT_STORE, HOT_ENTRY, HOT_DROP_LOCALS, HOT_RETURN,
  HOT_POP, HOT_DUPLICATE, HOT_JUMP, HOT_INT_ARITHMETIC, HOT_LOGICAL_NOT, HOT_INT_COMPARE, HOT_CALL, HOT_ASSERT,
};

// One entry for each value of a byte, so an opcode needs no range check before the lookup.
struct HotTable {
  uint8_t label[256];
};

constexpr HotTable MakeHotTable() {
  // Opcodes not named below keep 0, which is HOT_SWITCH, so unknown ones end in the switch's
  // default case.
  HotTable table = {};
  table.label[OP_CONSTANT] = HOT_CONSTANT;
  table.label[OP_ZERO] = HOT_ZERO;
  table.label[OP_NULL] = HOT_NULL;
  table.label[OP_LOAD] = HOT_LOAD;
  table.label[OP_STORE] = HOT_STORE;
  table.label[OP_FUNCTION_ENTRY] = table.label[OP_BLOCK_ENTRY] = HOT_ENTRY;
  table.label[OP_DROP_LOCALS] = HOT_DROP_LOCALS;
  table.label[OP_RETURN] = HOT_RETURN;
  table.label[OP_POP] = HOT_POP;
  table.label[OP_DUPLICATE] = HOT_DUPLICATE;
  table.label[OP_JUMP] = table.label[OP_JUMP_IF_FALSE] = table.label[OP_AND] = table.label[OP_OR] = HOT_JUMP;
  // The integer opcodes have the numbers of their operator tokens, which lets IntegerOperation
  // test them by token name. The four from OP_INT_ADD on include division, which op_int_arithmetic
  // handles itself.
  const uint8_t arithmetic[] = {OP_INT_ADD, OP_INT_ADD + 1, OP_INT_ADD + 2, OP_INT_ADD + 3, T_BIT_SHIFT_LEFT,
                                T_BIT_SHIFT_RIGHT, T_BITWISE_OR, T_BITWISE_AND, T_BITWISE_XOR};
  for (uint8_t op : arithmetic) table.label[op] = HOT_INT_ARITHMETIC;
  table.label[OP_LOGICAL_NOT] = HOT_LOGICAL_NOT;
  const uint8_t comparisons[] = {OP_INT_GREATER, OP_INT_LESS, T_GT_OR_EQUAL, T_LT_OR_EQUAL, T_DOUBLE_EQUALS,
                                 T_NOT_EQUALS};
  for (uint8_t op : comparisons) table.label[op] = HOT_INT_COMPARE;
  table.label[OP_CALL] = HOT_CALL;
  table.label[OP_ASSERT] = HOT_ASSERT;
  return table;
}

constexpr HotTable kHot = MakeHotTable();

// The labels' forms of the checks: the stack height goes back to the task before any return.
#define SYNC() (t->stackCount = sp)
#define HOT_CHECK(condition) \
  do {                       \
    if (!(condition)) {      \
      SYNC();                \
      return MALFORMED;      \
    }                        \
  } while (0)
#define HOT_FAIL(...) \
  do {                \
    SYNC();           \
    FAIL(__VA_ARGS__); \
  } while (0)
#define HOT_NEED(n) HOT_CHECK(sp >= (n))
// A budget of 3 lets three jumps or calls pass and stops the fourth.
#define HOT_SPEND()                                                              \
  do {                                                                           \
    if (!c->instructionsLeft--) HOT_FAIL("The script ran for too long.\n");     \
  } while (0)
// The position is recorded before the opcode is read, so errors name the instruction's own line.
// The length test also catches jump targets outside the code, which the jumps leave unchecked.
#define NEXT()                             \
  do {                                     \
    HOT_CHECK(ip < length);                \
    c->runPosition = m.at = ip;            \
    op = code[ip++];                       \
    goto *labels[kHot.label[op]];          \
  } while (0)

// Each label keeps its own jump to the next instruction (merged jumps predict worse); clang does not
// merge them.
#if defined(__GNUC__) && !defined(__clang__)
#define KEEP_JUMPS __attribute__((optimize("no-crossjumping")))
#else
#define KEEP_JUMPS
#endif

// The execution loop; t and the frame follow task switches.
KEEP_JUMPS int Run(Machine &m, uint32_t ip, uint32_t frameBase) {
  // In the order of the HOT_ enumeration: the table gives an index into this array.
  static void *const labels[] = {&&op_switch, &&op_constant, &&op_zero, &&op_null, &&op_load, &&op_store,
                                 &&op_entry, &&op_drop_locals, &&op_return, &&op_pop, &&op_duplicate,
                                 &&op_jump, &&op_int_arithmetic, &&op_logical_not, &&op_int_compare,
                                 &&op_call, &&op_assert};
  ExecutionContext *c = m.c;
  const uint8_t *code = c->functionBuilder->data;
  const uint32_t length = c->functionBuilder->length;
  ScriptTask *t = m.t;  // changes only where a task switch can happen (await)
  // While the labels run, this is the true stack height and the task's own count is out of date.
  uint32_t sp = t->stackCount;
  uint8_t op;
  uint64_t result;  // of an integer operation, on its way to integer_result
  NEXT();

op_constant: {
  uint64_t value;
  HOT_CHECK(ReadU64(code, length, &ip, &value));
  if (sp >= t->stackLimit) HOT_FAIL("Stack overflow.\n");
  t->stack[sp] = value;
  t->stackManaged[sp++] = 0;
  NEXT();
}
op_zero:
op_null:
  if (sp >= t->stackLimit) HOT_FAIL("Stack overflow.\n");
  t->stack[sp] = 0;
  // Both push 0; the flag makes the difference between the number and the null slot.
  t->stackManaged[sp++] = op == OP_NULL;
  NEXT();
op_load: {
  uint32_t operand;
  uint64_t *value;
  uint8_t *managed;
  HOT_CHECK(ReadU32(code, length, &ip, &operand) && Variable(c, t, (int32_t)operand, frameBase, &value, &managed));
  // A load, a load or constant and an integer operation (not division, which can fail) push one result:
  // done at once when every check the three would make passes, and otherwise one at a time.
  if (sp + 2 <= t->stackLimit) {
    uint32_t operation = 0;
    uint64_t second;
    // The opcode at ip is followed by eight operand bytes, so the operation sits at ip + 9; after
    // a load, with four, it sits at ip + 5.
    if (code[ip] == OP_CONSTANT && ip + 9 < length) {
      memcpy(&second, code + ip + 1, 8);
      operation = ip + 9;
    } else if (code[ip] == OP_LOAD && ip + 5 < length) {
      uint32_t secondOperand;
      uint64_t *secondValue;
      uint8_t *secondManaged;
      memcpy(&secondOperand, code + ip + 1, 4);
      // If the second variable does not resolve, operation stays 0 and the ordinary route refuses
      // that load when it gets there.
      if (Variable(c, t, (int32_t)secondOperand, frameBase, &secondValue, &secondManaged)) {
        second = *secondValue;
        operation = ip + 5;
      }
    }
    uint8_t label = operation ? kHot.label[code[operation]] : 0;
    if ((label == HOT_INT_ARITHMETIC && code[operation] != T_SLASH) || label == HOT_INT_COMPARE) {
      // For x + 1, the variable and the constant are added here without touching the stack, and
      // execution goes on behind the operation.
      result = IntegerOperation(code[operation], *value, second);
      ip = operation + 1;
      goto integer_result;
    }
  }
  if (sp >= t->stackLimit) {
    fputs("Stack overflow.\n", stderr);
    SYNC();
    return MALFORMED;
  }
  t->stack[sp] = *value;
  t->stackManaged[sp++] = *managed;
  NEXT();
}
op_store: {
  uint32_t operand;
  uint64_t *value;
  uint8_t *managed;
  HOT_CHECK(ReadU32(code, length, &ip, &operand) && Variable(c, t, (int32_t)operand, frameBase, &value, &managed));
  HOT_NEED(1);
  uint64_t stored = t->stack[sp - 1];
  // The variable's flag was fixed when its slot was made and is not changed by a store. A managed
  // variable takes a slot number inside the heap and nothing else.
  if (*managed) HOT_CHECK(stored < c->heapCount);
  *value = stored;
  sp--;
  NEXT();
}
// The operand counts the new locals, and one flag byte for each follows it in the code. Function
// entry fills them from the stack; block entry starts them at zero.
op_entry: {
  uint16_t n;
  HOT_CHECK(ReadU16(code, length, &ip, &n) && ip + n <= length);
  bool arguments = op == OP_FUNCTION_ENTRY;
  if (arguments) HOT_NEED(n);
  if (!EnsureLocals(c, t, n)) {
    SYNC();
    return FAILED;
  }
  for (uint32_t i = 0; i < n; i++) {
    uint8_t managed = code[ip + i] != 0;
    uint64_t value = 0;
    if (arguments) {
      // The top goes first, so the first argument becomes operand -1, the second -2 and so on.
      value = t->stack[--sp];
      if (managed) HOT_CHECK(value < c->heapCount);
    }
    t->locals[t->localCount] = value;
    t->localsManaged[t->localCount++] = managed;
  }
  // Steps over the flag bytes, which would otherwise be run as instructions.
  ip += n;
  NEXT();
}
op_drop_locals: {
  uint16_t n;
  // The count may not go below the frame's base, which keeps the caller's locals out of reach.
  HOT_CHECK(ReadU16(code, length, &ip, &n) && t->localCount >= frameBase + n);
  t->localCount -= n;
  NEXT();
}
op_return:
  if (!t->returnCount) {
    // The task's outermost function: only the main task gets here.
    SYNC();
    CHECK(!t->async);
    t->localCount = frameBase;
    // The main task has to be alone in the task list when it ends; another task there fails the
    // run.
    if (c->allTasks != t || t->nextTask) {
      ScriptErrorGeneral("Script ended with unfinished tasks.\n");
      return FAILED;
    }
    return OK;
  } else {
    uint64_t entry = t->returnStack[--t->returnCount];
    // Cuts off the whole frame, including blocks that were left early. It needs the old frame
    // base, which the next line replaces with the caller's.
    t->localCount = frameBase;
    frameBase = (uint32_t)((entry >> 32) & 0x3FFFFFFF);
    ip = (uint32_t)(entry & kReturnPositionMask);
    // A discarding function pointer promises its caller no result, so the value left by the
    // function is dropped here.
    if (entry & kDiscardFlag) {
      HOT_NEED(1);
      sp--;
    }
    if (entry & kAssertFlag) {
      HOT_NEED(1);
      uint64_t result = t->stack[--sp];
      if (!result) {
        // The return position is just behind the call, so one less falls on the calling line for
        // the report.
        m.at = ip - 1;
        HOT_FAIL("Return value was false on an asserting function pointer.\n");
      }
    }
  }
  NEXT();
op_pop:
  HOT_NEED(1);
  sp--;
  NEXT();
op_duplicate:
  HOT_NEED(1);
  if (sp >= t->stackLimit) HOT_FAIL("Stack overflow.\n");
  t->stack[sp] = t->stack[sp - 1];
  t->stackManaged[sp] = t->stackManaged[sp - 1];
  sp++;
  NEXT();
op_jump: {
  uint32_t offsetBits;
  HOT_CHECK(ReadU32(code, length, &ip, &offsetBits));
  // The offset counts from the operand's own position: for a jump at 100 with its operand at 101,
  // an offset of 20 leads to 121. A target before the start wraps to a huge position, which NEXT
  // refuses.
  uint32_t target = (uint32_t)((int64_t)ip - 4 + (int32_t)offsetBits);
  bool jump = true;
  if (op != OP_JUMP) {
    HOT_NEED(1);
    uint64_t condition = t->stack[sp - 1];
    // AND and OR keep the condition as the result when they jump: a false left side of AND stays
    // as the value of the whole. Without a jump it is popped, to make way for the right side.
    jump = op == OP_OR ? condition != 0 : condition == 0;
    if (op == OP_JUMP_IF_FALSE || !jump) sp--;
  }
  if (jump) {
    // A jump that is not taken costs nothing. Going round a loop needs a taken jump, so an endless
    // one still uses up the budget.
    HOT_SPEND();
    ip = target;
  }
  NEXT();
}
op_int_arithmetic:
op_int_compare: {
  HOT_NEED(2);
  uint64_t a = t->stack[sp - 2], b = t->stack[sp - 1];
  if (op == T_SLASH) {
    if (!b) HOT_FAIL("Attempted division by zero.\n");
    // The smallest integer divided by -1 does not fit and is undefined in C++, so the dividend is
    // returned, as wrapping would give. Other quotients are cut towards zero: -7 / 2 is -3.
    result = (int64_t)a == INT64_MIN && (int64_t)b == -1 ? a : (uint64_t)((int64_t)a / (int64_t)b);
  } else {
    result = IntegerOperation(op, a, b);
  }
  // The operands are removed first because the short route from op_load arrives without having
  // pushed any.
  sp -= 2;
  goto integer_result;
}
// An integer result with the operands already off the stack: taken at once by a following conditional
// jump or store to an unmanaged variable, the way those instructions would take it, else pushed.
integer_result:
  if (ip + 4 < length && code[ip] == OP_JUMP_IF_FALSE) {
    // The jump counts as the current instruction from here on, so a spent budget is reported on
    // its line.
    c->runPosition = m.at = ip;
    uint32_t offsetBits;
    memcpy(&offsetBits, code + ip + 1, 4);
    uint32_t target = (uint32_t)((int64_t)ip + 1 + (int32_t)offsetBits);
    ip += 5;
    if (!result) {
      HOT_SPEND();
      ip = target;
    }
    NEXT();
  }
  if (ip + 4 < length && code[ip] == OP_STORE) {
    uint32_t operand;
    uint64_t *value;
    uint8_t *managed;
    memcpy(&operand, code + ip + 1, 4);
    // A managed variable is left to op_store, which checks that the value is a slot.
    if (Variable(c, t, (int32_t)operand, frameBase, &value, &managed) && !*managed) {
      c->runPosition = m.at = ip;
      *value = result;
      ip += 5;
      NEXT();
    }
  }
  // Needs no limit check: an operation has just freed two places, and op_load made sure of two
  // before coming here.
  t->stack[sp] = result;
  t->stackManaged[sp++] = 0;
  NEXT();
op_logical_not:
  HOT_NEED(1);
  t->stack[sp - 1] = t->stack[sp - 1] == 0;
  NEXT();
op_call: {
  HOT_NEED(1);
  // Without the flag, an ordinary number could be called as if it were a function's slot.
  HOT_CHECK(t->stackManaged[sp - 1]);
  uint64_t function = t->stack[--sp];
  HOT_SPEND();
  // ScriptEnterFunction may push bound arguments, so it needs the true height in the task, and the
  // new height is read back after it.
  SYNC();
  // Through copies, so that the loop's position and frame stay in registers.
  uint32_t entered = ip, enteredBase = frameBase;
  STEP(ScriptEnterFunction(m, function, ip, false, &entered, &enteredBase));
  sp = t->stackCount;
  ip = entered;
  frameBase = enteredBase;
  NEXT();
}
op_assert:
  HOT_NEED(1);
  if (!t->stack[--sp]) HOT_FAIL("Assertion failed.\n");
  NEXT();

op_switch:
  // The cases and their helpers work on the task's own count, so it has to be right before the
  // switch.
  SYNC();
  {
    switch (op) {
      case OP_STRING: {
        uint32_t n;
        // The text follows its length in the code itself. The sum is taken in 64 bits so that a
        // huge length cannot wrap past the test.
        CHECK(ReadU32(code, length, &ip, &n) && (uint64_t)ip + n <= length);
        if (t->stackCount >= t->stackLimit) FAIL("Stack overflow.\n");
        uint32_t slot = ScriptStringCreate(c, (const char *)code + ip, n);
        if (!slot) return FAILED;
        ip += n;
        Push(t, slot, 1);
        break;
      }
      case OP_SWAP: {
        NEED(2);
        uint64_t value = Top(t, 0);
        uint8_t managed = TopManaged(t, 0);
        Top(t, 0) = Top(t, 1);
        TopManaged(t, 0) = TopManaged(t, 1);
        Top(t, 1) = value;
        TopManaged(t, 1) = managed;
        break;
      }
      // Brings the third value to the top: a b c, with c on top, becomes b c a.
      case OP_ROTATE: {
        NEED(3);
        uint64_t value = Top(t, 2);
        uint8_t managed = TopManaged(t, 2);
        Top(t, 2) = Top(t, 1);
        TopManaged(t, 2) = TopManaged(t, 1);
        Top(t, 1) = Top(t, 0);
        TopManaged(t, 1) = TopManaged(t, 0);
        Top(t, 0) = value;
        TopManaged(t, 0) = managed;
        break;
      }
      case OP_INT_NEGATE:
        NEED(1);
        // Unsigned, so negating the smallest integer gives it back instead of overflowing.
        Top(t, 0) = 0 - Top(t, 0);
        break;
      case OP_BITWISE_NOT:
        NEED(1);
        Top(t, 0) = ~Top(t, 0);
        break;
      // The four opcodes follow the order add, subtract, multiply, divide. Dividing by zero is no
      // error here: it gives an infinity or NaN.
      case OP_FLOAT_ADD: case OP_FLOAT_ADD + 1: case OP_FLOAT_ADD + 2: case OP_FLOAT_ADD + 3: {
        NEED(2);
        double a = AsFloat(Top(t, 1)), b = AsFloat(Top(t, 0));
        double r = op == OP_FLOAT_ADD ? a + b : op == OP_FLOAT_ADD + 1 ? a - b : op == OP_FLOAT_ADD + 2 ? a * b : a / b;
        Replace(t, 2, FloatBits(r), 0);
        break;
      }
      case OP_FLOAT_NEGATE:
        NEED(1);
        Top(t, 0) = FloatBits(-AsFloat(Top(t, 0)));
        break;
      // The order is >, <, >=, <=, == and !=. With a NaN on either side the inequality is true and
      // the other five are false.
      case OP_FLOAT_GREATER: case OP_FLOAT_GREATER + 1: case OP_FLOAT_GREATER + 2: case OP_FLOAT_GREATER + 3:
      case OP_FLOAT_GREATER + 4: case OP_FLOAT_GREATER + 5: {
        NEED(2);
        double a = AsFloat(Top(t, 1)), b = AsFloat(Top(t, 0));
        int which = op - OP_FLOAT_GREATER;
        bool r = which == 0 ? a > b : which == 1 ? a < b : which == 2 ? a >= b : which == 3 ? a <= b
               : which == 4 ? a == b : a != b;
        Replace(t, 2, r, 0);
        break;
      }
      case OP_STRING_EQUAL: case OP_STRING_NOT_EQUAL: {
        NEED(2);
        CHECK(ScriptIsStringSlot(c, Top(t, 0)) && ScriptIsStringSlot(c, Top(t, 1)));
        bool equal;
        if (!ScriptStringsEqual(c, Top(t, 1), Top(t, 0), &equal)) return FAILED;
        Replace(t, 2, op == OP_STRING_EQUAL ? equal : !equal, 0);
        break;
      }
      case OP_CONCATENATE:
        STEP(ScriptConcatenate(m));
        break;
      case OP_INTERPOLATE_STR: case OP_INTERPOLATE_BOOL: case OP_INTERPOLATE_INT: case OP_INTERPOLATE_FLOAT:
      case OP_INTERPOLATE_INT_LIST:
        STEP(ScriptInterpolate(m, op));
        break;
      case OP_STRING_INDEX:
        STEP(ScriptStringIndex(m));
        break;
      case OP_LIST_LOAD: {
        HeapEntry *list;
        uint32_t slot;
        STEP(ListReceiver(m, 1, &list, &slot));
        int64_t index = (int64_t)Top(t, 0);
        // The index is tested as a signed number, so -1 is refused and reported as -1.
        if (index < 0 || index >= (int64_t)Length(list)) {
          FAIL("The index %ld is not valid for the list, which has length %d.\n", (long)index, (int)Length(list));
        }
        // The item takes the list's flag, as a list's items are all slots or all plain values.
        Replace(t, 2, ((const uint64_t *)list->pointer)[index], list->managedItems);
        break;
      }
      case OP_LIST_STORE: {
        NEED(3);
        HeapEntry *list;
        uint32_t slot;
        STEP(ListReceiver(m, 1, &list, &slot));
        int64_t index = (int64_t)Top(t, 0);
        if (index < 0 || index >= (int64_t)Length(list)) {
          FAIL("The index %ld is not valid for the list, which has length %d.\n", (long)index, (int)Length(list));
        }
        // From the top down lie the index, the list and the value to store.
        uint64_t value = Top(t, 2);
        if (list->managedItems) CHECK(value < c->heapCount);
        ((uint64_t *)list->pointer)[index] = value;
        t->stackCount -= 3;
        break;
      }
      case OP_MAP_INT_LOAD: case OP_MAP_STR_LOAD: case OP_MAP_INT_STORE: case OP_MAP_STR_STORE:
        STEP(ScriptMapLoadOrStore(m, op));
        break;
      case OP_FIELD_LOAD: case OP_FIELD_STORE: {
        int32_t field;
        bool store = op == OP_FIELD_STORE;
        if (store) {
          uint32_t operand;
          CHECK(ReadU32(code, length, &ip, &operand));
          field = (int32_t)operand;
        } else {
          uint16_t operand;
          CHECK(ReadU16(code, length, &ip, &operand));
          field = (int16_t)operand;
        }
        uint8_t managed = field < 0;
        // The operand's sign tells whether the field is managed, and the complement lets field 0
        // have both forms: 2 is plain field 2, -3 is managed field 2 and -1 managed field 0.
        uint32_t index = (uint32_t)(managed ? ~field : field);
        NEED(store ? 2u : 1u);
        bool ok = true;
        CHECK(TopManaged(t, 0));
        HeapEntry *object = Object(c, Top(t, 0), HEAP_STRUCT, &ok);
        CHECK(ok);
        if (!object) FAIL("The struct is null.\n");
        CHECK(index < (uint32_t)object->word);
        uint64_t *values = ScriptStructValues(object);
        if (store) {
          // The struct is on top with the value beneath it. The field's flag is rewritten along
          // with the value, so the two stay in agreement.
          uint64_t value = Top(t, 1);
          if (managed) CHECK(value < c->heapCount);
          values[index] = value;
          *ScriptStructFieldFlag(object, index) = managed;
          t->stackCount -= 2;
        } else {
          Replace(t, 1, values[index], managed);
        }
        break;
      }
      case OP_NEW: {
        uint16_t kind;
        CHECK(ReadU16(code, length, &ip, &kind));
        STEP(New(m, (int16_t)kind));
        break;
      }
      case OP_TO_ERROR: case OP_TO_ANYTYPE: {
        uint64_t type = 0;
        // The operand is the address of a type node, held in the code as a number. OP_ANYTYPE_CAST
        // follows it again, so the nodes must live as long as the run.
        if (op == OP_TO_ANYTYPE) CHECK(ReadU64(code, length, &ip, &type));
        NEED(1);
        if (TopManaged(t, 0)) CHECK(Top(t, 0) < c->heapCount);
        uint32_t slot = ScriptHeapAllocate(c, op == OP_TO_ERROR ? HEAP_ERROR : HEAP_ANYTYPE);
        if (!slot) return FAILED;
        HeapEntry *entry = &c->heap[slot];
        // For an error the word marks success; for a boxed value it keeps the type that a later
        // cast is compared with.
        entry->word = op == OP_TO_ERROR ? 1 : type;
        entry->pointer = (void *)(uintptr_t)Top(t, 0);
        entry->managedItems = TopManaged(t, 0);
        Replace(t, 1, slot, 1);
        break;
      }
      case OP_ANYTYPE_CAST: {
        uint64_t type;
        CHECK(ReadU64(code, length, &ip, &type));
        NEED(1);
        bool ok = true;
        CHECK(TopManaged(t, 0));
        HeapEntry *box = Object(c, Top(t, 0), HEAP_ANYTYPE, &ok);
        CHECK(ok);
        if (!box) FAIL("The object is null.\n");
        // The types are compared by ASTTypesEqual, not by address, so separate nodes can still
        // match.
        if (!ASTTypesEqual((const ASTNode *)(uintptr_t)box->word, (const ASTNode *)(uintptr_t)type)) {
          FAIL("Invalid cast.\n");
        }
        Replace(t, 1, (uint64_t)(uintptr_t)box->pointer, box->managedItems);
        break;
      }
      case OP_LIST_RESIZE: case OP_LIST_ADD: case OP_LIST_INSERT: case OP_LIST_INSERT_MANY: case OP_LIST_DELETE:
      case OP_LIST_DELETE_MANY: case OP_LIST_DELETE_LAST: case OP_LIST_FIRST: case OP_LIST_LAST:
      case OP_LIST_FIND_AND_DELETE: case OP_LIST_FIND: case OP_LIST_FIND_AND_DELETE_STR: case OP_LIST_FIND_STR:
        STEP(ScriptListOperation(m, op));
        break;
      case OP_DELETE_ALL: {
        NEED(1);
        CHECK(TopManaged(t, 0) && Top(t, 0) < c->heapCount);
        uint32_t slot = (uint32_t)Top(t, 0);
        if (!slot) FAIL("The object is null.\n");
        HeapEntry *entry = &c->heap[slot];
        CHECK(entry->tag == HEAP_LIST || entry->tag == HEAP_MAP_INT || entry->tag == HEAP_MAP_STR);
        // The upper half of the word is the number of items allotted, at 8 bytes each in a list
        // and 16 in a map: 8 of them give back 64 or 128 bytes.
        ScriptHeapMemoryRelease(c, entry->pointer, (entry->word >> 32) * (entry->tag == HEAP_LIST ? 8 : 16));
        entry->pointer = nullptr;
        // Length and capacity both become 0. The object keeps its slot, so other references to it
        // now see it empty.
        entry->word = 0;
        t->stackCount--;
        break;
      }
      case OP_LENGTH: {
        NEED(1);
        uint64_t value = Top(t, 0);
        CHECK(TopManaged(t, 0) && value < c->heapCount);
        const HeapEntry *entry = &c->heap[value];
        uint64_t n;
        // Null counts as empty, so a script can take its length without an error.
        if (!value) n = 0;
        else if (entry->tag == HEAP_STRING || entry->tag == HEAP_ROPE) n = ScriptStringLength(c, value);
        else if (entry->tag == HEAP_LIST || entry->tag == HEAP_MAP_INT || entry->tag == HEAP_MAP_STR) n = Length(entry);
        else return MALFORMED;
        Replace(t, 1, n, 0);
        break;
      }
      case OP_FUNCTION_DISCARD: case OP_FUNCTION_ASSERT: case OP_FUNCTION_CURRY:
        STEP(WrapFunction(m, op));
        break;
      case OP_FUNCTION_ASYNC:
        STEP(ScriptTaskAsync(m));
        break;
      case OP_ERROR_ASSERT: case OP_ERROR_SUCCESS: case OP_ERROR_CODE: case OP_ERROR_DEFAULT:
        STEP(ErrorOperation(m, op));
        break;
      case OP_INT_TO_FLOAT:
        NEED(1);
        Top(t, 0) = FloatBits((double)(int64_t)Top(t, 0));
        break;
      case OP_FLOAT_TRUNCATE:
        NEED(1);
        Top(t, 0) = (uint64_t)Truncate(AsFloat(Top(t, 0)));
        break;
      case OP_MAP_INT_DELETE: case OP_MAP_STR_DELETE: case OP_MAP_INT_HAS: case OP_MAP_STR_HAS:
      case OP_MAP_INT_GET: case OP_MAP_STR_GET:
        STEP(ScriptMapOperation(m, op));
        break;
      case OP_STRING_BYTE: case OP_STRING_SLICE: case OP_INT_TO_STRING: {
        uint64_t result;
        int kind = op == OP_STRING_BYTE    ? ScriptOperationStringByte(c, &result)
                   : op == OP_STRING_SLICE ? ScriptOperationStringSlice(c, &result)
                                           : ScriptOperationByteToString(c, &result);
        // Zero and below are the machine's own failure codes and are passed on as they are; of the
        // result kinds, 3 marks a slot.
        if (kind <= 0) return kind;
        Push(t, result, kind == 3);
        break;
      }
      case OP_EXTERNAL_CALL: {
        uint16_t index;
        CHECK(ReadU16(code, length, &ip, &index) && ip + 2 <= length);
        // The operand is followed by the declared argument count and the result shape, which
        // CallExternal holds the function to.
        uint8_t count = code[ip], shape = code[ip + 1];
        ip += 2;
        // Spent down to nothing at most, so that the script's next jump or call stops the run on its own line.
        c->instructionsLeft -= c->instructionsLeft < kScriptHostCallInstructions ? c->instructionsLeft
                                                                                : kScriptHostCallInstructions;
        STEP(CallExternal(m, index, count, shape));
        t = m.t;
        sp = t->stackCount;
        // An external call is the last instruction of its function, so it returns at once. Going
        // through op_return applies the discard and assert flags to host results too; that label
        // works with the local height, hence the reload before it.
        goto op_return;
      }
      case OP_AWAIT: {
        uint32_t resumed = ip, resumedBase = frameBase;
        // Waiting may switch to another task, which has its own position, frame base and stack, so
        // all of these are taken over afterwards.
        STEP(ScriptTaskAwait(m, &resumed, &resumedBase));
        ip = resumed;
        frameBase = resumedBase;
        t = m.t;
        break;
      }
      default:
        fprintf(stderr, "Unknown command %d.\n", op);
        return MALFORMED;
    }
  }
  // The cases changed the task's count and may have changed the task, so the labels' copy is read
  // anew.
  sp = t->stackCount;
  NEXT();
}

}  // namespace


// Starts at a code position instead of a function value, with a frame above the present locals.
// The task's return stack should be empty, because that is what makes op_return leave Run.
int ScriptExecuteFunction(uint32_t position, ExecutionContext *context) {
  Machine m = {context, context->currentTask, position};
  return Run(m, position, context->currentTask->localCount);
}

int ScriptExecuteFunctionValue(uint64_t function, ExecutionContext *context) {
  Machine m = {context, context->currentTask, 0};
  uint32_t ip = 0, frameBase = context->currentTask->localCount;
  // Entered as the outermost function, so no return entry is made. Bound arguments in the function
  // value are still pushed.
  int status = ScriptEnterFunction(m, function, 0, true, &ip, &frameBase);
  if (status != OK) return status;
  return Run(m, ip, frameBase);
}

void ScriptErrorRuntime(ExecutionContext *context, uint32_t position, const char *format, ...) {
  const ScriptLineEntry *entry = context->functionBuilder ? FunctionBuilderLineAt(context->functionBuilder, (int32_t)position) : nullptr;
  const ScriptModule *module = entry ? entry->module : nullptr;
  fprintf(stderr, "%sRuntime error on line %d of '%s':%s\n", "\033[0;33m", entry ? entry->line : 0,
          module ? module->name : "??", "\033[0m");
  va_list arguments;
  va_start(arguments, format);
  TextPrintEscapedV(stderr, format, arguments);
  va_end(arguments);
  if (module) ScriptPrintSourceLine(module, entry->line);
  fputs("Back trace:\n", stderr);
  // The trace is left out when there is no current task, as while the heap is being released.
  if (context->currentTask) ScriptPrintBackTrace(context, position, context->currentTask, "");
}

void ScriptPrintBackTrace(ExecutionContext *context, uint32_t position, ScriptTask *task, const char *prefix) {
  const FunctionBuilder *builder = context->functionBuilder;
  if (!builder) return;
  const ScriptLineEntry *entry = FunctionBuilderLineAt(builder, (int32_t)position);
  if (entry) PrintFrame(prefix, entry);
  // Runs from the newest entry to the oldest, so the innermost caller is printed first.
  for (uint32_t i = task->returnCount; i-- > 0;) {
    uint32_t returnPosition = (uint32_t)(task->returnStack[i] & kReturnPositionMask);
    // One less than the return position falls inside the call, giving the line of the call and not
    // of what follows it. Position 0 has no such place and prints no line.
    entry = returnPosition ? FunctionBuilderLineAt(builder, (int32_t)returnPosition - 1) : nullptr;
    if (entry) PrintFrame(prefix, entry);
  }
}

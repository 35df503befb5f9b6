// The code builder: turns checked function bodies into byte code for the stack machine, appending to
// one code buffer shared by every module of a run, with a line table for run-time errors and back traces.
//
// Instruction format: one opcode byte, then its operands, little-endian and unaligned. Jump offsets are
// signed 32-bit, counted from the first byte of the offset itself. A variable operand is signed 32-bit:
// 0 or more is an index into the run's globals (module global base + slot), -k is local slot k of the
// current frame (frame slots count from 1; a function's arguments are slots 1..n, the first argument
// in slot 1).
//
// Opcode  Operands               Stack (top at the right)      Meaning
//   3     u32 n, n bytes         -> str                        new string holding the bytes
//   4     8 bytes                -> v                          constant (int, float bits, bool 0/1), unmanaged
//  86     -                      -> 0                          integer 0 (the zero literal), unmanaged
// 202     -                      -> null                       the null reference, managed
//  66     i32 variable           -> v                          load (with the variable's managed flag)
//  32     i32 variable           v ->                          store
//  61     u16 n, n flag bytes    a1 .. an ->                   function entry: n slots from the stack, the
//                                                              top becoming the first argument
//  65     u16 n, n flag bytes    -                             block entry: n zeroed slots
// 100     u16 n                  -                             drop the last n local slots
// 101     -                      -                             return
// 102     -                      v ->                          pop
// 109     -                      a -> a a                      duplicate
// 110     -                      a b -> b a                    swap
// 112     -                      a b c -> b c a                rotate the third value to the top
// 103     i32 offset             -                             jump
// 190     i32 offset             c ->                          jump when c is zero
//  40     i32 offset             c -> c | ->                   &&: false jumps keeping c, else pops it
//  41     i32 offset             c -> c | ->                   ||: true jumps keeping c, else pops it
// 20-23   -                      a b -> r                      int + - * / (INT64_MIN / -1 gives INT64_MIN)
//  24     -                      a -> r                        int negate
// 49, 50  -                      a b -> r                      shift left, logical shift right (count mod 64)
// 51,52,54 -                     a b -> r                      bitwise or, and, exclusive or (on the 8 bytes)
//  53     -                      a -> r                        bitwise not
//  48     -                      a -> r                        logical not
// 34-39   -                      a b -> bool                   > < >= <= == != on signed 64-bit values
//                                                              (int, inttype, bool, references by identity)
// 120-123 -                      a b -> r                      float + - * /
// 124     -                      a -> r                        float negate
// 125-130 -                      a b -> bool                   float > < >= <= == !=
// 131,132 -                      a b -> bool                   str == != by content
// 104     -                      a b -> str                    concatenate
// 105-108,111 -                  p v q -> str                  interpolation step, v a str, bool, int or
//                                                              inttype, float, list of int
//  71     -                      s i -> str                    string index (a one-byte string)
// 137     -                      l i -> v                      list item load
// 138,139 -                      m k -> v                      map item load (int keys, str keys)
// 134     -                      v l i ->                      list item store
// 135,136 -                      v m k ->                      map item store (int keys, str keys)
//  46     i16 field              s -> v                        struct field load; the index is bit-inverted
//                                                              (~i) when the field holds a heap reference
// 133     i32 field              v s ->                        struct field store (same encoding)
// 208     i16 kind               [code] -> obj                 new: >= 0 a struct of that many fields;
//                                                              -1/-2 list of unmanaged/managed items;
//                                                              -3/-4 failure of an error type whose value is
//                                                              unmanaged/managed (pops the error code);
//                                                              -5/-6 int-keyed, -7/-8 str-keyed map of
//                                                              unmanaged/managed values
//  81     -                      v -> e                        wrap v as a success of an error type
//  84     8-byte type pointer    v -> a                        box v as anytype with its static type
// 140-150, 155-164, 166-174 -    receiver args -> result       ':' operations (script/checker.h codes), the
//                                                              receiver first, then the arguments last to first
// 165     8-byte type pointer    a -> v                        anytype cast to the type
// 151,152 -                      f -> g                        function that discards / asserts f's result
// 153     -                      f v -> g                      function with its first argument bound to v
// 154     -                      f -> id                       start a task running f
//  67     -                      args f -> (call)              call the function value f
// 199     u16 index, u8 n, u8 r  args -> [result]              call external function index taking n
//                                                              arguments, result shape r (below),
//                                                              then return
// 205     -                      c ->                          assert c is true
// 212     -                      ids -> id                     await one of the listed tasks
//
// Layout of the code buffer: each module begins with a four-byte entry stub, 0, 212, 67, 0 (a zero byte,
// await, call and an end byte that is never executed). A task's function is called with return position 1,
// the first stub's await, which ends the task.
//
// Local slots of a for-in: its collection and index live only in the loop's two hidden variables, never
// on the evaluation stack, so leaving the loop by break, return or reterr needs nothing dropped.
#pragma once

#include <stdint.h>

#include "script/ast.h"
#include "script/context.h"

enum : uint8_t {
  OP_STRING = 3,
  OP_CONSTANT = 4,
  OP_INT_ADD = 20,
  OP_INT_NEGATE = 24,
  OP_STORE = 32,
  OP_INT_GREATER = 34,
  OP_INT_LESS = 35,
  OP_AND = 40,
  OP_OR = 41,
  OP_FIELD_LOAD = 46,
  OP_LOGICAL_NOT = 48,
  OP_BITWISE_NOT = 53,
  OP_FUNCTION_ENTRY = 61,
  OP_BLOCK_ENTRY = 65,
  OP_LOAD = 66,
  OP_CALL = 67,
  OP_STRING_INDEX = 71,
  OP_TO_ERROR = 81,
  OP_TO_ANYTYPE = 84,
  OP_ZERO = 86,
  OP_DROP_LOCALS = 100,
  OP_RETURN = 101,
  OP_POP = 102,
  OP_JUMP = 103,
  OP_CONCATENATE = 104,
  OP_INTERPOLATE_STR = 105,
  OP_INTERPOLATE_BOOL = 106,
  OP_INTERPOLATE_INT = 107,
  OP_INTERPOLATE_FLOAT = 108,
  OP_DUPLICATE = 109,
  OP_SWAP = 110,
  OP_INTERPOLATE_INT_LIST = 111,
  OP_ROTATE = 112,
  OP_FLOAT_ADD = 120,
  OP_FLOAT_NEGATE = 124,
  OP_FLOAT_GREATER = 125,
  OP_STRING_EQUAL = 131,
  OP_STRING_NOT_EQUAL = 132,
  OP_FIELD_STORE = 133,
  OP_LIST_STORE = 134,
  OP_MAP_INT_STORE = 135,
  OP_MAP_STR_STORE = 136,
  OP_LIST_LOAD = 137,
  OP_MAP_INT_LOAD = 138,
  OP_MAP_STR_LOAD = 139,
  OP_JUMP_IF_FALSE = 190,
  OP_EXTERNAL_CALL = 199,
  OP_NULL = 202,
  OP_ASSERT = 205,
  OP_NEW = 208,
  OP_AWAIT = 212,
};

// The shapes of an external function's declared result, the last operand byte of 199; the
// machine checks a host function's result against it.
enum : uint8_t {
  EXTERNAL_RESULT_NONE = 0,
  EXTERNAL_RESULT_SCALAR = 1,
  EXTERNAL_RESULT_HEAP = 2,
  EXTERNAL_RESULT_ERROR_SCALAR = 3,
  EXTERNAL_RESULT_ERROR_HEAP = 4,
  EXTERNAL_RESULT_UNSUPPORTED = 5,
};

// The kinds of 208.
enum : int16_t {
  NEW_LIST = -1,
  NEW_LIST_MANAGED = -2,
  NEW_FAILURE = -3,
  NEW_FAILURE_MANAGED = -4,
  NEW_MAP_INT = -5,
  NEW_MAP_INT_MANAGED = -6,
  NEW_MAP_STR = -7,
  NEW_MAP_STR_MANAGED = -8,
};

struct ScriptLineEntry {
  ScriptModule *module;
  int32_t position;  // of an instruction that may stop the run
  int32_t line;
  ASTNode *function;  // the function declaration containing it, or null
};

struct FunctionBuilder {
  uint8_t *data;
  uint32_t length, capacity;
  ScriptLineEntry *lines;
  uint32_t lineCount, lineCapacity;
  ScriptModule *module;
  uint32_t globalBase;
  // How an assignment target is stored into (set with is-store-target).
  uint8_t pendingStoreOpcode;
  int32_t pendingStoreOperand;
  // The walk's state: the function being built, its open local slots, and the innermost loop.
  ASTNode *function;
  int32_t localCount;
  int32_t loopLocalBase;
  int loopDepth;
};

bool FunctionBuilderRecurse(Tokenizer *parser, ASTNode *node, FunctionBuilder *builder, bool isStoreTarget);
bool FunctionBuilderAssignment(Tokenizer *parser, FunctionBuilder *builder, ASTNode *identifier, bool isStoreTarget);
void FunctionBuilderPatchJumps(ASTNode *loopBody, FunctionBuilder *builder, uint32_t breakTarget,
                               uint32_t continueTarget);
// Folds a constant integer expression in 64-bit wrapping arithmetic, as the machine computes it.
int64_t ConstantEvaluate(Tokenizer *parser, ASTNode *expression, bool *error);
uint64_t NumberLiteralValue(const ASTNode *literal);
void ByteBufferAppend(FunctionBuilder *builder, const void *bytes, uint32_t length);

// The line-table entry recorded for a code position, or null.
const ScriptLineEntry *FunctionBuilderLineAt(const FunctionBuilder *builder, int32_t position);
void FunctionBuilderFree(FunctionBuilder *builder);

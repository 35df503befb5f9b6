// The type checker: gives every expression its type, checks every statement, chooses the run-time
// operation of each ':' operation and inserts the implicit conversions; then checks that every function
// with a result returns on every path.
#pragma once

#include "script/ast.h"

bool ASTSetTypes(Tokenizer *parser, ASTNode *node);
bool ASTCheckForReturnStatements(Tokenizer *parser, ASTNode *node);
bool ASTIsConstantInteger(const ASTNode *expression);
bool ASTHasNoBreak(const ASTNode *loopBody);  // no break outside nested loops

// The run-time operations of ':' (node operation codes).
enum : uint8_t {
  OP_LIST_RESIZE = 140,
  OP_LIST_ADD = 141,
  OP_LIST_INSERT = 142,
  OP_LIST_INSERT_MANY = 143,
  OP_LIST_DELETE = 144,
  OP_LIST_DELETE_MANY = 145,
  OP_LIST_DELETE_LAST = 146,
  OP_DELETE_ALL = 147,
  OP_LIST_FIRST = 148,
  OP_LIST_LAST = 149,
  OP_LENGTH = 150,
  OP_FUNCTION_DISCARD = 151,
  OP_FUNCTION_ASSERT = 152,
  OP_FUNCTION_CURRY = 153,
  OP_FUNCTION_ASYNC = 154,
  OP_LIST_FIND_AND_DELETE = 155,
  OP_LIST_FIND = 156,
  OP_LIST_FIND_AND_DELETE_STR = 157,
  OP_LIST_FIND_STR = 158,
  OP_ERROR_ASSERT = 159,
  OP_ERROR_SUCCESS = 160,
  OP_ERROR_CODE = 161,
  OP_ERROR_DEFAULT = 162,
  OP_INT_TO_FLOAT = 163,
  OP_FLOAT_TRUNCATE = 164,
  OP_ANYTYPE_CAST = 165,
  OP_MAP_INT_DELETE = 166,
  OP_MAP_STR_DELETE = 167,
  OP_MAP_INT_HAS = 168,
  OP_MAP_STR_HAS = 169,
  OP_MAP_INT_GET = 170,
  OP_MAP_STR_GET = 171,
  OP_STRING_BYTE = 172,
  OP_STRING_SLICE = 173,
  OP_INT_TO_STRING = 174,
};

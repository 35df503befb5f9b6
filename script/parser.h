// The grammar of the script language: top-level declarations, types, statements and expressions by
// precedence climbing. Each parsing function returns a node, or null after reporting the first error.
//
// Tree shapes (children in order; "type" is the node's type field, not a child):
//   module root 60: declarations (an inline import 210 first, except in the base library)
//   import 210 (token #inline): import path 73
//   function 64 (token name, type function type 69): function body 61 unless #extcall
//   function type 69: arguments 62 (argument declarations 63, each with its type), result type
//   variable 68 (token name, type): initializer if any          functype 201 (type function type 69)
//   struct 207: field variables 68       inttype 218 (type parent if inherits): constants 83 (value)
//   handletype 219 (type parent if inherits)
//   block 65 / function body 61: statements
//   if 190: condition, then block, else block or if-wrapper block;  if-error 82: variable, value, then, else
//   while 191: condition, body      for 192: first, condition, step, body
//   for-in 80: variable, collection, body, two hidden variables 87
//   return 197: value if any        return of several values 76: values
//   declaration group 77: variables; with initializer 78: variables, then the initializer
//   assert 205, reterr 217: value   break 222, continue 223
//   binary operators 20-23, 34-41, 49-54: left, right     unary 24, 48, 53: operand
//   assignment 32: target, value    comma list 79: items
//   call 67: callee, arguments      index 71: container, index      member 46: left, field name 2
//   operation 47: receiver, name 2, arguments (cast: the type operand 85 with its type)
//   conditional 88: value if true, condition, value if false
//   interpolation 70: text before (literal or interpolation), expression, text after
//   list initializer 74: items      struct or map initializer 90: key-value pairs 89 (key, value)
//   new 208 (type): error code for an err type          await 212: task list
//   types: 193-196, 200, 220 builtins; 2 a name; 91 module type (module name 2, type name 2);
//          72 list, 92/93 maps (item type); 215 err (value type); 213 tuple (item types)
#pragma once

#include "script/ast.h"

ASTNode *ParseModule(Tokenizer *tokenizer, bool importBaseLibrary);
ASTNode *ParseType(Tokenizer *tokenizer, bool speculative, bool allowVoid, bool allowTuple);
ASTNode *ParseExpression(Tokenizer *tokenizer, bool allowAssignment, int minimumPrecedence);
ASTNode *ParseBlock(Tokenizer *tokenizer);
int TokenPrecedence(uint8_t kind);

// A deep copy of an expression tree (for a compound assignment's target, which is evaluated twice).
ASTNode *ASTCopyExpression(const ASTNode *node);

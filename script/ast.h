// The script compiler's shared records: token codes (which double as syntax-tree node kinds, type kinds
// and many opcodes), tokens, the tokenizer state, modules, syntax-tree nodes, scopes and the parse arena.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Token codes. Node kinds reuse a token's code where the node is made from that token.
enum : uint8_t {
  T_ERROR = 0,  // a lexical error, already reported
  T_EOF = 1,
  T_IDENTIFIER = 2,
  T_STRING_LITERAL = 3,
  T_NUMBER_LITERAL = 4,
  T_ADD = 20,
  T_MINUS = 21,
  T_ASTERISK = 22,
  T_SLASH = 23,
  T_NEGATE = 24,  // unary minus, made by the parser
  T_LEFT_ROUND = 25,
  T_RIGHT_ROUND = 26,
  T_LEFT_SQUARE = 27,
  T_RIGHT_SQUARE = 28,
  T_LEFT_FANCY = 29,
  T_RIGHT_FANCY = 30,
  T_COMMA = 31,
  T_EQUALS = 32,
  T_SEMICOLON = 33,
  T_GREATER_THAN = 34,
  T_LESS_THAN = 35,
  T_GT_OR_EQUAL = 36,
  T_LT_OR_EQUAL = 37,
  T_DOUBLE_EQUALS = 38,
  T_NOT_EQUALS = 39,
  T_LOGICAL_AND = 40,
  T_LOGICAL_OR = 41,
  T_ADD_EQUALS = 42,
  T_MINUS_EQUALS = 43,
  T_ASTERISK_EQUALS = 44,
  T_SLASH_EQUALS = 45,
  T_DOT = 46,
  T_COLON = 47,
  T_LOGICAL_NOT = 48,
  T_BIT_SHIFT_LEFT = 49,
  T_BIT_SHIFT_RIGHT = 50,
  T_BITWISE_OR = 51,
  T_BITWISE_AND = 52,
  T_BITWISE_NOT = 53,
  T_BITWISE_XOR = 54,
  T_PERCENT = 70,
  T_ZERO = 86,
  T_IF = 190,
  T_WHILE = 191,
  T_FOR = 192,
  T_INT = 193,
  T_FLOAT = 194,
  T_BOOL = 195,
  T_VOID = 196,
  T_RETURN = 197,
  T_ELSE = 198,
  T_EXTCALL = 199,
  T_STR = 200,
  T_FUNCTYPE = 201,
  T_NULL = 202,
  T_FALSE = 203,
  T_TRUE = 204,
  T_ASSERT = 205,
  T_STRUCT = 207,
  T_NEW = 208,
  T_OPTION = 209,
  T_IMPORT = 210,  // never scanned: the node kind of an import declaration
  T_INLINE = 211,
  T_AWAIT = 212,
  T_TUPLE = 213,
  T_IN = 214,
  T_ERR = 215,
  T_SUCCESS = 216,
  T_RETERR = 217,
  T_INTTYPE = 218,
  T_HANDLETYPE = 219,
  T_ANYTYPE = 220,
  T_BREAK = 222,
  T_CONTINUE = 223,
};

// Node kinds that no token makes.
enum : uint8_t {
  N_NAME = 2,  // a type name or a field name (resolved later)
  N_INTERPOLATION = 70,
  N_MODULE_ROOT = 60,
  N_FUNCTION_BODY = 61,
  N_ARGUMENTS = 62,
  N_ARGUMENT = 63,
  N_FUNCTION = 64,
  N_BLOCK = 65,
  N_IDENTIFIER = 66,
  N_CALL = 67,
  N_VARIABLE = 68,
  N_FUNCTION_TYPE = 69,
  N_INDEX = 71,
  N_LIST_TYPE = 72,
  N_IMPORT_PATH = 73,
  N_LIST_INITIALIZER = 74,
  N_RETURN_TUPLE = 76,
  N_DECLARATION_GROUP = 77,
  N_DECLARATION_GROUP_ASSIGN = 78,
  N_COMMA_LIST = 79,
  N_FOR_IN = 80,
  N_TO_ERROR = 81,
  N_IF_ERROR = 82,
  N_INTTYPE_CONSTANT = 83,
  N_TO_ANYTYPE = 84,
  N_CAST_TYPE = 85,
  N_HIDDEN_VARIABLE = 87,
  N_CONDITIONAL = 88,
  N_KEY_VALUE = 89,
  N_STRUCT_INITIALIZER = 90,
  N_MODULE_TYPE = 91,
  N_MAP_INT_TYPE = 92,
  N_MAP_STR_TYPE = 93,
  // Type kinds of literals, made only by the type checker.
  N_NULL_TYPE = T_NULL,
  N_ZERO_TYPE = T_ZERO,
};

struct ScriptModule;
struct ASTNode;
struct Scope;

struct Token {
  ScriptModule *module;
  const char *text;  // into the source; for string literal nodes, the decoded bytes
  uint64_t length;
  int32_t line;
  uint8_t kind;
};

// The scanning state; a plain value that the parser copies to look ahead and to back-track.
struct Tokenizer {
  ScriptModule *module;
  const char *source;
  uint64_t length;
  uint64_t position;
  uint64_t line;
  uint8_t error;
};

struct ScriptModule {
  const char *name;
  const char *source;
  uint64_t sourceLength;
  uint8_t isBaseModule;
  ScriptModule *importer;
  ASTNode *root;  // none after a failed parse
  ScriptModule *next;
  uint32_t globalBase;
  uint32_t codeStart;
  uint8_t ownsSource;
};

struct ASTNode {
  uint8_t kind;
  uint8_t declarationOrder;  // an identifier met before its name was declared
  uint8_t external;          // an #extcall function
  uint8_t option;            // a global marked #option
  uint8_t inheritanceVisit;  // 1 while its parent is being resolved, 2 when done
  uint8_t inherits;          // an inttype or handletype that names a parent
  uint8_t operation;         // the run-time operation of a ':' operation
  // Inline-import entry: the slot in the imported module. Other slot-occupying declarations: the index
  // in their scope (module globals) or, once the code builder reached it, the local slot of the frame.
  int32_t slotIndex;
  Token token;
  ASTNode *firstChild, *nextSibling, *parent;
  Scope *scope;
  ASTNode *type;          // expressions: their type; declarations: the declared type
  ASTNode *expectedType;  // what the context expects (initializers, arguments, assigned values)
  ScriptModule *importedModule;
  ASTNode *declaration;   // inline-import entry: the declaration it stands for
};

struct Scope {
  ASTNode **entries;
  uint32_t count, capacity;
  // Positions + 1 of the named entries (hidden variables left out) by the hash of their name, open
  // addressing over a power of two of slots; a scope holds each such name at most once.
  uint32_t *index;
  uint32_t indexCapacity;
  uint8_t isModuleScope;
  uint32_t slotCount;
  Scope *parent;
};

// Bump allocator over zero-filled blocks; everything is freed at once at the end of a run.
struct ScriptArena {
  void *block;  // the newest block; each block starts with a link to the one before
  size_t used, size;
};

void *ArenaAllocate(ScriptArena *arena, size_t bytes);
void ArenaFree(ScriptArena *arena);

// Writes the out-of-memory message and ends the process: the only way a failed allocation ends.
[[noreturn]] void ScriptOutOfMemory();
void *ScriptAllocate(size_t bytes);                // malloc that never returns null
void *ScriptReallocate(void *pointer, size_t bytes);  // realloc that never returns null

// Limits on nesting, so that parsing and every recursive walk stay within the thread's stack.
constexpr int kScriptMaxParseDepth = 150;
constexpr int kScriptMaxTreeDepth = 400;

// The compile state shared by one run (one run at a time per process).
struct ScriptCompileState {
  ScriptArena arena;
  uint8_t numbersAreFloats;  // integer-looking literals outside the base library are floats
  int parseDepth;
  int suppressErrors;  // while a speculative parse runs
};
extern ScriptCompileState scriptCompile;

ASTNode *ASTNodeMake(uint8_t kind, const Token &token);
void ASTAppendChild(ASTNode *parent, ASTNode *child);
// Appends child after *last (the parent's last child, null while it has none) in constant time, for
// lists of any length.
void ASTAppendAfter(ASTNode *parent, ASTNode **last, ASTNode *child);
ASTNode *ASTChild(const ASTNode *node, int index);  // the index-th child or null
int ASTChildCount(const ASTNode *node);
// True when the tree below node (children and owned types) is deeper than limit; reports nothing.
bool ASTTooDeep(const ASTNode *node, int limit, const ASTNode **deepest);

// The UI definition language: the text that lays out the editor's elements.
//
// A definition has sections ("[about]"), element lines ("dial: x=10 y=20 param='Master Volume';"),
// element blocks ("null: x=0 { ... }"), scoped default attributes ("with page=0 { ... }"), macros with
// one-character variables ("macro env { dial: x=170*($i-1)+50; }", "env: i=2;") and integer arithmetic
// with +, - and * (no unary minus; negative numbers are written quoted). The parser delivers each element
// line and each block boundary ("__open", "__close") to a callback, in text order after macro expansion.
// Every problem is written to standard error, prefixed with the name of the function that found it; an
// invalid character anywhere delivers nothing, any other error stops the parse where it stands.
//
// The parser keeps its state in locals; it may run on any one thread at a time per call.
#pragma once

#include <cstdint>

struct EditorState;

enum UITokenType : int32_t {
  UI_TOKEN_END = 0,
  UI_TOKEN_COLON = 1,
  UI_TOKEN_EQUALS = 2,
  UI_TOKEN_SEMICOLON = 3,
  UI_TOKEN_PLUS = 4,
  UI_TOKEN_STAR = 5,
  UI_TOKEN_LEFT_BRACE = 6,
  UI_TOKEN_RIGHT_BRACE = 7,
  UI_TOKEN_MACRO = 9,
  UI_TOKEN_WITH = 10,
  UI_TOKEN_STRING = 11,  // a word, a number or a quoted string
  UI_TOKEN_INVALID = 12,
  UI_TOKEN_VARIABLE = 13,  // "$x": the text is the one character x
  UI_TOKEN_MINUS = 14,
  UI_TOKEN_LEFT_PAREN = 15,
  UI_TOKEN_RIGHT_PAREN = 16,
  UI_TOKEN_ELLIPSIS = 17,
  UI_TOKEN_LEFT_BRACKET = 18,
  UI_TOKEN_RIGHT_BRACKET = 19,
};

struct UIToken {
  const char *text;  // into the definition text, or into a string made during the parse
  uint64_t length;
  int32_t type;
};

// A growable token array: the parse's token list, and the key-value pair lists handed to the callback
// (two tokens per pair: the key, then the value or, for a flag key, an END token with no text).
struct UITokenList {
  UIToken *tokens;
  uint64_t count;
  uint64_t capacity;
};

// Strings made during a parse (numbers from arithmetic, substituted macro text); freed when it ends.
struct UIStringList {
  char **strings;
  uint64_t count;
  uint64_t capacity;
};

typedef void (*UIDefinitionCallback)(EditorState *editor, const char *section, const char *kind,
                                     uint64_t kindLength, UITokenList *pairs);

// Tokenizes and parses [begin, end), calling `callback` for every element line and block boundary.
void DefinitionFileParse(EditorState *editor, const char *begin, const char *end, UIDefinitionCallback callback);

// The next token from *cursor; advances the cursor.
void UIParseToken(UIToken *token, const char **cursor, const char *end);

// Evaluates one value expression from tokens->tokens[*position] (level 0 for a whole expression) and
// leaves *position on the first token that is not part of it. The result is a STRING token, or the
// first token that could not be used (the caller reports it).
void UIInterfaceFileEvaluate(UIToken *result, const UITokenList *tokens, uint64_t *position, int level,
                             UIStringList *strings);

// Reads key-value pairs up to a semicolon or an opening brace, appending them to `pairs`; returns that
// token's type (3 or 6), or 0 after an error (already reported).
int32_t UIInterfaceFileParseKeyValuePairs(const UITokenList *tokens, uint64_t *position, UITokenList *pairs,
                                          UIStringList *strings);

// Helpers for the callbacks: key comparison by exact length and bytes, and the evaluator's number
// conversions (leading blanks and one sign, then digits up to the first other character).
bool UITokenEquals(const UIToken *token, const char *text);
int32_t UITokenToInteger(const UIToken *token);
uint32_t UITokenToHexadecimal(const UIToken *token);

bool UITokenListAppend(UITokenList *list, UIToken token);
void UITokenListFree(UITokenList *list);

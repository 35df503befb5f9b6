/*
 * Turns definition text into callback calls in two stages: the whole text becomes a token list
 * first, then one loop walks that list and acts on the token at hand. A macro invocation is
 * expanded by splicing its substituted body into the same list after its semicolon, so the loop
 * reads expanded tokens like any others. The attributes of open "with" blocks lie in one flat pair
 * list, copied in front of a line's own pairs and cut back when a block closes. Tokens borrow
 * their text, so the definition and the parse's strings must outlive them.
 */
#include "ui/ui_definition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/text_escape.h"

namespace {

// Parentheses nest at most this deep in one value; deeper text is refused like any other bad value,
// so a hostile definition cannot exhaust the stack.
constexpr int kMaximumExpressionDepth = 64;
// Blocks ("with" and element blocks) nest at most this deep, as deep as the script language allows:
// the element tree's walks then stay shallow whatever the text.
constexpr uint64_t kMaximumBlockDepth = 150;
// The section buffer is one byte larger, for the terminator; DefinitionFileParse checks a name
// against this before copying it.
constexpr uint64_t kMaximumSectionName = 30;
constexpr uint64_t kMaximumOperandText = 99;

UIToken EndToken() { return UIToken{nullptr, 0, UI_TOKEN_END}; }

// A minus sign is no word character, so a-1 is three tokens, while 1.5 is one word.
bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
}

// Text of a token for a diagnostic: never null.
const char *TokenText(const UIToken &token) { return token.text ? token.text : ""; }

// Returns a zeroed buffer of `size` bytes owned by the list, or null when memory runs out. Growing
// moves the array of pointers and not the strings, so tokens that point at earlier strings stay
// valid.
char *StringListMake(UIStringList *strings, uint64_t size) {
  if (strings->count == strings->capacity) {
    uint64_t capacity = strings->capacity ? strings->capacity * 2 : 16;
    // The old pointer is kept until realloc succeeds, so StringListFree can still release the list
    // after a failure.
    char **grown = static_cast<char **>(realloc(strings->strings, capacity * sizeof(char *)));
    if (!grown) return nullptr;
    strings->strings = grown;
    strings->capacity = capacity;
  }
  // SubstituteString writes no terminator of its own and relies on this zero fill.
  char *string = static_cast<char *>(calloc(1, size));
  if (!string) return nullptr;
  strings->strings[strings->count++] = string;
  return string;
}

void StringListFree(UIStringList *strings) {
  for (uint64_t i = 0; i < strings->count; i++) free(strings->strings[i]);
  free(strings->strings);
  *strings = UIStringList{};
}

// The decimal value of at most the first 99 characters of a token, as the evaluator reads operands.
int32_t OperandValue(const UIToken &token) {
  char text[kMaximumOperandText + 1];
  uint64_t length = token.length < kMaximumOperandText ? token.length : kMaximumOperandText;
  // An empty operand copies nothing and evaluates to 0.
  if (length) memcpy(text, token.text, length);
  text[length] = 0;
  UIToken bounded{text, length, UI_TOKEN_STRING};
  return UITokenToInteger(&bounded);
}

// The token at *position; the walk never moves past the last token (the end token).
UIToken TakeToken(const UITokenList *tokens, uint64_t *position) {
  UIToken token = tokens->tokens[*position];
  if (*position + 1 < tokens->count) (*position)++;
  return token;
}

// Parentheses make this and EvaluatePrimary call each other. `level` says which operators may be
// taken: 0 for all three, 1 for * alone, 2 for none; `depth` counts open parentheses.
void EvaluateAtDepth(UIToken *result, const UITokenList *tokens, uint64_t *position, int level,
                     UIStringList *strings, int depth);

void EvaluatePrimary(UIToken *result, const UITokenList *tokens, uint64_t *position, UIStringList *strings,
                     int depth) {
  UIToken token = TakeToken(tokens, position);
  if (token.type == UI_TOKEN_LEFT_PAREN) {
    // The parenthesis itself is handed back: not being a STRING, it makes the callers fail.
    if (depth >= kMaximumExpressionDepth) {
      *result = token;
      return;
    }
    // Inside parentheses the level starts again at 0, so (1+2)*3 adds first.
    EvaluateAtDepth(result, tokens, position, 0, strings, depth + 1);
    UIToken closing = TakeToken(tokens, position);
    if (closing.type != UI_TOKEN_RIGHT_PAREN) {
      fprintf(stderr, "UIInterfaceFileEvaluate: Missing right bracket.\n");
    }
    return;
  }
  *result = token;
}

// Combines two numeric operands into a new string token; false when no memory was left.
bool Combine(UIToken *left, const UIToken &right, int32_t operation, UIStringList *strings) {
  uint32_t a = static_cast<uint32_t>(OperandValue(*left));
  uint32_t b = static_cast<uint32_t>(OperandValue(right));
  // 32-bit arithmetic that wraps instead of overflowing.
  uint32_t value = operation == UI_TOKEN_PLUS ? a + b : operation == UI_TOKEN_MINUS ? a - b : a * b;
  char *text = StringListMake(strings, 100);
  if (!text) return false;
  // For 2-5 the unsigned value is 4294967293, which the cast prints as -3.
  snprintf(text, 100, "%d", static_cast<int32_t>(value));
  *left = UIToken{text, strlen(text), UI_TOKEN_STRING};
  return true;
}

// Precedence climbing: 2+3*4-1 at level 0 reads 2, then evaluates the right side of + at level 1.
// That call reads 3, takes * and 4 to make 12, and leaves the minus alone. Back at level 0 the sum
// is 14, and the loop goes on to 13.
void EvaluateAtDepth(UIToken *result, const UITokenList *tokens, uint64_t *position, int level,
                     UIStringList *strings, int depth) {
  EvaluatePrimary(result, tokens, position, strings, depth);
  if (result->type != UI_TOKEN_STRING || level == 2) return;
  for (;;) {
    // Only looked at, not taken: an operator this level refuses must still be there for the
    // caller.
    int32_t operation = tokens->tokens[*position].type;
    bool accepted = level == 1 ? operation == UI_TOKEN_STAR
                               : operation == UI_TOKEN_STAR || operation == UI_TOKEN_PLUS || operation == UI_TOKEN_MINUS;
    if (!accepted) return;
    TakeToken(tokens, position);
    UIToken right;
    // The right side stops before an operator of equal rank, which makes such operators group from
    // the left: 10-4-3 is 6-3, not 10-1.
    EvaluateAtDepth(&right, tokens, position, operation == UI_TOKEN_STAR ? 2 : 1, strings, depth);
    // In "5+;" the right side is the semicolon token, which replaces the result so that the caller
    // sees a non-STRING and fails.
    if (right.type != UI_TOKEN_STRING) {
      *result = right;
      return;
    }
    if (!Combine(result, right, operation, strings)) {
      *result = EndToken();
      return;
    }
  }
}

// The body is a copy owned by the macro, since InsertTokens may move the token list and shift its
// contents.
struct UIMacro {
  UIToken name;
  UIToken *body;
  uint64_t bodyLength;
};

// Notes how long the "with" list was when the block opened; the closing brace cuts it back to that
// length. Element blocks also report their end to the callback.
struct UIScope {
  uint64_t withCount;
  bool elementBlock;
};

// Everything one parse owns; freed in one place when the parse ends.
struct DefinitionParse {
  UITokenList tokens;
  UITokenList with;
  UIScope *scopes;
  uint64_t scopeCount, scopeCapacity;
  UIMacro *macros;
  uint64_t macroCount, macroCapacity;
  UIStringList strings;
  // Index of the last token of the latest expansion. A real invocation's semicolon is at index 2
  // or later, so the initial 0 blocks nothing.
  uint64_t expansionEnd;
  char section[kMaximumSectionName + 1];
};

// Works on a parse that stopped at any stage, because the record starts zeroed and free accepts
// null.
void ParseFree(DefinitionParse *parse) {
  for (uint64_t i = 0; i < parse->macroCount; i++) free(parse->macros[i].body);
  free(parse->macros);
  UITokenListFree(&parse->tokens);
  UITokenListFree(&parse->with);
  free(parse->scopes);
  StringListFree(&parse->strings);
}

// Doubles the capacity from 16, or jumps to `needed` if that is more: from 16, a need of 17 gives
// 32 and a need of 100 gives 100. On failure the old array stays intact. Elements are moved as raw
// bytes, and pointers into the array may dangle after success.
template <typename T>
bool GrowArray(T **items, uint64_t *capacity, uint64_t needed) {
  if (needed <= *capacity) return true;
  uint64_t grown = *capacity ? *capacity * 2 : 16;
  if (grown < needed) grown = needed;
  T *moved = static_cast<T *>(realloc(*items, grown * sizeof(T)));
  if (!moved) return false;
  *items = moved;
  *capacity = grown;
  return true;
}

// The END token is stored too: TakeToken and the lookahead in the evaluator rely on it as the last
// element.
bool Tokenize(DefinitionParse *parse, const char *begin, const char *end) {
  const char *cursor = begin;
  for (;;) {
    UIToken token;
    UIParseToken(&token, &cursor, end);
    if (token.type == UI_TOKEN_INVALID) return false;
    if (!UITokenListAppend(&parse->tokens, token)) return false;
    if (token.type == UI_TOKEN_END) return true;
  }
}

// Reads a macro definition after the word "macro"; returns false when the parse must stop.
bool ParseMacro(DefinitionParse *parse, uint64_t *position) {
  UIToken name = TakeToken(&parse->tokens, position);
  if (name.type != UI_TOKEN_STRING) {
    fprintf(stderr, "DefinitionFileParse: Expected macro name.\n");
    return false;
  }
  if (TakeToken(&parse->tokens, position).type != UI_TOKEN_LEFT_BRACE) {
    fprintf(stderr, "DefinitionFileParse: Expected macro body.\n");
    return false;
  }
  uint64_t first = *position;
  // The opening brace is already taken. Inner braces are counted, so a body may hold element
  // blocks.
  int depth = 1;
  for (;;) {
    UIToken token = parse->tokens.tokens[*position];
    if (token.type == UI_TOKEN_END) {
      fprintf(stderr, "DefinitionFileParse: Unexpected end of file in macro.\n");
      return true;
    }
    TakeToken(&parse->tokens, position);
    if (token.type == UI_TOKEN_MACRO) {
      fprintf(stderr, "DefinitionFileParse: Nested macros.\n");
      return true;
    }
    if (token.type == UI_TOKEN_LEFT_BRACE) depth++;
    if (token.type == UI_TOKEN_RIGHT_BRACE && --depth == 0) break;
  }
  // *position is just past the closing brace: with first at 3 and the brace at 8 it is 9, which
  // gives the 5 tokens 3 to 7.
  uint64_t length = *position - 1 - first;
  // Room is made before the body is allocated, so a failure here has no body to release.
  if (!GrowArray(&parse->macros, &parse->macroCapacity, parse->macroCount + 1)) return false;
  // An empty body still asks for one token, because malloc(0) may return null, which would look
  // like a failure.
  UIMacro macro{name, static_cast<UIToken *>(malloc((length ? length : 1) * sizeof(UIToken))), length};
  if (!macro.body) return false;
  if (length) memcpy(macro.body, parse->tokens.tokens + first, length * sizeof(UIToken));
  parse->macros[parse->macroCount++] = macro;
  return true;
}

// If a name is defined twice the first definition wins. The pointer holds until ParseMacro next
// grows the array.
const UIMacro *FindMacro(const DefinitionParse *parse, const UIToken &name) {
  for (uint64_t i = 0; i < parse->macroCount; i++) {
    const UIToken &candidate = parse->macros[i].name;
    if (candidate.length == name.length && memcmp(candidate.text, name.text, name.length) == 0) {
      return &parse->macros[i];
    }
  }
  return nullptr;
}

// The value of variable x among the invocation's pairs, searched from the last: the line's own pairs
// win over those of "with" blocks.
const UIToken *FindVariable(const UITokenList *pairs, char x) {
  // Pairs take two slots, key then value: with a count of 4, the key at 2 is tried before the key
  // at 0.
  for (uint64_t i = pairs->count; i >= 2; i -= 2) {
    const UIToken &key = pairs->tokens[i - 2];
    if (key.length == 1 && key.text[0] == x) return &pairs->tokens[i - 1];
  }
  return nullptr;
}

// Builds the text of a word or string with each "$x" of a known variable replaced by its value.
bool SubstituteString(DefinitionParse *parse, const UIToken &token, const UITokenList *pairs, UIToken *out) {
  uint64_t size = 1;
  // The first pass measures and the second writes. For "page$i" with i=12 the length is 4+2=6, so
  // 7 bytes are allocated.
  for (int pass = 0; pass < 2; pass++) {
    char *text = nullptr;
    if (pass == 1) {
      text = StringListMake(&parse->strings, size);
      if (!text) return false;
    }
    uint64_t length = 0;
    for (uint64_t i = 0; i < token.length; i++) {
      const UIToken *value = nullptr;
      // A '$' at the very end, or before a character with no matching key, is copied as it stands.
      if (token.text[i] == '$' && i + 1 < token.length) value = FindVariable(pairs, token.text[i + 1]);
      if (value) {
        if (pass == 1 && value->length) memcpy(text + length, value->text, value->length);
        length += value->length;
        // Skips the variable's character; the loop's own step skips the '$'.
        i++;
      } else {
        if (pass == 1) text[length] = token.text[i];
        length++;
      }
    }
    if (pass == 0) size = length + 1;
    else *out = UIToken{text, length, token.type};
  }
  return true;
}

// Appends the transformed body of `macro` to `out`, for an invocation with `pairs`.
bool ExpandMacro(DefinitionParse *parse, const UIMacro *macro, const UITokenList *pairs, UITokenList *out) {
  for (uint64_t i = 0; i < macro->bodyLength; i++) {
    UIToken token = macro->body[i];
    if (token.type == UI_TOKEN_VARIABLE) {
      const UIToken *value = FindVariable(pairs, token.text[0]);
      if (value) token = *value;
      else fprintf(stderr, "DefinitionFileParse: Macro variable not found.\n");
    } else if (token.type == UI_TOKEN_STRING && token.length >= 2 && memchr(token.text, '$', token.length)) {
      // `token` is both input and output here, which works because SubstituteString assigns its
      // result after the last read of the input.
      if (!SubstituteString(parse, token, pairs, &token)) return false;
    } else if (token.type == UI_TOKEN_ELLIPSIS) {
      // The ellipsis passes the invocation's pairs on, "with" pairs first. Keys not starting with
      // a lower-case letter stay behind: for "i=2 X=3" the tokens i, = and 2 are appended.
      for (uint64_t p = 0; p + 1 < pairs->count; p += 2) {
        const UIToken &key = pairs->tokens[p];
        const UIToken &value = pairs->tokens[p + 1];
        if (!key.length || key.text[0] < 'a' || key.text[0] > 'z') continue;
        if (!UITokenListAppend(out, key)) return false;
        // A flag key has an END token as its value and is passed on alone, without an equals sign.
        if (value.type == UI_TOKEN_STRING) {
          if (!UITokenListAppend(out, UIToken{"=", 1, UI_TOKEN_EQUALS}) || !UITokenListAppend(out, value)) return false;
        }
      }
      // The ellipsis itself must not reach the output.
      continue;
    }
    if (!UITokenListAppend(out, token)) return false;
  }
  return true;
}

// Inserts `inserted` into the token list after index `after`.
bool InsertTokens(UITokenList *tokens, uint64_t after, const UITokenList *inserted) {
  // `after` must be a valid index, or the count of tokens to move below would wrap around.
  if (!GrowArray(&tokens->tokens, &tokens->capacity, tokens->count + inserted->count)) return false;
  // The ranges can overlap, hence memmove. Inserting 3 tokens after index 4 of 10 moves tokens 5
  // to 9 to 8 to 12.
  memmove(tokens->tokens + after + 1 + inserted->count, tokens->tokens + after + 1,
          (tokens->count - after - 1) * sizeof(UIToken));
  if (inserted->count) memcpy(tokens->tokens + after + 1, inserted->tokens, inserted->count * sizeof(UIToken));
  tokens->count += inserted->count;
  return true;
}

// For a "with" block this must run before the block's pairs are read, or they would be counted as
// the outer scope's and outlive the block.
bool PushScope(DefinitionParse *parse, bool elementBlock) {
  if (parse->scopeCount >= kMaximumBlockDepth) {
    fprintf(stderr, "DefinitionFileParse: Blocks nested too deeply.\n");
    return false;
  }
  if (!GrowArray(&parse->scopes, &parse->scopeCapacity, parse->scopeCount + 1)) return false;
  parse->scopes[parse->scopeCount++] = UIScope{parse->with.count, elementBlock};
  return true;
}

bool CopyPairs(UITokenList *to, const UITokenList *from) {
  for (uint64_t i = 0; i < from->count; i++) {
    if (!UITokenListAppend(to, from->tokens[i])) return false;
  }
  return true;
}

// One element line or macro invocation, after its word; returns false when the parse must stop.
bool ParseLine(DefinitionParse *parse, EditorState *editor, UIDefinitionCallback callback, UIToken word,
               uint64_t *position) {
  if (TakeToken(&parse->tokens, position).type != UI_TOKEN_COLON) {
    fprintf(stderr, "DefinitionFileParse: Expected colon.\n");
    return false;
  }
  // A macro is known from its definition onward; an earlier line with the same word goes to the
  // callback as an element.
  const UIMacro *macro = FindMacro(parse, word);
  UITokenList pairs{};
  // The "with" pairs go in first, so that FindVariable, searching from the end, meets the line's
  // own pairs before them.
  bool ok = CopyPairs(&pairs, &parse->with);
  int32_t ending = ok ? UIInterfaceFileParseKeyValuePairs(&parse->tokens, position, &pairs, &parse->strings) : 0;
  ok = ending != 0;
  if (ok && !macro) {
    // Token text has no terminator, so the callback gets a terminated copy, cut to 255 characters.
    char kind[256];
    uint64_t kindLength = word.length < sizeof(kind) - 1 ? word.length : sizeof(kind) - 1;
    memcpy(kind, word.text, kindLength);
    kind[kindLength] = 0;
    // The pair list is freed when this line is done and made strings when the parse ends, so the
    // callback must copy what it wants to keep.
    callback(editor, parse->section, kind, kindLength, &pairs);
    if (ending == UI_TOKEN_LEFT_BRACE) {
      // The scope comes first, so "__open" is sent only for a block whose closing brace will find
      // its scope.
      ok = PushScope(parse, true);
      UITokenList none{};
      if (ok) callback(editor, parse->section, "__open", 6, &none);
    }
  } else if (ok) {
    uint64_t semicolon = *position - 1;
    if (ending != UI_TOKEN_SEMICOLON) {
      fprintf(stderr, "DefinitionFileParse: Macro evaluation must be followed by ';'.\n");
      ok = false;
    } else if (semicolon <= parse->expansionEnd) {
      // An invocation inside the tokens of an expansion, up to and including its last token: a body
      // that invoked a macro at its very end would otherwise expand without end.
      fprintf(stderr, "DefinitionFileParse: Recursive macro evaluation.\n");
      ok = false;
    } else {
      UITokenList body{};
      ok = ExpandMacro(parse, macro, &pairs, &body) && InsertTokens(&parse->tokens, semicolon, &body);
      // With the semicolon at 20 and a body of 6 tokens, the expansion fills 21 to 26. *position
      // already stands at 21, so the main loop reads the body next.
      parse->expansionEnd = semicolon + body.count;
      UITokenListFree(&body);
    }
  }
  UITokenListFree(&pairs);
  return ok;
}

}  // namespace

// The token is taken by value, so an element of the same list may be appended even when growing
// moves the array.
bool UITokenListAppend(UITokenList *list, UIToken token) {
  if (!GrowArray(&list->tokens, &list->capacity, list->count + 1)) return false;
  list->tokens[list->count++] = token;
  return true;
}

// Leaves an empty list that can be reused or freed again; the text the tokens point at is not
// touched.
void UITokenListFree(UITokenList *list) {
  free(list->tokens);
  *list = UITokenList{};
}

// The length test keeps the null text of an END token away from memcmp.
bool UITokenEquals(const UIToken *token, const char *text) {
  uint64_t length = strlen(text);
  return token->length == length && (length == 0 || memcmp(token->text, text, length) == 0);
}

// Reads " -12px" as -12, and text without leading digits as 0.
int32_t UITokenToInteger(const UIToken *token) {
  uint64_t i = 0;
  while (i < token->length && (token->text[i] == ' ' || token->text[i] == '\t')) i++;
  bool negative = false;
  if (i < token->length && (token->text[i] == '-' || token->text[i] == '+')) negative = token->text[i++] == '-';
  // Unsigned, so that long numbers wrap: 4294967297 becomes 1.
  uint32_t value = 0;
  for (; i < token->length && token->text[i] >= '0' && token->text[i] <= '9'; i++) {
    value = value * 10 + static_cast<uint32_t>(token->text[i] - '0');
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// Takes no sign or prefix: "1F" is 1*16+15=31, but "0x1F" stops at the x and gives 0. Beyond eight
// digits the low 32 bits remain.
uint32_t UITokenToHexadecimal(const UIToken *token) {
  uint64_t i = 0;
  while (i < token->length && (token->text[i] == ' ' || token->text[i] == '\t')) i++;
  uint32_t value = 0;
  for (; i < token->length; i++) {
    char c = token->text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else break;
    value = value * 16 + digit;
  }
  return value;
}

// The text needs no terminator, since reads are checked against `end`. An invalid character is not
// skipped: the cursor stays on it, so a caller must stop there.
void UIParseToken(UIToken *token, const char **cursor, const char *end) {
  const char *c = *cursor;
  // Repeats because a comment may be followed by more blanks or another comment.
  for (;;) {
    while (c < end && (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n')) c++;
    if (c < end && *c == '#') {
      while (c < end && *c != '\n') c++;
      continue;
    }
    break;
  }
  *cursor = c;
  if (c >= end) {
    *token = EndToken();
    return;
  }
  // The two tables run in parallel: a character's place here selects its type below, so both must
  // change together.
  static const char singles[] = ":=;+*{}-()[]";
  static const int32_t singleTypes[] = {UI_TOKEN_COLON,       UI_TOKEN_EQUALS,      UI_TOKEN_SEMICOLON,
                                        UI_TOKEN_PLUS,        UI_TOKEN_STAR,        UI_TOKEN_LEFT_BRACE,
                                        UI_TOKEN_RIGHT_BRACE, UI_TOKEN_MINUS,       UI_TOKEN_LEFT_PAREN,
                                        UI_TOKEN_RIGHT_PAREN, UI_TOKEN_LEFT_BRACKET, UI_TOKEN_RIGHT_BRACKET};
  // strchr would also find the string's terminator, so a zero byte is excluded to keep the index
  // within singleTypes.
  if (const char *single = *c ? strchr(singles, *c) : nullptr) {
    *token = UIToken{c, 1, singleTypes[single - singles]};
    *cursor = c + 1;
    return;
  }
  // Tested before words, because a dot is also a word character.
  if (end - c >= 3 && c[0] == '.' && c[1] == '.' && c[2] == '.') {
    *token = UIToken{c, 3, UI_TOKEN_ELLIPSIS};
    *cursor = c + 3;
    return;
  }
  // Takes exactly one character after the sign: "$i-1" gives the variable i, a minus and the word
  // 1.
  if (*c == '$') {
    if (c + 1 >= end) {
      fprintf(stderr, "UIParseToken: Invalid macro variable.\n");
      *token = EndToken();
      *cursor = end;
      return;
    }
    *token = UIToken{c + 1, 1, UI_TOKEN_VARIABLE};
    *cursor = c + 2;
    return;
  }
  if (IsWordCharacter(*c)) {
    const char *start = c;
    while (c < end && IsWordCharacter(*c)) c++;
    *token = UIToken{start, static_cast<uint64_t>(c - start), UI_TOKEN_STRING};
    // Whole words only: "within" stays a STRING, and so does a quoted 'with', which is read
    // further down.
    if (UITokenEquals(token, "with")) token->type = UI_TOKEN_WITH;
    else if (UITokenEquals(token, "macro")) token->type = UI_TOKEN_MACRO;
    *cursor = c;
    return;
  }
  // The quotes are left out of the token. There are no escapes, so a quote mark can appear only
  // inside quotes of the other kind; line breaks and '#' are ordinary text here.
  if (*c == '"' || *c == '\'') {
    char quote = *c;
    const char *start = c + 1;
    const char *close = static_cast<const char *>(memchr(start, quote, static_cast<size_t>(end - start)));
    if (!close) {
      fprintf(stderr, "UIParseToken: Invalid string.\n");
      *token = UIToken{start, static_cast<uint64_t>(end - start), UI_TOKEN_STRING};
      *cursor = end;
      return;
    }
    *token = UIToken{start, static_cast<uint64_t>(close - start), UI_TOKEN_STRING};
    *cursor = close + 1;
    return;
  }
  TextPrintEscaped(stderr, "UIParseToken: Invalid character '%c'.\n", *c);
  *token = UIToken{c, 1, UI_TOKEN_INVALID};
}

void UIInterfaceFileEvaluate(UIToken *result, const UITokenList *tokens, uint64_t *position, int level,
                             UIStringList *strings) {
  EvaluateAtDepth(result, tokens, position, level, strings, 0);
}

int32_t UIInterfaceFileParseKeyValuePairs(const UITokenList *tokens, uint64_t *position, UITokenList *pairs,
                                          UIStringList *strings) {
  for (;;) {
    // Kept so that the error message can show the token before the bad one.
    uint64_t at = *position;
    UIToken token = TakeToken(tokens, position);
    if (token.type == UI_TOKEN_SEMICOLON || token.type == UI_TOKEN_LEFT_BRACE) return token.type;
    if (token.type != UI_TOKEN_STRING) {
      UIToken previous = at ? tokens->tokens[at - 1] : EndToken();
      TextPrintEscaped(stderr,
              "UIInterfaceFileParseKeyValuePairs: Expected string for key. Got '%.*s' (%d). Previous token was "
              "'%.*s'.\n",
              static_cast<int>(token.length), TokenText(token), token.type, static_cast<int>(previous.length),
              TokenText(previous));
      return 0;
    }
    // Remains the value of a key without an equals sign, which marks it as a flag.
    UIToken value = EndToken();
    if (tokens->tokens[*position].type == UI_TOKEN_EQUALS) {
      TakeToken(tokens, position);
      // Stops at the first token that is no operator, so in "x=10 y=20" the y is read as the next
      // key.
      UIInterfaceFileEvaluate(&value, tokens, position, 0, strings);
      if (value.type != UI_TOKEN_STRING) {
        fprintf(stderr, "UIInterfaceFileParseKeyValuePairs: Expected string for value.\n");
        return 0;
      }
    }
    if (!UITokenListAppend(pairs, token) || !UITokenListAppend(pairs, value)) return 0;
  }
}

void DefinitionFileParse(EditorState *editor, const char *begin, const char *end, UIDefinitionCallback callback) {
  DefinitionParse parse{};
  strcpy(parse.section, "default");
  if (!Tokenize(&parse, begin, end)) {
    ParseFree(&parse);
    return;
  }
  // An index rather than a pointer, because an expansion may move the token array.
  uint64_t position = 0;
  for (;;) {
    UIToken token = TakeToken(&parse.tokens, &position);
    bool go = true;
    if (token.type == UI_TOKEN_END) {
      break;
    } else if (token.type == UI_TOKEN_RIGHT_BRACE) {
      if (!parse.scopeCount) {
        fprintf(stderr, "DefinitionFileParse: Unexpected right bracket.\n");
        break;
      }
      UIScope scope = parse.scopes[--parse.scopeCount];
      // With 4 tokens in the list, "with page=0 {" makes it 6, and the closing brace brings it
      // back to 4. For an element block the count is unchanged.
      parse.with.count = scope.withCount;
      UITokenList none{};
      if (scope.elementBlock) callback(editor, parse.section, "__close", 7, &none);
    } else if (token.type == UI_TOKEN_LEFT_BRACKET) {
      UIToken name = TakeToken(&parse.tokens, &position);
      if (name.type != UI_TOKEN_STRING) {
        fprintf(stderr, "DefinitionFileParse: Expected section name.\n");
        break;
      }
      if (name.length > kMaximumSectionName) {
        fprintf(stderr, "DefinitionFileParse: Section name too long.\n");
        break;
      }
      if (TakeToken(&parse.tokens, &position).type != UI_TOKEN_RIGHT_BRACKET) {
        fprintf(stderr, "DefinitionFileParse: Expected ']'.\n");
        break;
      }
      // Copied after the closing bracket has been checked; the name then applies until the next
      // section header.
      memcpy(parse.section, name.text, name.length);
      parse.section[name.length] = 0;
    } else if (token.type == UI_TOKEN_MACRO) {
      go = ParseMacro(&parse, &position);
    } else if (token.type == UI_TOKEN_WITH) {
      go = PushScope(&parse, false);
      // Appends straight to the shared list, so inner blocks and lines inherit these pairs along
      // with the outer ones.
      int32_t ending = go ? UIInterfaceFileParseKeyValuePairs(&parse.tokens, &position, &parse.with, &parse.strings) : 0;
      if (ending == UI_TOKEN_SEMICOLON) fprintf(stderr, "DefinitionFileParse: Expected '{' to begin with body.\n");
      go = go && ending == UI_TOKEN_LEFT_BRACE;
    } else if (token.type == UI_TOKEN_STRING) {
      go = ParseLine(&parse, editor, callback, token, &position);
    } else {
      fprintf(stderr, "DefinitionFileParse: Invalid token at top level.\n");
      break;
    }
    if (!go) break;
  }
  ParseFree(&parse);
}

// Hand-written scanner. Two-byte operators are tried before one-byte ones, in a fixed order, so that
// "a<<b" is a shift and "x=-1" is '=' then '-'.
#include "script/tokenizer.h"

#include <string.h>

#include "script/diagnostics.h"

namespace {

struct Keyword {
  const char *text;
  uint8_t kind;
};

const Keyword kKeywords[] = {
    {"if", T_IF},           {"while", T_WHILE},
    {"for", T_FOR},         {"int", T_INT},
    {"float", T_FLOAT},     {"bool", T_BOOL},
    {"void", T_VOID},       {"return", T_RETURN},
    {"else", T_ELSE},       {"#extcall", T_EXTCALL},
    {"str", T_STR},         {"functype", T_FUNCTYPE},
    {"null", T_NULL},       {"false", T_FALSE},
    {"true", T_TRUE},       {"assert", T_ASSERT},
    {"struct", T_STRUCT},   {"new", T_NEW},
    {"#option", T_OPTION},  {"#inline", T_INLINE},
    {"await", T_AWAIT},     {"tuple", T_TUPLE},
    {"in", T_IN},           {"err", T_ERR},
    {"#success", T_SUCCESS}, {"reterr", T_RETERR},
    {"inttype", T_INTTYPE}, {"handletype", T_HANDLETYPE},
    {"anytype", T_ANYTYPE}, {"break", T_BREAK},
    {"continue", T_CONTINUE},
};

struct Operator {
  char first, second;
  uint8_t kind;
};

const Operator kTwoByteOperators[] = {
    {'<', '=', T_LT_OR_EQUAL},  {'>', '=', T_GT_OR_EQUAL},    {'=', '=', T_DOUBLE_EQUALS},
    {'!', '=', T_NOT_EQUALS},   {'&', '&', T_LOGICAL_AND},    {'|', '|', T_LOGICAL_OR},
    {'+', '=', T_ADD_EQUALS},   {'-', '=', T_MINUS_EQUALS},   {'*', '=', T_ASTERISK_EQUALS},
    {'/', '=', T_SLASH_EQUALS}, {'<', '<', T_BIT_SHIFT_LEFT}, {'>', '>', T_BIT_SHIFT_RIGHT},
    {'~', '|', T_BITWISE_XOR},
};

const Operator kOneByteOperators[] = {
    {'+', 0, T_ADD},          {'-', 0, T_MINUS},         {'*', 0, T_ASTERISK},     {'/', 0, T_SLASH},
    {'(', 0, T_LEFT_ROUND},   {')', 0, T_RIGHT_ROUND},   {',', 0, T_COMMA},        {';', 0, T_SEMICOLON},
    {'[', 0, T_LEFT_SQUARE},  {']', 0, T_RIGHT_SQUARE},  {'{', 0, T_LEFT_FANCY},   {'}', 0, T_RIGHT_FANCY},
    {'=', 0, T_EQUALS},       {'<', 0, T_LESS_THAN},     {'>', 0, T_GREATER_THAN}, {':', 0, T_COLON},
    {'.', 0, T_DOT},          {'%', 0, T_PERCENT},       {'!', 0, T_LOGICAL_NOT},  {'|', 0, T_BITWISE_OR},
    {'&', 0, T_BITWISE_AND},  {'~', 0, T_BITWISE_NOT},
};

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(uint8_t c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

uint8_t Fail(Tokenizer *tokenizer) {
  tokenizer->error = 1;
  return T_ERROR;
}

// Scans a string literal from just after its opening quote; the token text is the raw bytes inside.
uint8_t ScanString(Token *token, Tokenizer *t) {
  const char *s = t->source;
  uint64_t start = t->position;
  bool interpolation = false;
  for (uint64_t i = start;; i++) {
    if (!interpolation) {
      if (i == t->length || s[i] == '\n') {
        ScriptErrorAtToken(t, "String does not end before the end of the line.\n");
        return Fail(t);
      }
      char c = s[i];
      if (c == '%') {
        interpolation = true;
      } else if (c == '"') {
        token->text = s + start;
        token->length = i - start;
        t->position = i + 1;
        return T_STRING_LITERAL;
      } else if (c == '\\') {
        if (i + 1 == t->length) {
          ScriptErrorAtToken(t, "End of file reached before end of string escape sequence.\n");
          return Fail(t);
        }
        char e = s[++i];
        if (e == 'x') {
          if (i + 2 >= t->length) {
            ScriptErrorAtToken(t, "End of file reached before end of string escape sequence.\n");
            return Fail(t);
          }
          if (!IsHexDigit(s[i + 1]) || !IsHexDigit(s[i + 2])) {
            ScriptErrorAtToken(t, "The two characters following '\\x' must be hexadecimal digits.\n");
            return Fail(t);
          }
          i += 2;
        } else if (e != '"' && e != '%' && e != '\\' && e != 'n' && e != 'r' && e != 't') {
          ScriptErrorAtToken(t,
                             "String contains unrecognized escape sequence '\\%c'. Possibilities are: '\\\\', "
                             "'\\%%', '\\n', '\\r', '\\t', '\\x..' and '\\\"'\n",
                             e);
          return Fail(t);
        }
      }
    } else {
      if (i == t->length) {
        ScriptErrorAtToken(t, "String does not end before the end of the line (in interpolation).\n");
        return Fail(t);
      }
      char c = s[i];
      if (c == '%') {
        interpolation = false;
      } else if (c == '\n') {
        ScriptErrorAtToken(t, "String interpolation expressions must stay on a single line.\n");
        return Fail(t);
      } else if (c == '"') {
        ScriptErrorAtToken(t, "Strings are not allowed within a string interpolation expression.\n");
        return Fail(t);
      }
    }
  }
}

}  // namespace

Tokenizer TokenizerMake(ScriptModule *module) {
  Tokenizer tokenizer = {};
  tokenizer.module = module;
  tokenizer.source = module->source;
  tokenizer.length = module->sourceLength;
  tokenizer.line = 1;
  return tokenizer;
}

void TokenNext(Token *token, Tokenizer *t) {
  const char *s = t->source;
  token->module = t->module;
  token->kind = T_ERROR;

  // Blanks, comments and the interpreter line.
  while (t->position < t->length) {
    uint8_t c = s[t->position];
    uint8_t n = t->position + 1 < t->length ? s[t->position + 1] : 0;
    if (c == '\t' || c == '\r' || c == ' ') {
      t->position++;
    } else if (c == '\n') {
      t->position++;
      t->line++;
    } else if (c == '/' && n == '/') {
      while (t->position < t->length && s[t->position] != '\n') t->position++;
    } else if (c == '/' && n == '*') {
      uint64_t i = t->position + 2;
      while (i + 1 < t->length && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') t->line++;
        i++;
      }
      if (i + 1 >= t->length) {
        if (i < t->length && s[i] == '\n') t->line++;
        t->position = t->length;
        token->text = s + t->length;
        token->length = 0;
        token->line = (int32_t)t->line;
        ScriptErrorAtToken(t, "Block comment does not end before the end of the file.\n");
        token->kind = Fail(t);
        return;
      }
      t->position = i + 2;
    } else if (c == '#' && n == '!' && t->line == 1) {
      while (t->position < t->length && s[t->position] != '\n') t->position++;
    } else {
      break;
    }
  }

  token->text = s + t->position;
  token->length = 1;
  token->line = (int32_t)t->line;
  if (t->position >= t->length) {
    token->length = 0;
    token->kind = T_EOF;
    return;
  }

  uint8_t c = s[t->position];
  uint8_t n = t->position + 1 < t->length ? s[t->position + 1] : 0;

  for (const Operator &op : kTwoByteOperators) {
    if (c == op.first && n == op.second) {
      token->length = 2;
      t->position += 2;
      token->kind = op.kind;
      return;
    }
  }
  for (const Operator &op : kOneByteOperators) {
    if (c == op.first) {
      t->position++;
      token->kind = op.kind;
      return;
    }
  }

  if (IsLetter(c) || c == '#') {
    uint64_t start = t->position++;
    while (t->position < t->length && (IsLetter(s[t->position]) || IsDigit(s[t->position]))) t->position++;
    token->length = t->position - start;
    for (const Keyword &keyword : kKeywords) {
      if (strlen(keyword.text) == token->length && memcmp(keyword.text, token->text, token->length) == 0) {
        token->kind = keyword.kind;
        return;
      }
    }
    if (c == '#') {
      ScriptErrorAtToken(t, "Unrecognised #-token '%.*s'.\n", (int)token->length, token->text);
      token->kind = Fail(t);
      return;
    }
    token->kind = T_IDENTIFIER;
    return;
  }

  if (IsDigit(c)) {
    uint64_t start = t->position++;
    while (t->position < t->length) {
      uint8_t d = s[t->position];
      if (!(IsHexDigit(d) || d == '.' || d == '_' || d == 'x')) break;
      t->position++;
    }
    token->length = t->position - start;
    bool zero = token->length == 1 && c == '0';
    if (zero && scriptCompile.numbersAreFloats && !(t->module && t->module->isBaseModule)) zero = false;
    token->kind = zero ? T_ZERO : T_NUMBER_LITERAL;
    return;
  }

  if (c == '"') {
    t->position++;
    token->kind = ScanString(token, t);
    return;
  }

  ScriptErrorAtToken(t, "Unexpected character '%c'.\n", c);
  t->position++;  // never scan the same byte twice
  token->kind = Fail(t);
}

Token TokenPeek(const Tokenizer *tokenizer) {
  Tokenizer copy = *tokenizer;
  Token token;
  int suppressed = scriptCompile.suppressErrors;
  scriptCompile.suppressErrors = 1;  // the real read reports
  TokenNext(&token, &copy);
  scriptCompile.suppressErrors = suppressed;
  return token;
}

// Recursive-descent parser with precedence climbing for expressions. Look-ahead copies the tokenizer,
// scans, and keeps or drops the copy. Recursion is bounded by a depth counter, so deeply nested input
// is a compile error and never exhausts the stack.
#include "script/parser.h"

#include <stdio.h>
#include <string.h>

#include "script/diagnostics.h"
#include "script/tokenizer.h"

namespace {

// Turns the tokens of one module into a syntax tree. ParseModule reads the declarations one after
// another; function bodies go through ParseBlock and ParseStatement, which reach ParseExpression
// for values and ParseType for types. There is no recovery: a method that fails returns null or
// false and its callers pass that straight up, so one error ends the parse. The tokenizer passed
// along holds the reading position, while scriptCompile holds the shared depth counter, the error
// suppression count and the arena for decoded strings.
constexpr int kMaxArguments = 20;
// ParseType applies this limit to tuple types. The limit above is for declared arguments in
// ParseArgumentList; the arguments of a call are not counted by the parser.
constexpr int kMaxTupleItems = 20;

// Counts one level of parser recursion for as long as it lives.
struct DepthGuard {
  bool ok;
  explicit DepthGuard(Tokenizer *t) {
    // The counter goes up even when the limit is passed, so the decrement in the destructor
    // balances it on every path. A method that makes a guard must test ok at once and return null
    // when it is false.
    ok = ++scriptCompile.parseDepth <= kScriptMaxParseDepth;
    if (!ok) ScriptErrorAtToken(t, "The script is too deeply nested.\n");
  }
  ~DepthGuard() { --scriptCompile.parseDepth; }
};

Token Next(Tokenizer *t) {
  Token token;
  TokenNext(&token, t);
  return token;
}

// Reads a token of the given kind; otherwise reports the message (unless the token is a lexical error,
// which has been reported already).
bool Expect(Tokenizer *t, uint8_t kind, const char *message, Token *out = nullptr) {
  Token token = Next(t);
  // The token is handed out even on a mismatch, and it has been consumed either way.
  if (out) *out = token;
  if (token.kind == kind) return true;
  if (token.kind != T_ERROR) ScriptErrorAtToken(t, "%s", message);
  return false;
}

// An operator listed here also needs an entry in TokenPrecedence. Without one its precedence is 0,
// which is never above the minimum in ParseExpression, and the expression would simply end in
// front of it.
bool IsBinaryOperator(uint8_t kind) {
  switch (kind) {
    case T_ADD: case T_MINUS: case T_ASTERISK: case T_SLASH:
    case T_GREATER_THAN: case T_LESS_THAN: case T_GT_OR_EQUAL: case T_LT_OR_EQUAL:
    case T_DOUBLE_EQUALS: case T_NOT_EQUALS: case T_LOGICAL_AND: case T_LOGICAL_OR:
    case T_BIT_SHIFT_LEFT: case T_BIT_SHIFT_RIGHT: case T_BITWISE_OR: case T_BITWISE_AND: case T_BITWISE_XOR:
      return true;
    default:
      return false;
  }
}

uint8_t CompoundOperator(uint8_t kind) {
  switch (kind) {
    case T_ADD_EQUALS: return T_ADD;
    case T_MINUS_EQUALS: return T_MINUS;
    case T_ASTERISK_EQUALS: return T_ASTERISK;
    case T_SLASH_EQUALS: return T_SLASH;
    default: return 0;
  }
}

ASTNode *Make(uint8_t kind, const Token &token, ASTNode *a = nullptr, ASTNode *b = nullptr, ASTNode *c = nullptr) {
  ASTNode *node = ASTNodeMake(kind, token);
  if (a) ASTAppendChild(node, a);
  if (b) ASTAppendChild(node, b);
  if (c) ASTAppendChild(node, c);
  return node;
}

// The text is kept as a pointer, so it must outlive the tree, as a string constant does. It does
// not lie in the source, so no source offset can be computed from it.
Token SyntheticToken(Tokenizer *t, const char *text, uint8_t kind) {
  Token token = {};
  token.module = t->module;
  token.text = text;
  token.length = strlen(text);
  token.line = 1;
  token.kind = kind;
  return token;
}

ASTNode *ParseStatement(Tokenizer *t);
ASTNode *ParseVariableDeclaration(Tokenizer *t, bool inFor);
ASTNode *ParseIf(Tokenizer *t, const Token &ifToken);

// Decodes literal bytes from raw[*position] up to the next unescaped '%' or the end.
ASTNode *DecodeStringPiece(const Token &literal, uint64_t *position) {
  const char *raw = literal.text;
  // Decoding never lengthens the text, since each escape takes at least two characters and gives
  // one byte, so the raw length is room enough. The result must be read by its length, because
  // \x00 can put a zero byte inside it.
  char *bytes = (char *)ArenaAllocate(&scriptCompile.arena, literal.length + 1);
  uint64_t length = 0, i = *position;
  while (i < literal.length && raw[i] != '%') {
    char c = raw[i++];
    // The character after a backslash is consumed together with it, which is how \% gets past the
    // loop condition and becomes a plain '%'. An escape without a meaning of its own yields the
    // character itself, as in \" or \\. A backslash at the very end stays as it is.
    if (c == '\\' && i < literal.length) {
      char e = raw[i++];
      if (e == 'n') c = '\n';
      else if (e == 'r') c = '\r';
      else if (e == 't') c = '\t';
      else if (e == 'x' && i + 2 <= literal.length) {
        // Setting bit 0x20 turns an upper-case letter into lower case, so \x4B gives 4 and 11, and
        // 4 * 16 + 11 is 75, the letter K. The formula holds for hexadecimal digits only.
        auto hex = [](char h) { return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
        c = (char)(hex(raw[i]) * 16 + hex(raw[i + 1]));
        i += 2;
      } else c = e;
    }
    bytes[length++] = c;
  }
  *position = i;
  Token token = literal;
  token.text = bytes;
  token.length = length;
  return ASTNodeMake(T_STRING_LITERAL, token);
}

// A string literal: its decoded pieces joined with the interpolated expressions, left to right.
ASTNode *ParseStringLiteral(Tokenizer *t, const Token &literal) {
  uint64_t position = 0;
  // The text a%x%b becomes one interpolation of "a", x and "b". A further %y%c wraps that node as
  // the first child of a new one, so the tree leans left. Pieces may be empty, as before a leading
  // '%'. A literal without '%' stays a plain string node.
  ASTNode *result = DecodeStringPiece(literal, &position);
  while (position < literal.length) {
    // raw[position] is an opening '%'; the tokenizer made sure a closing one follows on this line.
    uint64_t close = position + 1;
    while (literal.text[close] != '%') close++;
    uint64_t offset = (uint64_t)(literal.text - t->source);
    // The expression is read through a copy, as t already stands behind the whole literal. For
    // a%x%b at source offset 10, position is 1 and close is 3: the copy starts at 12, on the x,
    // its length is 14, and the closing '%' is at 13.
    Tokenizer inner = *t;
    inner.position = offset + position + 1;
    inner.length = offset + close + 1;  // the expression can never read past its closing '%'
    inner.line = (uint64_t)literal.line;
    inner.error = 0;
    ASTNode *expression = ParseExpression(&inner, false, 0);
    if (!expression) return nullptr;
    // Peeking does not move the position, so it stands right after the last token the expression
    // used. Past any blanks it must be at the closing '%'; in %a b% it stops at b, and the error
    // is reported.
    uint64_t i = inner.position;
    while (i < offset + close && strchr(" \t\r\n", t->source[i])) i++;
    if (i != offset + close) {
      ScriptErrorAtToken(&inner, "String interpolation contains multiple expressions.\n");
      return nullptr;
    }
    position = close + 1;
    ASTNode *after = DecodeStringPiece(literal, &position);
    result = Make(N_INTERPOLATION, literal, result, expression, after);
  }
  return result;
}

// After '(' of a call or an operation; appends the arguments to node.
bool ParseArgumentsInto(Tokenizer *t, ASTNode *node) {
  if (TokenPeek(t).kind == T_RIGHT_ROUND) {
    Next(t);
    return true;
  }
  // The node already has children: the callee of a call, or the operand and name of an operation.
  // Appending starts after the last of them, so f(a, b) gives f, a, b in that order. A comma must
  // be followed by another argument.
  ASTNode *last = node->firstChild;
  while (last && last->nextSibling) last = last->nextSibling;
  while (true) {
    ASTNode *argument = ParseExpression(t, false, 0);
    if (!argument) return false;
    ASTAppendAfter(node, &last, argument);
    Token token = Next(t);
    if (token.kind == T_RIGHT_ROUND) return true;
    if (token.kind == T_COMMA) continue;
    if (token.kind != T_ERROR) ScriptErrorAtToken(t, "Expected a comma to separate function arguments.\n");
    return false;
  }
}

ASTNode *ParseCallArguments(Tokenizer *t, ASTNode *callee, const Token &open) {
  ASTNode *call = Make(N_CALL, open, callee);
  return ParseArgumentsInto(t, call) ? call : nullptr;
}

// After '['.
ASTNode *ParseInitializer(Tokenizer *t, const Token &open) {
  if (TokenPeek(t).kind == T_RIGHT_SQUARE) {
    Next(t);
    // With no item there is no '=' to look at, so [] is a list initializer even where a map is
    // meant.
    return Make(N_LIST_INITIALIZER, open);
  }
  // The minimum of 11 lies just above assignment at 10, so ParseExpression stops in front of '='
  // and leaves it for the test below. With a minimum of 0 it would report an assignment within an
  // expression instead. The comma is left alone because assignment is not allowed here.
  ASTNode *item = ParseExpression(t, false, 11);
  if (!item) return nullptr;
  // The first item settles the form for all of them: [a = 1, b] fails for want of an '=' after b,
  // and [a, b = 1] fails at the unexpected '='.
  bool keyed = TokenPeek(t).kind == T_EQUALS;
  ASTNode *node = Make(keyed ? N_STRUCT_INITIALIZER : N_LIST_INITIALIZER, open), *last = nullptr;
  while (true) {
    if (keyed) {
      Token equals;
      if (!Expect(t, T_EQUALS, "Expected an equals sign after the key.\n", &equals)) return nullptr;
      ASTNode *value = ParseExpression(t, false, 11);
      if (!value) return nullptr;
      ASTAppendAfter(node, &last, Make(N_KEY_VALUE, equals, item, value));
    } else {
      if (TokenPeek(t).kind == T_EQUALS) {
        Next(t);
        ScriptErrorAtToken(t, "Expected \"<key> = <value>\" in struct/map initializer.\n");
        return nullptr;
      }
      ASTAppendAfter(node, &last, item);
    }
    Token token = Next(t);
    if (token.kind == T_RIGHT_SQUARE) return node;
    if (token.kind != T_COMMA) {
      if (token.kind != T_ERROR) ScriptErrorAtToken(t, "Expected a comma between initializer items.\n");
      return nullptr;
    }
    item = ParseExpression(t, false, 11);
    if (!item) return nullptr;
  }
}

ASTNode *ParsePrimary(Tokenizer *t) {
  Token token = Next(t);
  switch (token.kind) {
    case T_IDENTIFIER:
      return Make(N_IDENTIFIER, token);
    case T_STRING_LITERAL:
      return ParseStringLiteral(t, token);
    case T_NUMBER_LITERAL: case T_ZERO: case T_NULL: case T_TRUE: case T_FALSE: case T_SUCCESS:
      return Make(token.kind, token);
    case T_MINUS: case T_LOGICAL_NOT: case T_BITWISE_NOT: {
      // At 70 a prefix operator binds tighter than '*' and looser than '.', ':' and calls: -a * b
      // is (-a) * b, but -a.b negates the field. The minus gets the kind T_NEGATE, so that it
      // differs from subtraction.
      ASTNode *operand = ParseExpression(t, false, 70);
      if (!operand) return nullptr;
      return Make(token.kind == T_MINUS ? (uint8_t)T_NEGATE : token.kind, token, operand);
    }
    case T_LEFT_ROUND: {
      ASTNode *inner = ParseExpression(t, false, 0);
      if (!inner || !Expect(t, T_RIGHT_ROUND, "Expected a matching closing bracket.\n")) return nullptr;
      // Brackets leave no node of their own; the shape of the tree alone keeps the grouping.
      return inner;
    }
    case T_LEFT_SQUARE:
      return ParseInitializer(t, token);
    case T_NEW: {
      ASTNode *type = ParseType(t, false, false, false);
      if (!type) return nullptr;
      ASTNode *node = Make(T_NEW, token);
      node->type = type;
      if (type->kind == T_ERR) {
        // Only an err type takes a value after it. At 75 that value includes field access,
        // operations and calls, but no binary operator: in new err[void] a.b + 1 the error code is
        // a.b.
        ASTNode *code = ParseExpression(t, false, 75);
        if (!code) return nullptr;
        ASTAppendChild(node, code);
      }
      return node;
    }
    case T_AWAIT: {
      // At 90 the operand takes in a call or an index, but not '.' or ':'. So await f().x awaits
      // f() and then reads x from the outcome.
      ASTNode *tasks = ParseExpression(t, false, 90);
      return tasks ? Make(T_AWAIT, token, tasks) : nullptr;
    }
    case T_ERROR:
      return nullptr;
    default:
      ScriptErrorAtToken(t,
                         "Expected an expression. Expressions can start with a variable identifier, a string "
                         "literal, a number, 'await', 'new', '-', '!', '[' or '('.\n");
      return nullptr;
  }
}

// '{' or ';' (an empty body) after a loop head.
ASTNode *ParseLoopBody(Tokenizer *t, const char *message) {
  Token token = Next(t);
  if (token.kind == T_LEFT_FANCY) return ParseBlock(t);
  if (token.kind == T_SEMICOLON) return Make(N_BLOCK, token);
  if (token.kind != T_ERROR) ScriptErrorAtToken(t, "%s", message);
  return nullptr;
}

// The body of an if or else: a block, or one expression statement wrapped in a block.
ASTNode *ParseIfBody(Tokenizer *t) {
  Token token = TokenPeek(t);
  if (token.kind == T_LEFT_FANCY) {
    Next(t);
    return ParseBlock(t);
  }
  // Without braces only an expression is accepted here, such as a call or an assignment; other
  // statements, return among them, need a block.
  ASTNode *expression = ParseExpression(t, true, 0);
  if (!expression || !Expect(t, T_SEMICOLON, "Expected a semicolon at the end of the expression.\n")) return nullptr;
  return Make(N_BLOCK, token, expression);
}

ASTNode *ParseIf(Tokenizer *t, const Token &ifToken) {
  // An "else if" chain calls this method directly, without passing through ParseStatement, so each
  // link has to count its own level.
  DepthGuard guard(t);
  if (!guard.ok) return nullptr;
  ASTNode *wrapper = Make(N_BLOCK, ifToken);
  ASTNode *node = nullptr;

  // The error-binding form: a type, a name and 'in'.
  Tokenizer copy = *t;
  // The form is tried on a copy with errors suppressed. In "if x > 0" the x passes as a type, but
  // '>' is no name, so the copy is dropped and the condition is read afresh from t. Once the 'in'
  // is found, the copy is adopted and later errors are final.
  ASTNode *type = ParseType(&copy, true, false, false);
  Token name = TokenPeek(&copy);
  if (type && name.kind == T_IDENTIFIER) {
    Next(&copy);
    if (TokenPeek(&copy).kind == T_IN) {
      Next(&copy);
      *t = copy;
      ASTNode *variable = Make(N_VARIABLE, name);
      variable->type = type;
      ASTNode *value = ParseExpression(t, false, 0);
      if (!value) return nullptr;
      node = Make(N_IF_ERROR, ifToken, variable, value);
    }
  }
  if (!node) {
    ASTNode *condition = ParseExpression(t, false, 0);
    if (!condition) return nullptr;
    node = Make(T_IF, ifToken, condition);
  }
  ASTNode *then = ParseIfBody(t);
  if (!then) return nullptr;
  // The children are the condition, or the variable and value of the error form, then the body
  // and, if present, the else part. An "else if" adds its own wrapped block as that last child.
  ASTAppendChild(node, then);
  if (TokenPeek(t).kind == T_ELSE) {
    Next(t);
    Token token = TokenPeek(t);
    ASTNode *otherwise;
    if (token.kind == T_IF) {
      Next(t);
      otherwise = ParseIf(t, token);
    } else {
      otherwise = ParseIfBody(t);
    }
    if (!otherwise) return nullptr;
    ASTAppendChild(node, otherwise);
  }
  ASTAppendChild(wrapper, node);
  return wrapper;
}

ASTNode *ParseVariableDeclaration(Tokenizer *t, bool inFor) {
  Tokenizer copy = *t;
  ASTNode *type = ParseType(&copy, true, false, false);
  Token name = {};
  bool declaration = false;
  if (type && TokenPeek(&copy).kind == T_IDENTIFIER) {
    TokenNext(&name, &copy);
    uint8_t follow = TokenPeek(&copy).kind;
    // The token after the name confirms a declaration. "a b = 1;" is one; "a = 1;" is not, as no
    // name follows the type, and neither is "a[0] = 1;", because ParseType fails at the 0. All
    // other statements are read again below as expressions, this time with errors reported.
    declaration = follow == T_COMMA || follow == T_EQUALS || follow == T_SEMICOLON || follow == T_IN;
  }
  if (!declaration) {
    ASTNode *expression = ParseExpression(t, true, 0);
    if (!expression || !Expect(t, T_SEMICOLON, "Expected a semicolon at the end of the expression.\n")) return nullptr;
    return expression;
  }
  *t = copy;
  ASTNode *variable = Make(N_VARIABLE, name);
  variable->type = type;
  Token follow = TokenPeek(t);
  // The 'in' stays unread, because ParseFor tests for it to tell its two forms apart.
  if (follow.kind == T_IN && inFor) return variable;
  Next(t);
  if (follow.kind == T_SEMICOLON) return variable;
  if (follow.kind == T_EQUALS) {
    ASTNode *initializer = ParseExpression(t, false, 0);
    if (!initializer) return nullptr;
    ASTAppendChild(variable, initializer);
    if (!Expect(t, T_SEMICOLON, "Expected a semicolon at the end of the variable declaration.\n")) return nullptr;
    return variable;
  }
  if (follow.kind == T_IN) {
    ScriptErrorAtToken(t, "Expected a semicolon at the end of the variable declaration.\n");
    return nullptr;
  }
  // A declaration group.
  ASTNode *group = Make(N_DECLARATION_GROUP, name, variable), *last = variable;
  while (true) {
    // Each variable of a group names its own type, as in "int a, str b = f();". A first variable
    // with an initializer never gets this far, since '=' has already led to the single declaration
    // above.
    ASTNode *itemType = ParseType(t, false, false, false);
    if (!itemType) return nullptr;
    Token itemName;
    if (!Expect(t, T_IDENTIFIER, "Expected an identifier for the variable name.\n", &itemName)) return nullptr;
    ASTNode *item = Make(N_VARIABLE, itemName);
    item->type = itemType;
    ASTAppendAfter(group, &last, item);
    Token token = Next(t);
    if (token.kind == T_COMMA) continue;
    if (token.kind == T_SEMICOLON) return group;
    if (token.kind == T_EQUALS) {
      // The '=' also ends the list. In this kind the last child is the initializer and not a
      // variable, so a walk over the children must check the kind first.
      group->kind = N_DECLARATION_GROUP_ASSIGN;
      ASTNode *initializer = ParseExpression(t, false, 0);
      if (!initializer) return nullptr;
      ASTAppendAfter(group, &last, initializer);
      if (!Expect(t, T_SEMICOLON, "Expected a semicolon at the end of the variable declaration group.\n")) {
        return nullptr;
      }
      return group;
    }
    if (token.kind != T_ERROR) {
      ScriptErrorAtToken(t, "Expected one of ',', '=' or ';' in the variable declaration group.\n");
    }
    return nullptr;
  }
}

ASTNode *ParseFor(Tokenizer *t, const Token &forToken) {
  ASTNode *wrapper = Make(N_BLOCK, forToken);
  // This also reads the ';' that ends the first part, and accepts a plain expression such as "i =
  // 0;". The 'in' form needs a type before its variable, because only a declaration returns in
  // front of 'in'.
  ASTNode *first = ParseVariableDeclaration(t, true);
  if (!first) return nullptr;
  ASTNode *node;
  if (TokenPeek(t).kind == T_IN) {
    Next(t);
    ASTNode *collection = ParseExpression(t, false, 0);
    if (!collection) return nullptr;
    ASTNode *body = ParseLoopBody(t, "Expected a block or semicolon to complete the for statement.\n");
    if (!body) return nullptr;
    Token hidden = forToken;
    // The hidden variables get an empty name just behind the word "for", which no identifier in
    // the script can match. They follow the variable, the collection and the body as the fourth
    // and fifth children.
    hidden.text += hidden.length;
    hidden.length = 0;
    node = Make(N_FOR_IN, forToken, first, collection, body);
    ASTAppendChild(node, Make(N_HIDDEN_VARIABLE, hidden));
    ASTAppendChild(node, Make(N_HIDDEN_VARIABLE, hidden));
  } else {
    // None of the three parts may be left out, since each needs an expression or a declaration.
    // Only the first part and the step may assign.
    ASTNode *condition = ParseExpression(t, false, 0);
    if (!condition || !Expect(t, T_SEMICOLON, "Expected a semicolon.\n")) return nullptr;
    ASTNode *step = ParseExpression(t, true, 0);
    if (!step) return nullptr;
    ASTNode *body = ParseLoopBody(t, "Expected a block or semicolon to complete the for statement.\n");
    if (!body) return nullptr;
    node = Make(T_FOR, forToken, first, condition, step);
    ASTAppendChild(node, body);
  }
  ASTAppendChild(wrapper, node);
  return wrapper;
}

ASTNode *ParseStatement(Tokenizer *t) {
  DepthGuard guard(t);
  if (!guard.ok) return nullptr;
  Token token = TokenPeek(t);
  const char *semicolon = "Expected a semicolon at the end of the statement.\n";
  switch (token.kind) {
    case T_LEFT_FANCY:
      Next(t);
      return ParseBlock(t);
    case T_IF:
      Next(t);
      return ParseIf(t, token);
    case T_WHILE: {
      Next(t);
      ASTNode *condition = ParseExpression(t, false, 0);
      if (!condition) return nullptr;
      ASTNode *body = ParseLoopBody(t, "Expected a block or semicolon after the while condition.\n");
      return body ? Make(T_WHILE, token, condition, body) : nullptr;
    }
    case T_FOR:
      Next(t);
      return ParseFor(t, token);
    case T_RETURN: {
      Next(t);
      ASTNode *node = Make(T_RETURN, token), *last = nullptr;
      // "return;" has no child and "return a;" has one. The first comma turns the node into
      // N_RETURN_TUPLE, so "return a, b;" has that kind and two children. The commas are still
      // there to be read because ParseExpression was not allowed to assign.
      if (TokenPeek(t).kind != T_SEMICOLON) {
        ASTNode *value = ParseExpression(t, false, 0);
        if (!value) return nullptr;
        ASTAppendAfter(node, &last, value);
        while (TokenPeek(t).kind == T_COMMA) {
          Next(t);
          node->kind = N_RETURN_TUPLE;
          value = ParseExpression(t, false, 0);
          if (!value) return nullptr;
          ASTAppendAfter(node, &last, value);
        }
      }
      return Expect(t, T_SEMICOLON, semicolon) ? node : nullptr;
    }
    case T_ASSERT: case T_RETERR: {
      Next(t);
      ASTNode *value = ParseExpression(t, false, 0);
      if (!value || !Expect(t, T_SEMICOLON, semicolon)) return nullptr;
      return Make(token.kind, token, value);
    }
    case T_BREAK: case T_CONTINUE:
      Next(t);
      return Expect(t, T_SEMICOLON, semicolon) ? Make(token.kind, token) : nullptr;
    default:
      return ParseVariableDeclaration(t, false);
  }
}

// After '(' of a declaration: the arguments and ')'.
ASTNode *ParseArgumentList(Tokenizer *t, const Token &open) {
  ASTNode *arguments = Make(N_ARGUMENTS, open);
  if (TokenPeek(t).kind == T_RIGHT_ROUND) {
    Next(t);
    return arguments;
  }
  for (int count = 0;; count++) {
    // Here count is the number of arguments already read, so 20 pass and the next is refused
    // before its type is read.
    if (count == kMaxArguments) {
      ScriptErrorAtToken(t, "Functions cannot have more than %d arguments.\n", kMaxArguments);
      return nullptr;
    }
    ASTNode *type = ParseType(t, false, false, false);
    if (!type) return nullptr;
    Token name;
    if (!Expect(t, T_IDENTIFIER, "Expected an identifier for the name of the function argument.\n", &name)) {
      return nullptr;
    }
    ASTNode *argument = Make(N_ARGUMENT, name);
    argument->type = type;
    ASTAppendChild(arguments, argument);
    Token token = Next(t);
    if (token.kind == T_RIGHT_ROUND) return arguments;
    if (token.kind != T_COMMA) {
      if (token.kind != T_ERROR) ScriptErrorAtToken(t, "Expected a comma to separate function arguments.\n");
      return nullptr;
    }
  }
}

ASTNode *FunctionType(const Token &token, ASTNode *arguments, ASTNode *result) {
  return Make(N_FUNCTION_TYPE, token, arguments, result);
}

ASTNode *ParseFunctionOrGlobal(Tokenizer *t, ASTNode *type, const Token &name) {
  Token token = TokenPeek(t);
  if (token.kind == T_LEFT_ROUND) {
    Next(t);
    ASTNode *arguments = ParseArgumentList(t, token);
    if (!arguments) return nullptr;
    ASTNode *function = Make(N_FUNCTION, name);
    function->type = FunctionType(name, arguments, type);
    // An external function has no body child, only the flag. BuildDeclarations later looks up its
    // name in the external-call table.
    if (TokenPeek(t).kind == T_EXTCALL) {
      Next(t);
      function->external = 1;
      return Expect(t, T_SEMICOLON, "Expected a semicolon after 'extcall'.\n") ? function : nullptr;
    }
    if (!Expect(t, T_LEFT_FANCY, "Expected a '{' to start the function body.\n")) return nullptr;
    ASTNode *body = ParseBlock(t);
    if (!body) return nullptr;
    body->kind = N_FUNCTION_BODY;
    ASTAppendChild(function, body);
    return function;
  }
  ASTNode *variable = Make(N_VARIABLE, name);
  variable->type = type;
  // A global has no initializer: after its name only 'option' and the semicolon are accepted.
  if (token.kind == T_OPTION) {
    Next(t);
    variable->option = 1;
  }
  return Expect(t, T_SEMICOLON, "Expected a semicolon after the global variable definition.\n") ? variable : nullptr;
}

// An optional ": parent" of an inttype or handletype.
bool ParseParent(Tokenizer *t, ASTNode *node) {
  // A missing parent is no error and leaves the node untouched. False means that a ':' was read
  // but no type followed.
  if (TokenPeek(t).kind != T_COLON) return true;
  Next(t);
  node->type = ParseType(t, false, false, false);
  node->inherits = 1;
  return node->type != nullptr;
}

ASTNode *ParseTopLevel(Tokenizer *t) {
  Token token = Next(t);
  Token name;
  switch (token.kind) {
    case T_FUNCTYPE: {
      ASTNode *result = ParseType(t, false, true, true);
      if (!result) return nullptr;
      if (!Expect(t, T_IDENTIFIER, "Expected an identifier for the name of the function pointer type.\n", &name)) {
        return nullptr;
      }
      Token open;
      if (!Expect(t, T_LEFT_ROUND, "Expected a '(' to start the argument list.\n", &open)) return nullptr;
      ASTNode *arguments = ParseArgumentList(t, open);
      if (!arguments || !Expect(t, T_SEMICOLON, "Expected a semicolon after the argument list.\n")) return nullptr;
      // As with the other declarations in this method, the node carries the token of the declared
      // name, not the keyword, so lookups and messages can use it directly.
      ASTNode *node = Make(T_FUNCTYPE, name);
      node->type = FunctionType(name, arguments, result);
      return node;
    }
    case T_STRUCT: {
      if (!Expect(t, T_IDENTIFIER, "Expected the name of the struct.\n", &name) ||
          !Expect(t, T_LEFT_FANCY, "Expected a '{' for the struct contents after the name.\n")) {
        return nullptr;
      }
      ASTNode *node = Make(T_STRUCT, name), *last = nullptr;
      // An empty body is accepted. At the end of the input ParseType reports an error, so an
      // unclosed struct ends the loop.
      while (TokenPeek(t).kind != T_RIGHT_FANCY) {
        ASTNode *type = ParseType(t, false, false, false);
        Token field;
        if (!type || !Expect(t, T_IDENTIFIER, "Expected an identifier for the field name.\n", &field) ||
            !Expect(t, T_SEMICOLON, "Expected a semicolon after the field name.\n")) {
          return nullptr;
        }
        ASTNode *variable = Make(N_VARIABLE, field);
        variable->type = type;
        ASTAppendAfter(node, &last, variable);
      }
      Next(t);
      return Expect(t, T_SEMICOLON, "Expected a semicolon after the struct body.\n") ? node : nullptr;
    }
    case T_INTTYPE: {
      if (!Expect(t, T_IDENTIFIER, "Expected the name of the inttype.\n", &name)) return nullptr;
      ASTNode *node = Make(T_INTTYPE, name);
      if (!ParseParent(t, node) ||
          !Expect(t, T_LEFT_FANCY, "Expected a '{' for the inttype contents after the name.\n")) {
        return nullptr;
      }
      ASTNode *last = nullptr;
      while (TokenPeek(t).kind != T_RIGHT_FANCY) {
        Token constant;
        if (!Expect(t, T_IDENTIFIER, "Expected an identifier for the constant.\n", &constant) ||
            !Expect(t, T_EQUALS, "Expected '=' between the constant name and the value.\n")) {
          return nullptr;
        }
        ASTNode *value = ParseExpression(t, false, 0);
        if (!value || !Expect(t, T_SEMICOLON, "Expected a semicolon after the constant value.\n")) return nullptr;
        ASTAppendAfter(node, &last, Make(N_INTTYPE_CONSTANT, constant, value));
      }
      Next(t);
      return Expect(t, T_SEMICOLON, "Expected a semicolon after the inttype body.\n") ? node : nullptr;
    }
    case T_HANDLETYPE: {
      if (!Expect(t, T_IDENTIFIER, "Expected the name of the handletype.\n", &name)) return nullptr;
      ASTNode *node = Make(T_HANDLETYPE, name);
      if (!ParseParent(t, node) ||
          !Expect(t, T_SEMICOLON, "Expected a semicolon after the handletype identifier.\n")) {
        return nullptr;
      }
      return node;
    }
    default:
      return nullptr;
  }
}

}  // namespace

// A higher number binds tighter. Changing a number here is not enough for every operator:
// ParseExpression compares calls, '.', ':', the ternary, the comma and assignment with numbers
// written out in place, and ParsePrimary does the same for prefix operators, 'new' and 'await'.
int TokenPrecedence(uint8_t kind) {
  switch (kind) {
    case T_LEFT_ROUND: return 100;
    case T_AWAIT: return 90;
    case T_DOT: case T_COLON: return 80;
    case T_NEW: return 75;
    case T_ASTERISK: case T_SLASH: return 60;
    case T_ADD: case T_MINUS: return 50;
    case T_BIT_SHIFT_LEFT: case T_BIT_SHIFT_RIGHT: return 30;
    case T_GREATER_THAN: case T_LESS_THAN: case T_GT_OR_EQUAL: case T_LT_OR_EQUAL: return 25;
    case T_DOUBLE_EQUALS: case T_NOT_EQUALS: return 20;
    case T_BITWISE_AND: return 18;
    case T_BITWISE_XOR: return 17;
    case T_BITWISE_OR: return 16;
    case T_LOGICAL_AND: return 15;
    case T_LOGICAL_OR: return 14;
    case T_IF: return 13;
    case T_COMMA: return 12;
    case T_EQUALS: case T_ADD_EQUALS: case T_MINUS_EQUALS: case T_ASTERISK_EQUALS: case T_SLASH_EQUALS: return 10;
    default: return 0;
  }
}

ASTNode *ASTCopyExpression(const ASTNode *node) {
  ASTNode *copy = ASTNodeMake(node->kind, node->token);
  *copy = *node;
  // The struct assignment above also copied the links. Unless they are cleared, the copy would
  // hang on to the original's children and siblings. The recursion goes as deep as the tree, so
  // the caller checks the height first.
  copy->firstChild = copy->nextSibling = copy->parent = nullptr;
  ASTNode *last = nullptr;
  for (ASTNode *child = node->firstChild; child; child = child->nextSibling) {
    ASTAppendAfter(copy, &last, ASTCopyExpression(child));
  }
  return copy;
}

ASTNode *ParseType(Tokenizer *t, bool speculative, bool allowVoid, bool allowTuple) {
  if (speculative) {
    // Suppression is a count, so it can nest, and the recursive call returns here on every path
    // before it is taken back. The tokenizer moves even when the attempt fails, which is why
    // callers pass a copy.
    scriptCompile.suppressErrors++;
    ASTNode *type = ParseType(t, false, allowVoid, allowTuple);
    scriptCompile.suppressErrors--;
    return type;
  }
  DepthGuard guard(t);
  if (!guard.ok) return nullptr;
  Token token = Next(t);
  ASTNode *type = nullptr;
  switch (token.kind) {
    case T_INT: case T_FLOAT: case T_BOOL: case T_STR: case T_ANYTYPE:
      type = Make(token.kind, token);
      break;
    case T_VOID:
      if (!allowVoid) {
        ScriptErrorAtToken(t, "The 'void' type is not allowed here.\n");
        return nullptr;
      }
      type = Make(T_VOID, token);
      break;
    case T_IDENTIFIER:
      if (TokenPeek(t).kind == T_DOT) {
        Next(t);
        Token member;
        char message[200];
        // The name is cut at 100 characters, so the whole message fits in the buffer.
        snprintf(message, sizeof message, "Expected an identifier for the type to import from the module '%.*s'.\n",
                 (int)(token.length > 100 ? 100 : token.length), token.text);
        if (!Expect(t, T_IDENTIFIER, message, &member)) return nullptr;
        type = Make(N_MODULE_TYPE, token, Make(N_NAME, token), Make(N_NAME, member));
      } else {
        type = Make(N_NAME, token);
      }
      break;
    case T_ERR: {
      if (!Expect(t, T_LEFT_SQUARE, "Expected a '[' after 'err'.\n")) return nullptr;
      ASTNode *inner = ParseType(t, false, true, false);
      if (!inner) return nullptr;
      // Only the outermost kind is tested: err[err[int]] is refused here, while err[err[int][]]
      // holds a list and passes.
      if (inner->kind == T_ERR) {
        ScriptErrorAtToken(t, "Error types cannot be nested.\n");
        return nullptr;
      }
      if (!Expect(t, T_RIGHT_SQUARE, "Expected a ']' after the type of 'err'.\n")) return nullptr;
      type = Make(T_ERR, token, inner);
      break;
    }
    case T_TUPLE: {
      if (!allowTuple) {
        ScriptErrorAtToken(t, "The 'tuple' type is not allowed here.\n");
        return nullptr;
      }
      if (!Expect(t, T_LEFT_SQUARE, "Expected a '[' after 'tuple'.\n")) return nullptr;
      type = Make(T_TUPLE, token);
      // The count includes the item being read. A ']' at 1 is too early, and a comma after the
      // 20th item is refused before another type is read.
      for (int count = 1;; count++) {
        ASTNode *item = ParseType(t, false, false, false);
        if (!item) return nullptr;
        ASTAppendChild(type, item);
        Token separator = Next(t);
        if (separator.kind == T_RIGHT_SQUARE) {
          if (count < 2) {
            ScriptErrorAtToken(t, "A tuple must have at least two types in its list.\n");
            return nullptr;
          }
          break;
        }
        if (separator.kind != T_COMMA) {
          if (separator.kind != T_ERROR) ScriptErrorAtToken(t, "Expected a ',' or ']' in the type list for 'tuple'.\n");
          return nullptr;
        }
        if (count == kMaxTupleItems) {
          ScriptErrorAtToken(t, "Too many values in the tuple (maximum is %d).\n", kMaxTupleItems);
          return nullptr;
        }
      }
      break;
    }
    case T_ERROR:
      return nullptr;
    default:
      ScriptErrorAtToken(t, "Expected a type. This can be a builtin type or an identifier.\n");
      return nullptr;
  }
  // Suffixes: [] a list, [int] and [str] maps.
  int suffixes = 0;
  // Each suffix wraps what stands to its left, so int[str][] is a list whose items are maps from
  // str to int. Void and tuple can only be met at the first suffix, as the type is a list or map
  // from then on.
  while (TokenPeek(t).kind == T_LEFT_SQUARE) {
    Next(t);
    if (type->kind == T_VOID || type->kind == T_TUPLE) {
      ScriptErrorAtToken(t, type->kind == T_VOID ? "\"void\" is not a valid type for storage in a list.\n"
                                                 : "\"tuple\" is not a valid type for storage in a list.\n");
      return nullptr;
    }
    // Suffixes deepen the type without deepening the recursion, so the guard does not see them.
    // Adding their number to the current depth keeps long runs of [] within the same limit.
    if (++suffixes + scriptCompile.parseDepth > kScriptMaxParseDepth) {
      ScriptErrorAtToken(t, "The script is too deeply nested.\n");
      return nullptr;
    }
    Token key = TokenPeek(t);
    uint8_t kind = N_LIST_TYPE;
    if (key.kind == T_INT || key.kind == T_STR) {
      Next(t);
      kind = key.kind == T_INT ? N_MAP_INT_TYPE : N_MAP_STR_TYPE;
    }
    if (!Expect(t, T_RIGHT_SQUARE, kind == N_LIST_TYPE ? "Expected a ']' after the '[' in an list type.\n"
                                                       : "Expected a ']' after the '[' in an map type.\n")) {
      return nullptr;
    }
    type = Make(kind, token, type);
  }
  return type;
}

ASTNode *ParseBlock(Tokenizer *t) {
  DepthGuard guard(t);
  if (!guard.ok) return nullptr;
  Token open = {};  // the '{' just read
  open.module = t->module;
  // The caller has consumed the brace, so the position is one past it and the token is rebuilt
  // from the character before.
  open.text = t->source + (t->position ? t->position - 1 : 0);
  open.length = 1;
  open.line = (int32_t)t->line;
  open.kind = T_LEFT_FANCY;
  ASTNode *block = Make(N_BLOCK, open), *last = nullptr;
  while (true) {
    Token token = TokenPeek(t);
    if (token.kind == T_RIGHT_FANCY) {
      Next(t);
      return block;
    }
    // The end of the input is no statement, so an unclosed block fails here and the loop cannot
    // run on.
    ASTNode *statement = ParseStatement(t);
    if (!statement) return nullptr;
    ASTAppendAfter(block, &last, statement);
  }
}

ASTNode *ParseExpression(Tokenizer *t, bool allowAssignment, int minimumPrecedence) {
  DepthGuard guard(t);
  if (!guard.ok) return nullptr;
  // An operator is taken only if it binds tightly enough for this minimum; otherwise it stays
  // unread for the caller that asked for the operand.
  int m = minimumPrecedence;
  ASTNode *left = ParsePrimary(t);
  ASTNode *commaList = nullptr, *commaLast = nullptr;
  while (left) {
    Token token = TokenPeek(t);
    uint8_t kind = token.kind;
    // Indexing has no test against the minimum and so binds to whatever operand stands before it,
    // even under 'await' or 'new'.
    if (kind == T_LEFT_SQUARE) {
      Next(t);
      ASTNode *index = ParseExpression(t, false, 0);
      if (!index || !Expect(t, T_RIGHT_SQUARE, "Expected a matching closing bracket.\n")) return nullptr;
      left = Make(N_INDEX, token, left, index);
    } else if (kind == T_LEFT_ROUND && m < 100) {
      Next(t);
      left = ParseCallArguments(t, left, token);
    } else if (kind == T_DOT && m < 80) {
      Next(t);
      Token field;
      if (!Expect(t, T_IDENTIFIER, "Expected an identifier for the struct field after '.'.\n", &field)) return nullptr;
      left = Make(T_DOT, field, left, Make(N_NAME, field));
    } else if (kind == T_COLON && m < 80) {
      Next(t);
      Token name = Next(t);
      // The keywords str, float and assert are accepted as operation names as well, so x:str()
      // parses although str is otherwise a type.
      if (name.kind != T_IDENTIFIER && name.kind != T_STR && name.kind != T_FLOAT && name.kind != T_ASSERT) {
        if (name.kind != T_ERROR) ScriptErrorAtToken(t, "Expected an identifier for the operation name after ':'.\n");
        return nullptr;
      }
      ASTNode *operation = Make(T_COLON, name, left, Make(N_NAME, name));
      // The name cast is recognised by its text, since it is no keyword. Its bracket holds a type
      // instead of arguments, and the type travels in a node of its own as the third child.
      if (name.length == 4 && memcmp(name.text, "cast", 4) == 0) {
        if (!Expect(t, T_LEFT_ROUND, "Expected a '(' before the type to cast to.\n")) return nullptr;
        ASTNode *type = ParseType(t, false, false, false);
        if (!type || !Expect(t, T_RIGHT_ROUND, "Expected a ')' after the type to cast to.\n")) return nullptr;
        ASTNode *operand = Make(N_CAST_TYPE, name);
        operand->type = type;
        ASTAppendChild(operation, operand);
      } else {
        if (!Expect(t, T_LEFT_ROUND, "Expected a '(' to start the argument list.\n")) return nullptr;
        if (!ParseArgumentsInto(t, operation)) return nullptr;
      }
      left = operation;
    } else if (kind == T_IF && m <= 13) {
      Next(t);
      // The test above admits 13 itself, so the part after 'else' can hold another ternary: a if c
      // else b if d else e groups as a if c else (b if d else e). The children are stored as first
      // value, condition, other value.
      ASTNode *condition = ParseExpression(t, false, 13);
      if (!condition || !Expect(t, T_ELSE, "Expected \"else\" for the ternary operator.\n")) return nullptr;
      ASTNode *otherwise = ParseExpression(t, false, 13);
      if (!otherwise) return nullptr;
      left = Make(N_CONDITIONAL, token, left, condition, otherwise);
    } else if (TokenPrecedence(kind) == 10) {
      if (!allowAssignment) {
        // A nested operand stops here and leaves the '=' to its caller. In "while a + b = c" the b
        // is read with a minimum of 50 and returns, and the outer call, at 0, reports the error.
        // ParseInitializer relies on the same exit for its keys.
        if (m >= 10) break;
        Next(t);
        ScriptErrorAtToken(t, "Variable assignment is not allowed within an expression.\n");
        return nullptr;
      }
      Next(t);
      ASTNode *value = ParseExpression(t, false, 10);
      if (!value) return nullptr;
      if (uint8_t op = CompoundOperator(kind)) {
        // The check comes before the copy, because ASTCopyExpression recurses over the whole
        // target.
        if (ASTTooDeep(left, kScriptMaxTreeDepth, nullptr)) {
          ScriptErrorAtToken(t, "The script is too deeply nested.\n");
          return nullptr;
        }
        // There is no compound node: a += 2 becomes a = a + 2. The target is copied because a node
        // has a single parent and sibling link and cannot stand in two places.
        value = Make(op, token, ASTCopyExpression(left), value);
      }
      left = Make(T_EQUALS, token, left, value);
      commaList = nullptr;
    } else if (kind == T_COMMA && allowAssignment && m <= 12) {
      Next(t);
      // This branch serves calls that may assign, such as for "a, b = f();". There the list
      // becomes the left side of the assignment. Elsewhere the comma is left unread, so that
      // arguments, initializers and returned values can use it as a separator.
      ASTNode *item = ParseExpression(t, false, 12);
      if (!item) return nullptr;
      if (!commaList) {
        commaList = Make(N_COMMA_LIST, token, left);
        // The first item is already in the list, so later items are linked after it and a, b, c
        // stays one flat list.
        commaLast = left;
        left = commaList;
      }
      ASTAppendAfter(commaList, &commaLast, item);
    } else if (IsBinaryOperator(kind) && TokenPrecedence(kind) > m) {
      Next(t);
      // The right side takes only operators that bind strictly tighter. In a + b * c the 60 of '*'
      // beats 50, so b * c is the right operand. In a - b - c the second '-' does not beat 50 and
      // is taken by this loop, giving (a - b) - c.
      ASTNode *right = ParseExpression(t, false, TokenPrecedence(kind));
      if (!right) return nullptr;
      left = Make(kind, token, left, right);
    } else {
      break;
    }
  }
  return left;
}

ASTNode *ParseModule(Tokenizer *t, bool importBaseLibrary) {
  ASTNode *root = Make(N_MODULE_ROOT, SyntheticToken(t, "", T_EOF));
  if (importBaseLibrary) {
    // The import is built as if the script had begun with it, and it is the root's first child,
    // ahead of the declarations. ScriptLoadModule leaves it out for the base module, which would
    // otherwise import itself.
    ASTNode *import = Make(T_IMPORT, SyntheticToken(t, "#inline", T_INLINE));
    ASTAppendChild(import, Make(N_IMPORT_PATH, SyntheticToken(t, "__base_module__", T_STRING_LITERAL)));
    ASTAppendChild(root, import);
  }
  // This is the import or null, so the declarations are appended after it in source order.
  ASTNode *last = root->firstChild;
  while (true) {
    Token token = TokenPeek(t);
    if (token.kind == T_EOF) {
      Next(t);
      return root;
    }
    ASTNode *declaration = nullptr;
    if (token.kind == T_FUNCTYPE || token.kind == T_STRUCT || token.kind == T_INTTYPE || token.kind == T_HANDLETYPE) {
      declaration = ParseTopLevel(t);
    } else {
      // Void and tuple are allowed because the type may turn out to be a function's result; the
      // token after the name decides that in ParseFunctionOrGlobal.
      ASTNode *type = ParseType(t, false, true, true);
      Token name;
      if (type && Expect(t, T_IDENTIFIER, "Expected an identifier for the name of the function or global variable.\n",
                         &name)) {
        declaration = ParseFunctionOrGlobal(t, type, name);
      }
    }
    if (!declaration) return nullptr;
    ASTAppendAfter(root, &last, declaration);
  }
}

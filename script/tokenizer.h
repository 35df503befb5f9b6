// The lexical level of the script language: blanks, comments, identifiers, keywords, operators, number
// and string literals. The parser pulls one token at a time; nothing is buffered.
#pragma once

#include "script/ast.h"

Tokenizer TokenizerMake(ScriptModule *module);  // at the start of the module's source, line 1

// Scans the next token. A lexical error is reported once, sets the error flag and gives kind T_ERROR;
// the end of the text gives T_EOF any number of times.
void TokenNext(Token *token, Tokenizer *tokenizer);

// Scans the next token without moving the tokenizer.
Token TokenPeek(const Tokenizer *tokenizer);

// Reading decimal integers out of text the way the file formats write them.
#pragma once

#include <cstdint>

// The integer at the start of `text`: blanks (spaces, tabs) skipped, an optional sign, then digits up to
// the first other character; no digits give 0. Values beyond 32 bits saturate at +-2147483647.
int32_t DecimalParse(const char *text);

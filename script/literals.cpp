// Number literal checks and values.
#include "script/literals.h"

namespace {

// Gives -1 for a character that is no digit, which NumberLiteralIntValue uses to skip it.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A bare "0x" or "0b" is too short for a prefix and counts as base 10, so the check then rejects
// its letter.
int Base(const char *text, uint64_t length) {
  if (length >= 3 && text[0] == '0' && text[1] == 'b') return 2;
  if (length >= 3 && text[0] == '0' && text[1] == 'x') return 16;
  return 10;
}

}  // namespace

const char *NumberLiteralCheck(const char *text, uint64_t length, bool floatsByDefault, bool *isFloat) {
  int base = Base(text, length);
  uint64_t dots = 0;
  // Starts after the prefix, or the x of "0x1F" would itself be reported as unexpected.
  for (uint64_t i = base == 10 ? 0 : 2; i < length; i++) {
    char c = text[i];
    if (c == '.') {
      dots++;
    } else if (c == 'x') {
      return "Invalid number. \"x\" was unexpected.\n";
    } else if (base == 2) {
      if (IsHexLetter(c)) return "The digits ABCDEF cannot be used with the hexadecimal prefix, \"0x\".\n";
      if (c != '0' && c != '1') return "In binary literals, only the digits 0 and 1 can be used.\n";
    } else if (base == 10 && IsHexLetter(c)) {
      return "The digits ABCDEF cannot be used with the hexadecimal prefix, \"0x\".\n";
    }
  }
  if (dots >= 2) {
    return "Invalid number. There should either be one decimal place (for a float), or none (for an integer).\n";
  }
  *isFloat = dots == 1 || floatsByDefault;
  // floatsByDefault also makes prefixed literals floats, so "0x10" is rejected in that mode even
  // without a dot.
  if (*isFloat && base != 10) return "Floats literals cannot have the \"0x\" or \"0b\" prefix.\n";
  return nullptr;
}

// Expects text that passed NumberLiteralCheck, since a letter is not tested against the base here.
// "0x1F" gives 1, then 1 * 16 + 15 = 31.
int64_t NumberLiteralIntValue(const char *text, uint64_t length) {
  int base = Base(text, length);
  // Unsigned, so that overflow wraps with defined behaviour: 18446744073709551615 becomes -1.
  uint64_t value = 0;
  for (uint64_t i = base == 10 ? 0 : 2; i < length; i++) {
    int digit = DigitValue(text[i]);
    if (digit >= 0) value = value * (uint64_t)base + (uint64_t)digit;
  }
  return (int64_t)value;
}

double NumberLiteralFloatValue(const char *text, uint64_t length) {
  double value = 0, weight = 0.1;
  bool fraction = false;
  for (uint64_t i = 0; i < length; i++) {
    char c = text[i];
    if (c == '.') {
      fraction = true;
    } else if (c >= '0' && c <= '9') {
      if (fraction) {
        // "2.75" adds 7 * 0.1, then 5 * 0.01, to 2. Each step rounds, so another order of
        // operations could change the last bits.
        value = value + (c - '0') * weight;
        weight = weight / 10;
      } else {
        value = value * 10 + (c - '0');
      }
    }
  }
  return value;
}

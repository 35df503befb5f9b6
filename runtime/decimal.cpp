/*
 * Gathers the digits in 64 bits, then clamps and applies the sign.
 */
#include "runtime/decimal.h"

int32_t DecimalParse(const char *text) {
  while (*text == ' ' || *text == '\t') text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    // Past the limit, further digits are skipped, so the sum cannot overflow.
    if (value <= 0x7fffffff) value = value * 10 + (*text - '0');
  }
  if (value > 0x7fffffff) value = 0x7fffffff;
  return (int32_t)(negative ? -value : value);
}

/*
 * Writes text to a stream with control bytes spelled out, such as \x1B for escape. The printing
 * functions format the whole message first and then escape it, so tabs and line feeds from the
 * arguments pass through unchanged.
 */
#include "runtime/text_escape.h"

#include <stdlib.h>

void TextWriteEscaped(FILE *out, const char *text, size_t length, bool keepLineFeeds) {
  size_t plain = 0;  // start of the bytes not yet written
  for (size_t i = 0; i < length; i++) {
    // Unsigned, so bytes from 0x80 up, as in UTF-8, are not taken for control bytes.
    unsigned char byte = (unsigned char)text[i];
    bool control = byte < 0x20 || byte == 0x7F;
    if (!control || byte == '\t' || (byte == '\n' && keepLineFeeds)) continue;
    fwrite(text + plain, 1, i - plain, out);
    fprintf(out, "\\x%02X", byte);
    plain = i + 1;
  }
  fwrite(text + plain, 1, length - plain, out);
}

void TextPrintEscapedV(FILE *out, const char *format, va_list arguments) {
  char small[512];
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and the original remains for
  // the second pass.
  va_copy(copy, arguments);
  int length = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return;
  if ((size_t)length < sizeof small) {
    TextWriteEscaped(out, small, (size_t)length, true);
    return;
  }
  char *text = (char *)malloc((size_t)length + 1);
  if (!text) return;
  vsnprintf(text, (size_t)length + 1, format, arguments);
  TextWriteEscaped(out, text, (size_t)length, true);
  free(text);
}

void TextPrintEscaped(FILE *out, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  TextPrintEscapedV(out, format, arguments);
  va_end(arguments);
}

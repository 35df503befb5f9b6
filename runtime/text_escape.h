// Outside text in reports: names, values and source lines taken from a file are written with every
// control byte other than the tab and the line feed (and DEL) shown as "\xHH", so that a file cannot
// send escape sequences to the terminal of whoever reads the report. Bytes from 0x80 up pass, so UTF-8
// text reads as it was written. A report's own colour codes are written apart and stay as they are.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

// Writes `length` bytes of `text`; with `keepLineFeeds` false a line feed is escaped as well.
void TextWriteEscaped(FILE *out, const char *text, size_t length, bool keepLineFeeds);

// Formats like vfprintf and writes the result escaped, its line feeds kept: for messages whose
// arguments may hold outside text (the formats themselves hold no control byte but the line feed).
void TextPrintEscapedV(FILE *out, const char *format, va_list arguments);
void TextPrintEscaped(FILE *out, const char *format, ...) __attribute__((format(printf, 2, 3)));

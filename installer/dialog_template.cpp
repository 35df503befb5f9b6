/*
 * Serialises a dialog template into a fixed buffer, with all values and text going through one
 * bounded append. DialogTemplateBegin has to run first, because it resets the lengths, the
 * overflow flag and the command table; each DialogTemplateAddControl then appends one item and
 * brings the header's count up to date. The click handlers sit in a table beside the bytes and are
 * not part of the template.
 */
#include "installer/dialog_template.h"

#include <cstring>

// Where the header keeps the item count, which grows as controls are added.
static constexpr size_t kItemCountOffset = 16;

// The flag is sticky: after one refused write, a shorter one that would still fit is refused too,
// so the bytes never continue after a gap. Callers can therefore test `overflowed` once at the
// end.
static void Write(DialogTemplate *t, const void *bytes, size_t length) {
  if (t->overflowed || length > kDialogTemplateCapacity - t->length) {
    t->overflowed = true;
    return;
  }
  memcpy(t->bytes + t->length, bytes, length);
  t->length += length;
}

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
static void WriteU16(DialogTemplate *t, uint16_t value) {
  const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  Write(t, b, 2);
}

static void WriteU32(DialogTemplate *t, uint32_t value) {
  WriteU16(t, uint16_t(value));
  WriteU16(t, uint16_t(value >> 16));
}

static void WriteText(DialogTemplate *t, const char16_t *text) {
  if (text)
    for (; *text; text++) WriteU16(t, uint16_t(*text));
  WriteU16(t, 0);
}

static void WriteAscii(DialogTemplate *t, const char *text) {
  for (; *text; text++) WriteU16(t, uint8_t(*text));
  WriteU16(t, 0);
}

static void PadTo4(DialogTemplate *t) {
  // A refused write leaves the length unchanged, so without the overflow test this loop would
  // never end.
  while (t->length % 4 && !t->overflowed) {
    const uint8_t zero = 0;
    Write(t, &zero, 1);
  }
}

void DialogTemplateBegin(DialogTemplate *t, const char16_t *title, int16_t width, int16_t height) {
  t->length = 0;
  t->itemCount = 0;
  t->overflowed = false;
  t->commandCount = 0;
  WriteU16(t, 1);       // version
  WriteU16(t, 0xFFFF);  // extended template
  WriteU32(t, 0);       // help id
  WriteU32(t, 0);       // extended style
  WriteU32(t, kDialogStyle);
  // The fields before it take 2 + 2 + 4 + 4 + 4 = 16 bytes, which is kItemCountOffset; a field
  // added above must move that constant too.
  WriteU16(t, 0);  // item count, kept up to date by DialogTemplateAddControl
  WriteU16(t, 0);
  WriteU16(t, 0);
  WriteU16(t, uint16_t(width));
  WriteU16(t, uint16_t(height));
  WriteU16(t, 0);  // no menu
  WriteU16(t, 0);  // the default dialog class
  WriteText(t, title);
  WriteU16(t, 9);  // points
  WriteU16(t, 0);  // weight
  const uint8_t italicAndCharset[2] = {0, 0};
  Write(t, italicAndCharset, 2);
  WriteAscii(t, "MS SHELL DLG");
  PadTo4(t);
}

void DialogTemplateAddControl(DialogTemplate *t, uint32_t extendedStyle, uint32_t style, DialogRect rect,
                              uint32_t identifier, const char *className, const char16_t *text) {
  static const char *const kOrdinalClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  // The item's text leaves the length at any even value, and the next item must start on a 4-byte
  // boundary.
  PadTo4(t);
  WriteU32(t, 0);  // help id
  WriteU32(t, extendedStyle);
  WriteU32(t, style);
  WriteU16(t, uint16_t(rect.left));
  WriteU16(t, uint16_t(rect.top));
  // The template takes a width and a height, not edges: left 10 and right 60 are written as 10 and
  // 50.
  WriteU16(t, uint16_t(rect.right - rect.left));
  WriteU16(t, uint16_t(rect.bottom - rect.top));
  WriteU32(t, identifier);
  int ordinal = -1;
  // The array's order sets the ordinals, "BUTTON" 0x80 up to "COMBOBOX" 0x85. The comparison is
  // exact, so "Button" is written as a name.
  for (int i = 0; i < 6; i++)
    if (strcmp(className, kOrdinalClasses[i]) == 0) ordinal = 0x80 + i;
  if (ordinal >= 0) {
    WriteU16(t, 0xFFFF);
    WriteU16(t, uint16_t(ordinal));
  } else {
    WriteAscii(t, className);
  }
  WriteText(t, text);
  WriteU16(t, 0);  // no creation data
  // Only an item that fitted completely is counted.
  if (t->overflowed) return;
  t->itemCount++;
  t->bytes[kItemCountOffset] = uint8_t(t->itemCount);
  t->bytes[kItemCountOffset + 1] = uint8_t(t->itemCount >> 8);
}

bool DialogCommandAdd(DialogTemplate *t, uint32_t identifier, DialogCommandHandler handler) {
  if (t->commandCount == kDialogCommandCapacity) return false;
  t->commands[t->commandCount++] = {identifier, handler};
  return true;
}

// The first match wins, so a handler added later for the same identifier is never found.
DialogCommandHandler DialogCommandFind(const DialogTemplate *t, uint32_t identifier) {
  for (int i = 0; i < t->commandCount; i++)
    if (t->commands[i].identifier == identifier) return t->commands[i].handler;
  return nullptr;
}

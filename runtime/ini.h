// The INI tokenizer and item writer, used for the settings file, "index.ini" and "palette.ini".
//
// Items are section headers ("[name]"), comment lines (starting with ';') and key lines ("key=value").
// Lines end in LF; a CR before it stays part of the value, and keys and values are not trimmed, so
// "Key =1" has the key "Key ". A comment comes through as a key without a value.
#pragma once

#include <cstdint>

// Set `cursor` and `remaining` to the text and zero the rest to start. The section carries over from
// item to item until the next header, so every key item knows its section.
struct IniItem {
  char *cursor;
  const char *section;
  const char *key;
  const char *value;
  uint64_t remaining;
  uint64_t sectionLength;
  uint64_t keyLength;
  uint64_t valueLength;
};

// The next item, or false when only line breaks and spaces remain. The text must be writable with one
// spare byte after its end: a zero is written behind each non-empty part, and empty parts point at a
// shared empty string, so section, key and value read as zero-terminated strings.
bool INIParse(IniItem *item);

// Writes one item: a header (no key, no value) as an empty line and "[section]" with its LF; a key
// starting with '[' as nothing; anything else as the key, '=' (unless the key is a comment), the value
// and an LF. Never writes more than `capacity` bytes; returns the number written.
uint64_t INIWriteItem(const IniItem *item, char *destination, uint64_t capacity);

// True when the text's last item is a section header that no ']' closes: its name runs to the end of
// the text, so whatever is appended would become part of that name.
bool INIEndsInOpenHeader(const char *text, uint64_t length);

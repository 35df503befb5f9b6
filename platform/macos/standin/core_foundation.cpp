// The stand-in strings: UTF-8 copies, with a flag that makes their conversion fail.
#include <CoreFoundation/CoreFoundation.h>

#include <cstring>
#include <string>

#include "platform/macos/standin/standin_internal.h"

// There is no reference count: a string has one owner, and a single CFRelease destroys it.
struct __CFString {
  std::string text;
  bool unconvertible;
};

// Does no UTF-8 check, and turns null into an empty string.
CFStringRef StandinStringMake(const char *text, bool unconvertible) {
  return new __CFString{text ? text : "", unconvertible};
}

const char *StandinStringText(CFStringRef string) { return string ? string->text.c_str() : ""; }

static bool ValidUTF8(const unsigned char *s) {
  while (*s) {
    // The lead byte gives the number of continuation bytes: 0xC3 >> 5 is 6, so one must follow.
    // The terminator fails the continuation test, so a cut-off sequence is never read past its
    // end.
    int extra = *s < 0x80 ? 0 : (*s >> 5) == 6 ? 1 : (*s >> 4) == 14 ? 2 : (*s >> 3) == 30 ? 3 : -1;
    if (extra < 0) return false;
    s++;
    for (int i = 0; i < extra; i++, s++) {
      if ((*s & 0xc0) != 0x80) return false;
    }
  }
  return true;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char *text, CFStringEncoding) {
  if (!text || !ValidUTF8(reinterpret_cast<const unsigned char *>(text))) return nullptr;
  return StandinStringMake(text, false);
}

Boolean CFStringGetCString(CFStringRef string, char *buffer, CFIndex size, CFStringEncoding) {
  if (!string || string->unconvertible || size <= 0) return FALSE;
  // The terminator needs room too: "abc" takes 4 bytes.
  if (string->text.size() + 1 > static_cast<size_t>(size)) return FALSE;
  memcpy(buffer, string->text.c_str(), string->text.size() + 1);
  return TRUE;
}

void CFRelease(CFTypeRef object) { delete static_cast<const __CFString *>(object); }

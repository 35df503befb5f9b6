// Stand-in for the parts of Core Foundation the macOS layer uses, for machines without it: the basic
// integer types, status codes and immutable strings. Written from what the layer expects of the
// framework; strings are plain UTF-8 copies. standin.h scripts the behaviour tests need.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef double Float64;
typedef float Float32;
typedef unsigned char Byte;
typedef unsigned char Boolean;
typedef SInt32 OSStatus;
typedef long CFIndex;
typedef unsigned long ItemCount;
typedef UInt32 CFStringEncoding;

enum { noErr = 0 };

// Four-character codes, spelled so that compilers that warn about multi-character constants stay quiet.
#define StandinFourCC(a, b, c, d) (((UInt32)(a) << 24) | ((UInt32)(b) << 16) | ((UInt32)(c) << 8) | (UInt32)(d))
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef const void *CFTypeRef;
typedef const struct __CFAllocator *CFAllocatorRef;
typedef const struct __CFString *CFStringRef;

#define kCFAllocatorDefault ((CFAllocatorRef)0)
enum { kCFStringEncodingUTF8 = 0x08000100 };

// A new string of the UTF-8 text; null when `text` is null or not valid UTF-8.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char *text, CFStringEncoding encoding);
// Copies the string and its terminator into `buffer`; false when it does not fit in `size` bytes.
Boolean CFStringGetCString(CFStringRef string, char *buffer, CFIndex size, CFStringEncoding encoding);
void CFRelease(CFTypeRef object);

#ifdef __cplusplus
}
#endif

// What the stand-in frameworks share among themselves.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

CFStringRef StandinStringMake(const char *text, bool unconvertible);
const char *StandinStringText(CFStringRef string);

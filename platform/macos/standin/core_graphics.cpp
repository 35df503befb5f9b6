/*
 * Keeps one atomic flag that the setter writes as a bool and the getter reads.
 */
#include <CoreGraphics/CoreGraphics.h>

#include <atomic>

namespace {
std::atomic<bool> associated{true};
}

CGError CGAssociateMouseAndMouseCursorPosition(Boolean connected) {
  associated = connected != 0;
  return kCGErrorSuccess;
}

Boolean StandinCGMouseAssociated(void) { return associated ? TRUE : FALSE; }

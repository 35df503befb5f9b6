// Wide strings for tests, made and read through the runtime's own conversions.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/wide_string.h"

struct WideFree {
  void operator()(void *pointer) const { free(pointer); }
};
typedef std::unique_ptr<WideChar, WideFree> WidePointer;

inline WidePointer Wide(const std::string &text) {
  return WidePointer(WideStringFromBytes(text.data(), static_cast<int64_t>(text.size())));
}

inline std::string Narrow(const WideChar *text) {
  if (!text) return "(null)";
  char *narrow = WideStringToNarrow(text, -1);
  std::string result = narrow;
  free(narrow);
  return result;
}

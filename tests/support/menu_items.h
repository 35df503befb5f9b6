// Menu rows for tests: an item with a label the caller keeps, and a separator.
#pragma once

#include "ui/menu_item.h"

inline MenuItem TestMenuItem(const WideChar *label, int32_t tag = 0) {
  MenuItem item = {};
  item.label = label;
  item.tag = tag;
  return item;
}

inline MenuItem TestMenuSeparator() {
  MenuItem item = {};
  item.separator = 1;
  return item;
}

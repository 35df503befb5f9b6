// UIRectangle: the integer rectangle of layout, clipping and hit testing. Right and bottom are
// exclusive; an empty or inverted rectangle is kept as it is by every helper.
#pragma once

#include <cstdint>

struct UIRectangle {
  int32_t left, right, top, bottom;
};

inline UIRectangle UIRectangleIntersection(UIRectangle a, UIRectangle b) {
  return {a.left > b.left ? a.left : b.left, a.right < b.right ? a.right : b.right,
          a.top > b.top ? a.top : b.top, a.bottom < b.bottom ? a.bottom : b.bottom};
}

inline UIRectangle UIRectangleBounding(UIRectangle a, UIRectangle b) {
  return {a.left < b.left ? a.left : b.left, a.right > b.right ? a.right : b.right,
          a.top < b.top ? a.top : b.top, a.bottom > b.bottom ? a.bottom : b.bottom};
}

inline UIRectangle UIRectangleAdd(UIRectangle a, UIRectangle b) {
  return {a.left + b.left, a.right + b.right, a.top + b.top, a.bottom + b.bottom};
}

inline UIRectangle UIRectangleTranslate(UIRectangle a, int32_t dx, int32_t dy) {
  return {a.left + dx, a.right + dx, a.top + dy, a.bottom + dy};
}

inline bool UIRectangleEquals(UIRectangle a, UIRectangle b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

inline bool UIRectangleContains(UIRectangle a, int32_t x, int32_t y) {
  return a.left <= x && x < a.right && a.top <= y && y < a.bottom;
}

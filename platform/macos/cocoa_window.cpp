/*
 * Keeps the pixel buffer the editor draws into and passes what the view reports on to the editor.
 * Calls to the editor go through the cocoaEditor table and skip a null entry, but
 * CocoaWindowCreate fails without platformData, so the table must be filled first. The record it
 * stores in the slot is shared by later calls: scale and resize replace its buffer, mouse buttons
 * set and clear its lock, and CocoaWindowDestroy frees it.
 */
#include "platform/macos/cocoa_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/macos/cocoa_question.h"

CocoaEditorEntries cocoaEditor;

namespace {

void WindowSize(MyPlugin *ui, uint32_t *width, uint32_t *height) {
  *width = *height = 0;
  if (cocoaEditor.windowSize) cocoaEditor.windowSize(ui, width, height);
}

void HandCanvas(MyPlugin *ui, PlatformWindow *window) {
  if (cocoaEditor.setCanvas) {
    cocoaEditor.setCanvas(ui, window->pixels, static_cast<uint32_t>(window->width),
                          static_cast<uint32_t>(window->height));
  }
}

// A zeroed buffer of width × height, never of size 0 (so that a null pointer always means failure).
uint32_t *NewPixels(int64_t width, int64_t height) {
  // Negative sides count as 0, since converting one to size_t would give a huge count.
  size_t pixels = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
  return static_cast<uint32_t *>(calloc(pixels ? pixels : 1, sizeof(uint32_t)));
}

}  // namespace

PlatformWindow *CocoaWindowOf(MyPlugin *ui) {
  PlatformWindow **slot = cocoaEditor.platformData ? cocoaEditor.platformData(ui) : nullptr;
  return slot ? *slot : nullptr;
}

PlatformWindow *CocoaWindowCreate(MyPlugin *ui, const WideChar *homeFolder) {
  PlatformWindow **slot = cocoaEditor.platformData ? cocoaEditor.platformData(ui) : nullptr;
  PlatformWindow *window = static_cast<PlatformWindow *>(calloc(1, sizeof(PlatformWindow)));
  uint32_t width, height;
  WindowSize(ui, &width, &height);
  uint32_t *pixels = window ? NewPixels(width, height) : nullptr;
  CocoaWorkerQuestion *question = pixels ? CocoaWorkerQuestionNew() : nullptr;
  if (!slot || !question) {
    free(pixels);
    free(window);
    return nullptr;
  }
  window->pixels = pixels;
  window->width = static_cast<int32_t>(width);
  window->height = static_cast<int32_t>(height);
  // CocoaWindowResize multiplies by this, so the 0 left by calloc would give an empty buffer.
  window->scaleFactor = 1.0;
  window->question = question;
  *slot = window;
  HandCanvas(ui, window);
  if (cocoaEditor.initialiseUserFolders) cocoaEditor.initialiseUserFolders(ui, homeFolder);
  return window;
}

void CocoaWindowDestroy(MyPlugin *ui) {
  PlatformWindow **slot = cocoaEditor.platformData ? cocoaEditor.platformData(ui) : nullptr;
  if (!slot || !*slot) return;
  PlatformWindow *window = *slot;
  // A worker still waiting for its answer gets "No" and goes on, so that it can be joined.
  CocoaWorkerQuestionCancel(window->question);
  CocoaWorkerQuestionRelease(window->question);
  free(window->chosen.title);
  free(window->pixels);
  free(window);
  *slot = nullptr;
}

bool CocoaWindowResize(MyPlugin *ui, PlatformWindow *window) {
  uint32_t width, height;
  WindowSize(ui, &width, &height);
  int64_t scaledWidth = static_cast<int64_t>(width * window->scaleFactor);
  int64_t scaledHeight = static_cast<int64_t>(height * window->scaleFactor);
  // Made before the old buffer is touched, so a failure leaves the window as it was.
  uint32_t *pixels = NewPixels(scaledWidth, scaledHeight);
  if (!pixels) return false;
  free(window->pixels);
  window->pixels = pixels;
  window->width = static_cast<int32_t>(scaledWidth);
  window->height = static_cast<int32_t>(scaledHeight);
  // Until this call the editor still holds the pointer just freed, so nothing that paints may come
  // between.
  HandCanvas(ui, window);
  if (cocoaEditor.markDirty) cocoaEditor.markDirty(ui);
  return true;
}

bool CocoaWindowFollowScale(MyPlugin *ui, PlatformWindow *window, double screenScale) {
  // The negated test refuses NaN along with 0 and negative scales.
  if (!(screenScale > 0) || screenScale == window->scaleFactor) return false;
  // Stored first, because CocoaWindowResize takes its factor from the record.
  window->scaleFactor = screenScale;
  if (cocoaEditor.windowSetScaleFactor) cocoaEditor.windowSetScaleFactor(ui, static_cast<float>(screenScale));
  CocoaWindowResize(ui, window);
  return true;
}

// With a view height of 600 and a scale of 2, the point (10.6, 590) gives x = 21 and y = (600 −
// 590 − 1) × 2 = 18.
CocoaPixel CocoaEventPixel(CocoaPoint point, double viewHeight, double scale) {
  return {static_cast<int>(point.x * scale), static_cast<int>((viewHeight - point.y - 1) * scale)};
}

// The release of a double click is 1 again, and so is a third press in a row, whose count is 3.
int CocoaButtonCode(int64_t buttonNumber, int64_t clickCount, bool pressed) {
  if (buttonNumber == 0) return pressed && clickCount == 2 ? 4 : 1;
  return buttonNumber == 1 ? 3 : 2;
}

// A press that the editor answers with true takes the lock, unless it is already held; the next
// release of whichever button ends it, so each Lock is followed by an Unlock before another Lock.
CocoaPointerAction CocoaWindowMouseButton(MyPlugin *ui, PlatformWindow *window, CocoaPixel at,
                                          int64_t buttonNumber, int64_t clickCount, bool pressed, uint64_t flags) {
  bool dragging = false;
  if (cocoaEditor.mouseButton) {
    dragging = cocoaEditor.mouseButton(ui, at.x, at.y, CocoaButtonCode(buttonNumber, clickCount, pressed), pressed,
                                       (flags & kCocoaShift) != 0, (flags & kCocoaOption) != 0);
  }
  if (pressed && dragging && !window->locked) {
    window->locked = 1;
    return kCocoaPointerLock;
  }
  if (!pressed && window->locked) {
    window->locked = 0;
    return kCocoaPointerUnlock;
  }
  return kCocoaPointerNone;
}

void CocoaWindowMouseMoved(MyPlugin *ui, CocoaPixel at, double dx, double dy, uint64_t flags) {
  if (!cocoaEditor.mouseMoved) return;
  cocoaEditor.mouseMoved(ui, at.x, at.y, static_cast<int>(dx), static_cast<int>(dy), (flags & kCocoaControl) != 0,
                         (flags & kCocoaShift) != 0);
}

void CocoaWindowWheel(MyPlugin *ui, double deltaY) {
  if (cocoaEditor.mouseWheel) cocoaEditor.mouseWheel(ui, static_cast<int>(deltaY));
}

void CocoaHoverReset(MyPlugin *ui) {
  if (cocoaEditor.mouseMoved) cocoaEditor.mouseMoved(ui, -1, -1, 0, 0, false, false);
}

WideChar *CocoaDropList(const char *const *paths, size_t count) {
  if (count == 0 || !paths[0] || !paths[0][0]) return nullptr;
  size_t length = strlen(paths[0]);
  WideChar *path = WideStringFromBytes(paths[0], static_cast<int64_t>(length));
  // "/a" has length 2 and grows to 4 cells, the last for the list's closing zero. A failed realloc
  // leaves the old block, hence the free below.
  WideChar *list = path ? static_cast<WideChar *>(realloc(path, (length + 2) * sizeof(WideChar))) : nullptr;
  if (!list) {
    free(path);
    return nullptr;
  }
  list[length + 1] = 0;
  return list;
}

char *CocoaDropListBytes(const WideChar *list) {
  // The count ends at the second of two zeros: a, 0, b, 0, 0 gives 4, and the copy takes all 5
  // cells. An empty list gives 0 and copies one zero.
  size_t cells = 0;
  while (list[cells] || (cells > 0 && list[cells - 1])) cells++;
  char *bytes = static_cast<char *>(malloc(cells + 1));
  if (!bytes) return nullptr;
  for (size_t i = 0; i <= cells; i++) bytes[i] = static_cast<char>(list[i]);
  return bytes;
}

CocoaCursor CocoaCursorFor(int kind) {
  switch (kind) {
    case 0:
    case 3:
      return kCocoaCursorArrow;
    case 1:
      return kCocoaCursorCrosshair;
    case 2:
      return kCocoaCursorPointingHand;
    default:
      return kCocoaCursorUnchanged;
  }
}

bool CocoaIsValidUTF8(const char *text) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
  while (*s) {
    uint32_t c = *s++;
    int extra = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    if (extra < 0) return false;
    // Strips the length marker: 0xC3 0xA9 leaves 3, and the loop makes 3 × 64 + 0x29 = 0xE9.
    c &= 0x7f >> extra;
    for (int i = 0; i < extra; i++, s++) {
      // The string's closing zero fails this too, so a cut-off sequence is never read past its
      // end.
      if ((*s & 0xc0) != 0x80) return false;
      c = (c << 6) | (*s & 0x3f);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // 0xC0 0x80, for example, decodes to 0, below the 0x80 a two-byte form must reach.
    if (c < kSmallest[extra] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return false;
  }
  return true;
}

CocoaAddressKind CocoaClassifyAddress(const WideChar *text, char **utf8) {
  *utf8 = nullptr;
  if (!text) return kCocoaAddressNone;
  char *bytes = WideStringToNarrow(text, -1);
  // Refused text is freed here and *utf8 stays null, so the caller owns a string only with the
  // other two answers.
  if (!bytes || !CocoaIsValidUTF8(bytes)) {
    free(bytes);
    return kCocoaAddressNone;
  }
  *utf8 = bytes;
  return text[0] == '/' ? kCocoaAddressFolder : kCocoaAddressWeb;
}

// The rectangle counts device pixels from the top: with a buffer 1200 high, scale 2, top 100 and
// height 40, y = (1200 − 100 − 40 − 1) / 2 = 529.5.
CocoaPoint CocoaMenuLocation(MyPlugin *ui, const PlatformWindow *window, UIElement *anchor) {
  int left = 0, top = 0, width = 0, height = 0;
  if (cocoaEditor.elementRect) cocoaEditor.elementRect(ui, anchor, &left, &top, &width, &height);
  double scale = window->scaleFactor > 0 ? window->scaleFactor : 1.0;
  return {left / scale, (window->height - top - height - 1) / scale};
}

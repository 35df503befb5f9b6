// The Cocoa window's decisions in plain C++: the pixel buffer and its backing scale, the translation of
// pointer events (position flip and scale, button codes, modifiers, the pointer lock), dragged files,
// the cursor and addresses. The Objective-C++ view calls these with what AppKit reports and does what
// they answer; everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "platform/macos/cocoa_editor.h"
#include "platform/macos/cocoa_menu.h"

struct CocoaWorkerQuestion;

// One per instance, zeroed on the heap.
struct PlatformWindow {
  void *view;        // the editor's view (an Objective-C object), owned
  uint8_t attached;  // the view is inside a parent view
  int32_t width;     // the pixel buffer in device pixels
  int32_t height;
  uint32_t *pixels;  // width × height, handed to the editor as its canvas
  CocoaMenuChoice chosen;  // the choice in the menu now open
  void *timer;             // the refresh timer, or null
  uint8_t locked;          // the pointer is locked for a drag
  double scaleFactor;      // the backing scale factor the buffer was made for
  CocoaWorkerQuestion *question;  // a bank worker's question, shared with the view
};

// Makes the record, stores it in the editor's slot and hands the editor a zeroed buffer of the window
// size; then sets up the user folders under `homeFolder`. Null when memory runs out.
PlatformWindow *CocoaWindowCreate(MyPlugin *ui, const WideChar *homeFolder);
PlatformWindow *CocoaWindowOf(MyPlugin *ui);
// Cancels a waiting question, frees the buffer and the record and clears the slot.
void CocoaWindowDestroy(MyPlugin *ui);

// Remakes the buffer at the window size × the scale factor and marks the canvas dirty. False (keeping
// the old buffer) when memory runs out.
bool CocoaWindowResize(MyPlugin *ui, PlatformWindow *window);
// Follows the screen's backing scale factor; true when the buffer changed (the view redraws).
bool CocoaWindowFollowScale(MyPlugin *ui, PlatformWindow *window, double screenScale);

// A pointer position in the view's own coordinates (points, origin bottom left), as AppKit gives it.
struct CocoaPoint {
  double x;
  double y;
};

struct CocoaPixel {
  int x;
  int y;
};

// Device pixels with the origin at the top left: y flipped as height − y − 1, both × scale, truncated.
CocoaPixel CocoaEventPixel(CocoaPoint point, double viewHeight, double scale);

// AppKit modifier flag bits the editor is told about.
constexpr uint64_t kCocoaShift = 1u << 17;
constexpr uint64_t kCocoaControl = 1u << 18;
constexpr uint64_t kCocoaOption = 1u << 19;

// The editor's button code: AppKit button 0 is left (4 for the press of a double click), 1 right.
int CocoaButtonCode(int64_t buttonNumber, int64_t clickCount, bool pressed);

enum CocoaPointerAction {
  kCocoaPointerNone,
  kCocoaPointerLock,    // dissociate the mouse from the cursor and hide it
  kCocoaPointerUnlock,  // associate them again and show the cursor
};

CocoaPointerAction CocoaWindowMouseButton(MyPlugin *ui, PlatformWindow *window, CocoaPixel at,
                                          int64_t buttonNumber, int64_t clickCount, bool pressed, uint64_t flags);
// Deltas in points, not scaled, so that they still count while the pointer is locked.
void CocoaWindowMouseMoved(MyPlugin *ui, CocoaPixel at, double dx, double dy, uint64_t flags);
void CocoaWindowWheel(MyPlugin *ui, double deltaY);
// After a menu or dialog: no element stays hovered under a pointer that was over it.
void CocoaHoverReset(MyPlugin *ui);

// The list of a drop: the first path only, as wide text, ended by an empty path; null (refusing the
// drop) when there is no path.
WideChar *CocoaDropList(const char *const *paths, size_t count);
// The same list as the editor takes it: byte strings (each cell narrowed to its byte), each ended by
// a zero, the list by an empty one; a new string the caller frees, null when memory runs out.
char *CocoaDropListBytes(const WideChar *list);

enum CocoaCursor { kCocoaCursorUnchanged, kCocoaCursorArrow, kCocoaCursorCrosshair, kCocoaCursorPointingHand };
CocoaCursor CocoaCursorFor(int kind);

enum CocoaAddressKind { kCocoaAddressNone, kCocoaAddressFolder, kCocoaAddressWeb };
// What PlatformOpenURL opens: a folder for text beginning with '/', else an address; nothing for text
// that is not valid UTF-8. `utf8` gets the text as a new byte string (the caller frees it) unless none.
CocoaAddressKind CocoaClassifyAddress(const WideChar *text, char **utf8);
bool CocoaIsValidUTF8(const char *text);

// Where a menu opens in the view (points, unflipped): the lower-left corner of the anchor's rectangle.
CocoaPoint CocoaMenuLocation(MyPlugin *ui, const PlatformWindow *window, UIElement *anchor);

// What GNUstep lacks of AppKit as the Cocoa layer uses it, filled in so that the same source builds on
// both. Sheets and panels use the delegate form of their completion (GNUstep's compiler has no blocks),
// which AppKit keeps as well.
#pragma once

#import <AppKit/AppKit.h>

#ifdef GNUSTEP

#include <CoreGraphics/CoreGraphics.h>

// AppKit's name for the pop-up call; GNUstep spells it differently.
@interface NSMenu (TamsineCompat)
- (BOOL)popUpMenuPositioningItem:(NSMenuItem *)item atLocation:(NSPoint)location inView:(NSView *)view;
@end

// Tracking areas: GNUstep's views know only tracking rectangles.
@interface NSView (TamsineCompat)
- (void)addTrackingArea:(NSTrackingArea *)area;
@end

// Threads that AppKit did not start must be made known to GNUstep before they send messages.
#define TamsineRegisterThread() GSRegisterCurrentThread()

#else

#define TamsineRegisterThread() ((void)0)

#endif

// Runs a repeating `timer` in every mode a user's interaction may put the run loop in: the default
// mode, a modal alert's or panel's and a menu's tracking mode.
void TamsineScheduleTimer(NSTimer *timer);

// The event's position in `view`'s coordinates. AppKit puts the top row of a view of height h at
// y = h − 1; GNUstep puts it at h (measured under Xvfb), so its positions are moved down by one.
NSPoint TamsineLocationInView(NSView *view, NSPoint locationInWindow);

// The event's pointer motion in points, as AppKit gives it: y grows downwards. GNUstep's y grows
// upwards and its deltas are the X server's pixels (measured under Xvfb), so its delta y is turned
// round and both are divided by the window's user-space scale factor.
NSPoint TamsineEventDelta(NSEvent *event);

// The backing scale factor of `screen`: device pixels per point. GNUstep answers 1 for every screen;
// the density it draws its windows at is its user-space scale factor (the "GSScaleFactor" default).
CGFloat TamsineBackingScaleFactor(NSScreen *screen);

// The canvas's `count` pixels as R, G, B, A bytes, to be drawn. On a Mac the core's canvas is in that
// order (0xAABBGGRR) and is drawn as it is. The core built for GNUstep here has this machine's order
// (0xAARRGGBB), so red and blue are exchanged into a buffer kept for the next frame (main thread).
const unsigned char *TamsineCanvasBytes(const uint32_t *pixels, size_t count);

// A new alert that can take an accessory view (GNUstep's alerts have none of their own: the view
// joins the alert's panel when it is laid out).
NSAlert *TamsineNewAlert();
void TamsineAlertSetAccessoryView(NSAlert *alert, NSView *view);

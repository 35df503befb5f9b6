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

// A new alert that can take an accessory view (GNUstep's alerts have none of their own: the view
// joins the alert's panel when it is laid out).
NSAlert *TamsineNewAlert();
void TamsineAlertSetAccessoryView(NSAlert *alert, NSView *view);

#include "platform/macos/cocoa/gnustep_compat.h"

void TamsineScheduleTimer(NSTimer *timer) {
#ifdef GNUSTEP
  // GNUstep's run loop knows no common modes: the timer joins each mode by name. A timer that fires
  // once may then fire again in another mode, so only repeating timers are scheduled this way.
  NSRunLoop *loop = [NSRunLoop currentRunLoop];
  [loop addTimer:timer forMode:NSDefaultRunLoopMode];
  [loop addTimer:timer forMode:NSModalPanelRunLoopMode];
  [loop addTimer:timer forMode:NSEventTrackingRunLoopMode];
#else
  [[NSRunLoop currentRunLoop] addTimer:timer forMode:NSRunLoopCommonModes];
#endif
}

NSPoint TamsineLocationInView(NSView *view, NSPoint locationInWindow) {
  NSPoint point = [view convertPoint:locationInWindow fromView:nil];
#ifdef GNUSTEP
  point.y -= 1;
#endif
  return point;
}

#ifdef GNUSTEP

@implementation NSMenu (TamsineCompat)
- (BOOL)popUpMenuPositioningItem:(NSMenuItem *)item atLocation:(NSPoint)location inView:(NSView *)view {
  [self popUpMenuPositionItem:item atLocation:location inView:view];
  // GNUstep shows the menu and returns; AppKit returns once the menu has closed, as the callers
  // expect. A press outside the menu's panels, or Escape, dismisses it.
  NSWindow *window = [[self menuRepresentation] window];
  while ([window isVisible]) {
    NSEvent *event = [NSApp nextEventMatchingMask:NSAnyEventMask
                                        untilDate:[NSDate dateWithTimeIntervalSinceNow:0.1]
                                           inMode:NSEventTrackingRunLoopMode
                                          dequeue:YES];
    if (!event) continue;
    NSEventType type = [event type];
    bool press = type == NSLeftMouseDown || type == NSRightMouseDown || type == NSOtherMouseDown;
    bool escape = type == NSKeyDown && [[event charactersIgnoringModifiers] isEqualToString:@"\e"];
    if ((press && ![[event window] isKindOfClass:[NSPanel class]]) || escape) {
      [self close];
      break;
    }
    [NSApp sendEvent:event];
  }
  return YES;
}
@end

@implementation NSView (TamsineCompat)
- (void)addTrackingArea:(NSTrackingArea *)area {
  [self addTrackingRect:[area rect] owner:[area owner] userData:nullptr assumeInside:NO];
}
@end

void TamsineAlertSetAccessoryView(NSAlert *alert, NSView *view) {
  NSView *content = [[alert window] contentView];
  [view setFrameOrigin:NSMakePoint(20, 48)];
  [content addSubview:view];
}

#else

void TamsineAlertSetAccessoryView(NSAlert *alert, NSView *view) { [alert setAccessoryView:view]; }

#endif

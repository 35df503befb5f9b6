#include "platform/macos/cocoa/gnustep_compat.h"

#include <cstdlib>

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

NSPoint TamsineEventDelta(NSEvent *event) {
#ifdef GNUSTEP
  NSWindow *window = [event window];
  CGFloat scale = window ? [window userSpaceScaleFactor] : 1;
  if (!(scale > 0)) scale = 1;
  return NSMakePoint([event deltaX] / scale, -[event deltaY] / scale);
#else
  return NSMakePoint([event deltaX], [event deltaY]);
#endif
}

#ifdef GNUSTEP

CGFloat TamsineBackingScaleFactor(NSScreen *screen) { return [screen userSpaceScaleFactor]; }

const unsigned char *TamsineCanvasBytes(const uint32_t *pixels, size_t count) {
  static uint32_t *swapped;
  static size_t capacity;
  if (count > capacity) {
    uint32_t *grown = static_cast<uint32_t *>(realloc(swapped, count * sizeof(uint32_t)));
    if (!grown) return reinterpret_cast<const unsigned char *>(pixels);
    swapped = grown;
    capacity = count;
  }
  for (size_t i = 0; i < count; i++) {
    uint32_t p = pixels[i];
    swapped[i] = (p & 0xFF00FF00) | (p & 0xFF) << 16 | (p >> 16 & 0xFF);
  }
  return reinterpret_cast<const unsigned char *>(swapped);
}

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

// GNUstep lays an alert's panel out afresh each time it is shown (its private _setupPanel); the
// accessory view is added to the panel after that, in room made above the buttons.
@interface NSAlert (GNUstepPrivate)
- (void)_setupPanel;
@end

@interface TamsineAccessoryAlert : NSAlert {
  NSView *accessory;
}
- (void)setAccessory:(NSView *)view;
@end

@implementation TamsineAccessoryAlert

- (void)setAccessory:(NSView *)view {
  [view retain];
  [accessory release];
  accessory = view;
}

- (void)_setupPanel {
  [super _setupPanel];
  if (!accessory) return;
  NSWindow *panel = [self window];
  NSView *content = [panel contentView];
  CGFloat room = [accessory frame].size.height + 12;
  NSArray *views = [content subviews];
  for (NSUInteger i = 0; i < [views count]; i++) {
    NSView *view = [views objectAtIndex:i];
    if (view == accessory || [view frame].origin.y < 40) continue;
    [view setFrameOrigin:NSMakePoint([view frame].origin.x, [view frame].origin.y + room)];
  }
  NSSize size = [content frame].size;
  [panel setContentSize:NSMakeSize(size.width, size.height + room)];
  [accessory setFrameOrigin:NSMakePoint((size.width - [accessory frame].size.width) / 2, 44)];
  if ([accessory superview] != content) [content addSubview:accessory];
}

- (void)dealloc {
  [accessory release];
  [super dealloc];
}

@end

NSAlert *TamsineNewAlert() { return [[TamsineAccessoryAlert alloc] init]; }

void TamsineAlertSetAccessoryView(NSAlert *alert, NSView *view) {
  if ([alert isKindOfClass:[TamsineAccessoryAlert class]]) [(TamsineAccessoryAlert *)alert setAccessory:view];
}

#else

CGFloat TamsineBackingScaleFactor(NSScreen *screen) { return [screen backingScaleFactor]; }

const unsigned char *TamsineCanvasBytes(const uint32_t *pixels, size_t) {
  return reinterpret_cast<const unsigned char *>(pixels);
}

NSAlert *TamsineNewAlert() { return [[NSAlert alloc] init]; }

void TamsineAlertSetAccessoryView(NSAlert *alert, NSView *view) { [alert setAccessoryView:view]; }

#endif

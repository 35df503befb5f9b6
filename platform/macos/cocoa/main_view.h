// The editor's view: shows the canvas and turns AppKit's pointer, wheel, timer and file-drag events
// into the editor's entries through the decisions of cocoa_window.h.
#pragma once

#import <AppKit/AppKit.h>

#include "host/platform.h"
#include "platform/macos/cocoa_window.h"

@interface tamsine_MainView : NSView {
  MyPlugin *plugin;
}
- (id)initWithFrame:(NSRect)frame;
- (void)removeFromSuperview;
- (void)setPlugin:(MyPlugin *)plugin;
- (void)onMenuItemSelected:(id)sender;
- (void)drawRect:(NSRect)rect;
- (BOOL)acceptsFirstMouse:(NSEvent *)event;
- (void)updateScaleFactor;
- (void)button:(NSEvent *)event pressed:(bool)pressed;
- (void)timerFire:(NSTimer *)timer;
- (void)dialogShowQuestion:(NSValue *)question;  // a CocoaWorkerQuestion handed over by a worker
- (MyPlugin *)plugin;
- (double)cocoaScaleFactor;
@end

// Wide text and system strings (byte for cell, read as UTF-8).
char *UTF8StringFromNSString(NSString *string);
NSString *NSStringFromWCharString(const WideChar *text);  // nil when not valid UTF-8; the caller releases it
WideChar *WCharStringFromNSString(NSString *string);

tamsine_MainView *CocoaViewOf(MyPlugin *ui);

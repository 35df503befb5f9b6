// The window side of the platform functions on macOS (and GNUstep): the view in its window, the refresh
// timer, the cursor, addresses, the string bridges, the resource pack file and the application.
#include <cstdlib>
#include <cstring>

#include "platform/macos/cocoa/gnustep_compat.h"
#include "platform/macos/cocoa/main_view.h"
#include "platform/macos/cocoa_question.h"
#include "platform/macos/pack_file.h"

char *UTF8StringFromNSString(NSString *string) {
  const char *bytes = [string UTF8String];
  return strdup(bytes ? bytes : "");
}

NSString *NSStringFromWCharString(const WideChar *text) {
  char *bytes = WideStringToNarrow(text, -1);
  NSString *string = bytes && CocoaIsValidUTF8(bytes) ? [[NSString alloc] initWithUTF8String:bytes] : nil;
  free(bytes);
  return string;
}

WideChar *WCharStringFromNSString(NSString *string) {
  const char *bytes = [string UTF8String];
  return WideStringFromBytes(bytes ? bytes : "", -1);
}

namespace {

void StartTimer(MyPlugin *ui, PlatformWindow *window) {
  double interval = cocoaEditor.refreshInterval ? cocoaEditor.refreshInterval(ui) : 1.0 / 30;
  NSTimer *timer = [NSTimer timerWithTimeInterval:interval
                                           target:static_cast<tamsine_MainView *>(window->view)
                                         selector:@selector(timerFire:)
                                         userInfo:nil
                                          repeats:YES];
  // The timer also fires while a sheet, alert or menu runs its own loop.
  TamsineScheduleTimer(timer);
  window->timer = [timer retain];
}

void StopTimer(PlatformWindow *window) {
  NSTimer *timer = static_cast<NSTimer *>(window->timer);
  [timer invalidate];
  [timer release];
  window->timer = nullptr;
}

}  // namespace

void PlatformGraphicsInitialiseInstance(MyPlugin *ui) {
  [NSApplication sharedApplication];
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  WideChar *home = WCharStringFromNSString(NSHomeDirectory());
  PlatformWindow *window = CocoaWindowCreate(ui, home);
  free(home);
  if (!window) {
    [pool release];
    return;
  }
  NSRect frame = NSMakeRect(0, 0, window->width, window->height);
  tamsine_MainView *view = [[tamsine_MainView alloc] initWithFrame:frame];
  [view setPlugin:ui];
  [view registerForDraggedTypes:[NSArray arrayWithObject:NSFilenamesPboardType]];
  NSTrackingArea *area = [[NSTrackingArea alloc]
      initWithRect:frame
           options:NSTrackingMouseMoved | NSTrackingActiveInKeyWindow | NSTrackingInVisibleRect
             owner:view
          userInfo:nil];
  [view addTrackingArea:area];
  [area release];
  window->view = view;
  [pool release];
}

void PlatformGraphicsDestroyInstance(MyPlugin *ui) {
  PlatformWindow *window = CocoaWindowOf(ui);
  if (!window) return;
  StopTimer(window);
  tamsine_MainView *view = static_cast<tamsine_MainView *>(window->view);
  [view removeFromSuperview];
  [view release];
  CocoaWindowDestroy(ui);
}

void PlatformGraphicsSetInstanceVisible(MyPlugin *ui, bool visible) {
  PlatformWindow *window = CocoaWindowOf(ui);
  if (!window) return;
  [static_cast<tamsine_MainView *>(window->view) setHidden:!visible];
  if (visible && !window->timer) StartTimer(ui, window);
  if (!visible) StopTimer(window);
}

void ScaleAndSkinChanged(MyPlugin *ui) {
  PlatformWindow *window = CocoaWindowOf(ui);
  if (!window) return;
  CocoaWindowResize(ui, window);
  [static_cast<tamsine_MainView *>(window->view) setNeedsDisplay:YES];
}

void RefreshChanged(MyPlugin *ui) {
  PlatformWindow *window = CocoaWindowOf(ui);
  if (!window || !window->timer) return;
  StopTimer(window);
  StartTimer(ui, window);
}

bool PlatformIsFocusRingVisible(MyPlugin *) { return true; }

void PlatformCursorSet(MyPlugin *, int kind) {
  switch (CocoaCursorFor(kind)) {
    case kCocoaCursorArrow:
      [[NSCursor arrowCursor] set];
      break;
    case kCocoaCursorCrosshair:
      [[NSCursor crosshairCursor] set];
      break;
    case kCocoaCursorPointingHand:
      [[NSCursor pointingHandCursor] set];
      break;
    case kCocoaCursorUnchanged:
      break;
  }
}

void PlatformMoveMouseRelative(MyPlugin *, int, int) {}

void WarpCursor(MyPlugin *, int, int) {}

int PlatformCalculateMaximumScale(MyPlugin *) { return 201; }
// The scale is fixed at 100 % here: no items of its own.
void PlatformSettingsMenuItems(MenuContext *) {}

void PlatformOpenURL(const WideChar *address) {
  char *text = nullptr;
  CocoaAddressKind kind = CocoaClassifyAddress(address, &text);
  if (kind == kCocoaAddressNone) return;
  NSString *string = [[NSString alloc] initWithUTF8String:text];
  free(text);
  NSURL *url = kind == kCocoaAddressFolder ? [[NSURL alloc] initFileURLWithPath:string isDirectory:YES]
                                           : [[NSURL alloc] initWithString:string];
  if (url) [[NSWorkspace sharedWorkspace] openURL:url];
  [url release];
  [string release];
}

void SetPluginWindowParent(MyPlugin *ui, void *parentView) {
  PlatformWindow *window = CocoaWindowOf(ui);
  if (!window) return;
  tamsine_MainView *view = static_cast<tamsine_MainView *>(window->view);
  if (window->attached) [view removeFromSuperview];
  if (parentView) [static_cast<NSView *>(parentView) addSubview:view];
  window->attached = parentView != nullptr;
}

void ClosePluginWindow(MyPlugin *ui) { [[CocoaViewOf(ui) window] close]; }

void *PlatformGetEditorHandle(MyPlugin *ui) { return CocoaViewOf(ui); }

// The resource pack file of the application bundle.

namespace {
PackFile pack;
}

void ResPackLoad() {
  if (pack.base) return;
  // The first instance loads the pack before the application runs its loop and its pools.
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  NSString *path = [[NSBundle bundleForClass:[tamsine_MainView class]] pathForResource:@"respack" ofType:@"dat"];
  char error[1024];
  if (!PackFileMap(path ? [path fileSystemRepresentation] : nullptr, &packFileLayout, &pack, error, sizeof error)) {
    // Nothing of the program works without its pack: say why and stop rather than read past it. The
    // pack is loaded before anything else, so the application that shows the alert is made here.
    [NSApplication sharedApplication];
    DialogShowError(nullptr, error);
    exit(1);
  }
  [pool release];
}

void ResPackUnload() { PackFileUnmap(&pack); }

const uint8_t *ResPack(uint64_t offset) { return pack.base + offset; }

// The application.

@interface AppDelegate : NSObject {
  NSWindow *window;
}
- (void)setWindow:(NSWindow *)window;
- (NSWindow *)window;
@end

namespace {
MyPlugin *standaloneInstance;
}

@implementation AppDelegate

- (void)setWindow:(NSWindow *)newWindow {
  [newWindow retain];
  [window release];
  window = newWindow;
}

- (NSWindow *)window {
  return window;
}

- (void)applicationWillFinishLaunching:(NSNotification *)notification {
  (void)notification;
  uint32_t width = 0, height = 0;
  if (cocoaEditor.windowSize) cocoaEditor.windowSize(standaloneInstance, &width, &height);
  [window setContentSize:NSMakeSize(width, height)];
  SetPluginWindowParent(standaloneInstance, [window contentView]);
  [window center];
  // Shown only once it has its size and place.
  [window makeKeyAndOrderFront:nil];
  PlatformGraphicsSetInstanceVisible(standaloneInstance, true);
}

- (void)applicationDidFinishLaunching:(NSNotification *)notification {
  (void)notification;
}

- (void)applicationWillTerminate:(NSNotification *)notification {
  (void)notification;
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication *)application {
  (void)application;
  return YES;
}

@end

void StandaloneHostInitialise(MyPlugin *ui) { standaloneInstance = ui; }

void StandaloneHostMessageLoop(MyPlugin *) {
  // The main window, which a bundle's interface file makes on a Mac, is made here.
  [NSApplication sharedApplication];
  [[NSAutoreleasePool alloc] init];  // lasts as long as the program
  NSWindow *window = [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, 100, 100)
                                                 styleMask:NSTitledWindowMask | NSClosableWindowMask |
                                                           NSMiniaturizableWindowMask
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
  [window setTitle:@"Tamsine"];
  [window setAcceptsMouseMovedEvents:YES];
  AppDelegate *delegate = [[AppDelegate alloc] init];
  [delegate setWindow:window];
  [window release];
  [NSApp setDelegate:delegate];
  [NSApp run];
  exit(0);
}

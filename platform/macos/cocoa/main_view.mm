#include "platform/macos/cocoa/main_view.h"

#include <cstdlib>

#include "platform/macos/cocoa/gnustep_compat.h"
#include "platform/macos/cocoa/menus.h"
#include "platform/macos/cocoa_question.h"

namespace {

CocoaPixel PixelOf(tamsine_MainView *view, NSEvent *event) {
  NSPoint point = TamsineLocationInView(view, [event locationInWindow]);
  return CocoaEventPixel({point.x, point.y}, [view frame].size.height, [view cocoaScaleFactor]);
}

// AppKit's button number: 0 left, 1 right, 2 and up the others (GNUstep counts as X does, so the
// event's kind decides for the left and right buttons).
int64_t ButtonNumber(NSEvent *event) {
  switch ([event type]) {
    case NSLeftMouseDown:
    case NSLeftMouseUp:
      return 0;
    case NSRightMouseDown:
    case NSRightMouseUp:
      return 1;
    default:
      return [event buttonNumber] < 2 ? 2 : [event buttonNumber];
  }
}

void FollowLock(CocoaPointerAction action) {
  if (action == kCocoaPointerLock) {
    CGAssociateMouseAndMouseCursorPosition(false);
    [NSCursor hide];
  } else if (action == kCocoaPointerUnlock) {
    CGAssociateMouseAndMouseCursorPosition(true);
    [NSCursor unhide];
  }
}

bool AskOnMainThread(void *context, const WideChar *text) {
  return DialogShowQuestion(static_cast<MyPlugin *>(context), text);
}

}  // namespace

tamsine_MainView *CocoaViewOf(MyPlugin *ui) {
  PlatformWindow *window = CocoaWindowOf(ui);
  return window ? static_cast<tamsine_MainView *>(window->view) : nil;
}

@implementation tamsine_MainView

- (id)initWithFrame:(NSRect)frame {
  return [super initWithFrame:frame];
}

- (void)removeFromSuperview {
  [super removeFromSuperview];
}

- (void)setPlugin:(MyPlugin *)instance {
  plugin = instance;
}

- (MyPlugin *)plugin {
  return plugin;
}

- (double)cocoaScaleFactor {
  PlatformWindow *window = CocoaWindowOf(plugin);
  return window ? window->scaleFactor : 1.0;
}

- (void)onMenuItemSelected:(id)sender {
  PlatformWindow *window = CocoaWindowOf(plugin);
  if (!window || [sender hasSubmenu]) return;
  const CocoaMenuRow *row = static_cast<const CocoaMenuRow *>([[sender representedObject] pointerValue]);
  id delegate = [[sender menu] delegate];
  void *data = [delegate isKindOfClass:[tamsine_PatchMenuSubMenuDelegate class]] ? [delegate data] : nullptr;
  if (row) CocoaMenuRecord(&window->chosen, row, data);
}

- (void)drawRect:(NSRect)rect {
  (void)rect;
  PlatformWindow *window = CocoaWindowOf(plugin);
  if (!window) return;
  if (cocoaEditor.paintIfDirty) cocoaEditor.paintIfDirty(plugin);
  // The canvas holds R, G, B, A bytes in memory, so it is drawn as it is.
  size_t count = static_cast<size_t>(window->width) * static_cast<size_t>(window->height);
  unsigned char *planes[1] = {const_cast<unsigned char *>(TamsineCanvasBytes(window->pixels, count))};
  NSBitmapImageRep *bitmap = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:planes
                                                                     pixelsWide:window->width
                                                                     pixelsHigh:window->height
                                                                  bitsPerSample:8
                                                                samplesPerPixel:4
                                                                       hasAlpha:YES
                                                                       isPlanar:NO
                                                                 colorSpaceName:NSDeviceRGBColorSpace
                                                                   bitmapFormat:NSAlphaNonpremultipliedBitmapFormat
                                                                    bytesPerRow:window->width * 4
                                                                   bitsPerPixel:32];
  [bitmap drawInRect:[self bounds]];
  [bitmap release];
}

// The canvas covers the view, and a press in it is the editor's, never a move of the window.
- (BOOL)isOpaque {
  return YES;
}

- (BOOL)mouseDownCanMoveWindow {
  return NO;
}

- (BOOL)acceptsFirstMouse:(NSEvent *)event {
  (void)event;
  return YES;
}

- (void)updateScaleFactor {
  PlatformWindow *window = CocoaWindowOf(plugin);
  NSScreen *screen = [[self window] screen];
  if (window && screen && CocoaWindowFollowScale(plugin, window, TamsineBackingScaleFactor(screen))) {
    [self setNeedsDisplay:YES];
  }
}

// A press or release of any button: the editor is told, and a press it claims locks the pointer
// until the next release.
- (void)button:(NSEvent *)event pressed:(bool)pressed {
  [self updateScaleFactor];
  PlatformWindow *window = CocoaWindowOf(plugin);
  if (!window) return;
  CocoaPointerAction action = CocoaWindowMouseButton(plugin, window, PixelOf(self, event), ButtonNumber(event),
                                                     [event clickCount], pressed, [event modifierFlags]);
  [self setNeedsDisplay:YES];
  FollowLock(action);
}

- (void)mouseDown:(NSEvent *)event {
  [self button:event pressed:true];
}

- (void)mouseUp:(NSEvent *)event {
  [self button:event pressed:false];
}

- (void)rightMouseDown:(NSEvent *)event {
  [self mouseDown:event];
}

- (void)otherMouseDown:(NSEvent *)event {
  [self mouseDown:event];
}

- (void)rightMouseUp:(NSEvent *)event {
  [self mouseUp:event];
}

- (void)otherMouseUp:(NSEvent *)event {
  [self mouseUp:event];
}

- (void)mouseMoved:(NSEvent *)event {
  [self updateScaleFactor];
  NSPoint delta = TamsineEventDelta(event);
  CocoaWindowMouseMoved(plugin, PixelOf(self, event), delta.x, delta.y, [event modifierFlags]);
  [self setNeedsDisplay:YES];
}

- (void)mouseDragged:(NSEvent *)event {
  [self mouseMoved:event];
}

- (void)rightMouseDragged:(NSEvent *)event {
  [self mouseMoved:event];
}

- (void)otherMouseDragged:(NSEvent *)event {
  [self mouseMoved:event];
}

- (void)scrollWheel:(NSEvent *)event {
  CocoaWindowWheel(plugin, [event deltaY]);
  [self setNeedsDisplay:YES];
}

- (void)timerFire:(NSTimer *)timer {
  (void)timer;
  [self updateScaleFactor];
  if (cocoaEditor.timerTick && cocoaEditor.timerTick(plugin)) [self setNeedsDisplay:YES];
}

- (void)dialogShowQuestion:(NSValue *)question {
  CocoaWorkerQuestionRun(static_cast<CocoaWorkerQuestion *>([question pointerValue]), AskOnMainThread, plugin);
}

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender {
  if (cocoaEditor.dragOver) cocoaEditor.dragOver(plugin, -1, -1);
  return [self draggingUpdated:sender];
}

- (CocoaPixel)dragPixel:(id<NSDraggingInfo>)sender {
  NSPoint point = TamsineLocationInView(self, [sender draggingLocation]);
  return CocoaEventPixel({point.x, point.y}, [self frame].size.height, [self cocoaScaleFactor]);
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender {
  [self setNeedsDisplay:YES];
  CocoaPixel at = [self dragPixel:sender];
  bool takes = cocoaEditor.dragOver && cocoaEditor.dragOver(plugin, at.x, at.y);
  return takes ? NSDragOperationCopy : NSDragOperationNone;
}

- (void)draggingExited:(id<NSDraggingInfo>)sender {
  (void)sender;
  if (cocoaEditor.dragOver) cocoaEditor.dragOver(plugin, -1, -2);
  [self setNeedsDisplay:YES];
}

- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender {
  CocoaPixel at = [self dragPixel:sender];
  return cocoaEditor.dragOver && cocoaEditor.dragOver(plugin, at.x, at.y);
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender {
  NSArray *names = [[sender draggingPasteboard] propertyListForType:NSFilenamesPboardType];
  if (![names isKindOfClass:[NSArray class]] || [names count] == 0) return NO;
  const char *first = [[names objectAtIndex:0] fileSystemRepresentation];
  WideChar *list = CocoaDropList(&first, 1);
  if (!list) return NO;
  CocoaPixel at = [self dragPixel:sender];
  if (cocoaEditor.fileDrop) cocoaEditor.fileDrop(plugin, at.x, at.y, list);
  free(list);
  [self draggingExited:sender];
  return YES;
}

@end

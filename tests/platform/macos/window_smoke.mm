// The Cocoa layer running for real on an X server (GNUstep under Xvfb): the window shows the editor's
// canvas in the right channel order, a click on the screen reaches the element under it, and a
// question and a menu are answered by a timer as a user would answer them. The editor is a fake that
// paints a known picture. Exits 0 when every check passed and closing the window ended the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/macos/cocoa/gnustep_compat.h"
#include "platform/macos/cocoa/main_view.h"
#include "instance/plugin.h"
#include "runtime/file.h"
#include "runtime/settings.h"
#include "ui/palette.h"

namespace {

constexpr uint32_t kWidth = 320, kHeight = 200;
// Canvas colours, written 0xAABBGGRR and painted in the canvas order of the core built here.
const uint32_t kRed = UIColourFromABGR(0xff0000ff), kBlue = UIColourFromABGR(0xffff0000),
               kGreen = UIColourFromABGR(0xff00ff00);
constexpr int kParameter[4] = {40, 40, 40, 40};  // the element a click should reach: x, y, width, height

// A zeroed instance record: the editor is a fake, but the dialogs read the current patch's name.
MyPlugin *ui;
PlatformWindow *slot;
uint32_t *canvas;
uint32_t canvasWidth, canvasHeight;
int ticks, tickAtLook, failures;
std::vector<std::string> presses, pressedAt;
int folderFills;
std::vector<bool> lockedAtRelease;
std::vector<std::string> drags;
MenuItem folderItems[2];

void Check(bool ok, const std::string &what) {
  printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) failures++;
}

void Paint(MyPlugin *) {
  for (uint32_t y = 0; y < canvasHeight; y++) {
    for (uint32_t x = 0; x < canvasWidth; x++) {
      bool inside = int(x) >= kParameter[0] && int(x) < kParameter[0] + kParameter[2] && int(y) >= kParameter[1] &&
                    int(y) < kParameter[1] + kParameter[3];
      canvas[y * canvasWidth + x] = inside ? kGreen : x < canvasWidth / 2 ? kRed : kBlue;
    }
  }
}

void InstallEditor() {
  cocoaEditor.platformData = [](MyPlugin *) { return &slot; };
  cocoaEditor.setCanvas = [](MyPlugin *, uint32_t *pixels, uint32_t width, uint32_t height) {
    canvas = pixels;
    canvasWidth = width;
    canvasHeight = height;
  };
  cocoaEditor.paintIfDirty = Paint;
  cocoaEditor.windowSize = [](MyPlugin *, uint32_t *width, uint32_t *height) {
    *width = kWidth;
    *height = kHeight;
  };
  cocoaEditor.refreshInterval = [](MyPlugin *) { return 0.02; };
  cocoaEditor.timerTick = [](MyPlugin *) {
    ticks++;
    return false;
  };
  cocoaEditor.mouseButton = [](MyPlugin *, int x, int y, int button, bool pressed, bool, bool) {
    bool inside = x >= kParameter[0] && x < kParameter[0] + kParameter[2] && y >= kParameter[1] &&
                  y < kParameter[1] + kParameter[3];
    presses.push_back(std::string(inside ? "parameter" : "background") + (pressed ? " pressed" : " released") +
                      " by " + std::to_string(button));
    if (pressed) pressedAt.push_back(std::to_string(x) + "," + std::to_string(y));
    if (!pressed) lockedAtRelease.push_back(!StandinCGMouseAssociated());
    // A press on the parameter starts a pointer-locked drag, as a dial's does.
    return pressed && inside;
  };
  cocoaEditor.patchMenuUpdate = [](MenuContext *, bool, void *data, bool, size_t *count) {
    folderFills++;
    folderItems[0].label = U"Recent One";
    folderItems[0].tag = 4;
    folderItems[1].label = U"Recent Two";
    folderItems[1].tag = 5;
    *count = data == reinterpret_cast<void *>(16) ? 2 : 0;
    MenuItem *items = static_cast<MenuItem *>(malloc(sizeof folderItems));
    memcpy(items, folderItems, sizeof folderItems);
    return items;
  };
  cocoaEditor.dragOver = [](MyPlugin *, int x, int y) {
    bool inside = x >= kParameter[0] && x < kParameter[0] + kParameter[2] && y >= kParameter[1] &&
                  y < kParameter[1] + kParameter[3];
    drags.push_back(x == -1 && y == -1 ? "entered" : x == -1 && y == -2 ? "left"
                                                    : "over " + std::to_string(x) + "," + std::to_string(y));
    return inside;
  };
  cocoaEditor.fileDrop = [](MyPlugin *, int x, int y, const WideChar *paths) {
    std::string drop = "drop " + std::to_string(x) + "," + std::to_string(y);
    for (const WideChar *path = paths; *path; path += WideStringLength(path) + 1) {
      char *name = WideStringToNarrow(path, -1);
      drop += std::string(" ") + name;
      free(name);
    }
    drags.push_back(drop);
  };
  cocoaEditor.elementRect = [](MyPlugin *, UIElement *, int *x, int *y, int *width, int *height) {
    *x = kParameter[0];
    *y = kParameter[1];
    *width = kParameter[2];
    *height = kParameter[3];
  };
}

// The view's content rectangle in X screen coordinates (origin top left).
NSRect ScreenRect() {
  NSView *view = static_cast<NSView *>(PlatformGetEditorHandle(ui));
  NSRect inWindow = [view convertRect:[view bounds] toView:nil];
  NSRect onScreen = [[view window] convertRectToScreen:inWindow];
  CGFloat screenHeight = [[NSScreen mainScreen] frame].size.height;
  onScreen.origin.y = screenHeight - onScreen.origin.y - onScreen.size.height;
  return onScreen;
}

// The screen's colour at view pixel (x, y) as 0xRRGGBB.
uint32_t ScreenPixel(Display *display, int x, int y) {
  NSRect rect = ScreenRect();
  XImage *image = XGetImage(display, DefaultRootWindow(display), int(rect.origin.x) + x, int(rect.origin.y) + y, 1,
                            1, AllPlanes, ZPixmap);
  if (!image) return 0xdeadbeef;
  unsigned long pixel = XGetPixel(image, 0, 0);
  auto channel = [pixel](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, shift++;
    return uint32_t((pixel >> shift) & mask);
  };
  uint32_t rgb = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
  XDestroyImage(image);
  return rgb;
}

// As a hand would: move there, press, and release a moment later.
// Writes the screen's rectangle as a PPM picture, to look at.
void SaveScreen(Display *display, const char *path, int left, int top, int width, int height) {
  XImage *image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  FILE *file = image ? fopen(path, "wb") : nullptr;
  if (file) {
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        unsigned long p = XGetPixel(image, x, y);
        unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        fwrite(rgb, 1, 3, file);
      }
    }
    fclose(file);
  }
  if (image) XDestroyImage(image);
}

void ClickOnScreen(Display *display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 80);
  XSync(display, False);
}

std::string Hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%06x", value);
  return text;
}

std::vector<std::string> chosen;
std::thread *worker;
std::atomic<int> workerAnswer{-1};

void MenuChosen(MenuContext context) { chosen.push_back("menu " + std::to_string(context.chosen)); }

std::vector<std::string> prompted, saved;
std::string savePath;

void Saved(MyPlugin *, void *user, int file, const WideChar *path) {
  char *name = WideStringToNarrow(path, -1);
  saved.push_back(std::string(name) + " " + std::to_string(reinterpret_cast<uintptr_t>(user)) +
                  (file >= 0 ? " open" : " refused"));
  free(name);
  if (file >= 0) FileClose(file);
}

std::vector<std::string> opened, folders;
std::string userFolder;

// What the open panel's callback gets: the path, the user value and what the handle reads and writes.
void Opened(MyPlugin *, void *user, int file, const WideChar *path) {
  char *name = WideStringToNarrow(path, -1);
  char bytes[16] = {};
  ssize_t got = file >= 0 ? read(file, bytes, sizeof bytes - 1) : -1;
  bool writes = file >= 0 && write(file, "x", 1) == 1;
  opened.push_back(std::string(name) + " " + std::to_string(reinterpret_cast<uintptr_t>(user)) + " read \"" +
                   std::string(bytes, got > 0 ? size_t(got) : 0) + "\"" + (writes ? " and wrote" : ""));
  free(name);
  if (file >= 0) FileClose(file);
}

void FolderChosen(const WideChar *path, MenuContext context) {
  char *name = WideStringToNarrow(path, -1);
  folders.push_back(std::string(name) + " " + std::to_string(reinterpret_cast<uintptr_t>(context.user)));
  free(name);
}

void Prompted(const char *text, MenuContext context) {
  prompted.push_back(std::string(text) + " " + std::to_string(reinterpret_cast<uintptr_t>(context.user)));
}

// The first view under `view` (itself included) that `match` accepts.
template <typename Match>
NSView *FindView(NSView *view, Match match) {
  if (match(view)) return view;
  NSArray *children = [view subviews];
  for (NSUInteger i = 0; i < [children count]; i++) {
    if (NSView *found = FindView([children objectAtIndex:i], match)) return found;
  }
  return nil;
}

template <typename T>
T *FindOfClass(NSView *view, bool (*also)(T *, NSString *), NSString *text) {
  return (T *)FindView(view, [&](NSView *v) { return [v isKindOfClass:[T class]] && (!also || also((T *)v, text)); });
}

bool Shows(NSTextField *field, NSString *text) { return [[field stringValue] isEqualToString:text]; }
bool Editable(NSTextField *field, NSString *) { return [field isEditable]; }
bool Titled(NSButton *button, NSString *title) { return [[button title] isEqualToString:title]; }

void PatchChosen(const WideChar *title, MenuContext context) {
  char *name = WideStringToNarrow(title, -1);
  chosen.push_back(std::string("patch ") + name + " " + std::to_string(context.chosen) + " " +
                   std::to_string(reinterpret_cast<uintptr_t>(context.user)));
  free(name);
}


}  // namespace

// What AppKit hands a view's drop methods: where the drag is (window coordinates) and its pasteboard
// with the dragged files' names. (A drag from another program through the X server is not made here.)
@interface FakeDrag : NSObject {
 @public
  NSPoint location;
  NSArray *names;
}
@end

@implementation FakeDrag
- (NSPoint)draggingLocation {
  return location;
}
- (id)draggingPasteboard {
  return self;
}
- (id)propertyListForType:(NSString *)type {
  return [type isEqualToString:NSFilenamesPboardType] ? names : nil;
}
- (NSDragOperation)draggingSourceOperationMask {
  return NSDragOperationCopy;
}
@end

// Answers what is open now: the modal alert's button of that title by a click on the screen where it
// is shown, or the open menu's item of that index.
@interface Smoke : NSObject {
 @public
  Display *display;
}
- (void)start;
- (void)clickAt:(id)point;
- (void)clickRect:(NSRect)rect of:(NSView *)view;
- (void)clickView:(NSView *)view;
- (void)later:(SEL)action with:(id)argument after:(double)seconds;
@end

@implementation Smoke

// True when `action` must wait because what it answers is not open yet (a loaded machine may bring
// a panel or menu up late): it runs again a moment later; after 10 s of waiting it is a failure.
- (BOOL)retry:(SEL)action with:(id)argument unless:(bool)ready {
  static int retries;
  if (ready) {
    retries = 0;
    return NO;
  }
  if (++retries > 100) {
    printf("FAILED: nothing open to answer for %s\n", sel_getName(action));
    exit(1);
  }
  [self later:action with:argument after:0.1];
  return YES;
}

- (void)pressButton:(NSString *)title {
  if ([self retry:_cmd with:title unless:[NSApp modalWindow] != nil]) return;
  NSButton *button = FindOfClass<NSButton>([[NSApp modalWindow] contentView], Titled, title);
  if (button) {
    [self clickView:button];
    return;
  }
  printf("FAILED: no modal button \"%s\"\n", [title UTF8String]);
  failures++;
  [NSApp stopModal];
}

// A click on the screen in the middle of `rect` of `view`.
- (void)clickRect:(NSRect)rect of:(NSView *)view {
  NSRect onScreen = [[view window] convertRectToScreen:[view convertRect:rect toView:nil]];
  CGFloat screenHeight = [[NSScreen mainScreen] frame].size.height;
  ClickOnScreen(display, int(NSMidX(onScreen)), int(screenHeight - NSMidY(onScreen)));
}

- (void)clickView:(NSView *)view {
  [self clickRect:[view bounds] of:view];
}

// The pop-up menu being shown (GNUstep also shows the application's own menu, which has a title).
NSMenu *ShownMenu() {
  NSArray *windows = [NSApp windows];
  for (NSUInteger i = 0; i < [windows count]; i++) {
    NSWindow *window = [windows objectAtIndex:i];
    NSView *items = [window isVisible] ? FindView([window contentView], [](NSView *v) {
      return [v respondsToSelector:@selector(rectOfItemAtIndex:)];
    }) : nil;
    if (items && [[[(id)items menu] title] length] == 0) return [(id)items menu];
  }
  return nil;
}

// GNUstep places a pop-up partly off an X screen that has no window manager, so the item is chosen
// through the menu itself rather than by a click on the screen.
- (void)chooseMenuItem:(NSNumber *)index {
  NSMenu *menu = ShownMenu();
  if ([self retry:_cmd with:index unless:menu != nil]) return;
  [menu performActionForItemAtIndex:[index intValue]];
  [menu close];
}

- (void)later:(SEL)action with:(id)argument after:(double)seconds {
  NSTimer *timer = [NSTimer timerWithTimeInterval:seconds target:self selector:@selector(fire:)
                                         userInfo:[NSMutableArray arrayWithObjects:NSStringFromSelector(action), argument, nil]
                                          repeats:NO];
  TamsineScheduleTimer(timer);
}

// Scheduled in several modes, a one-shot timer may fire once in each: only the first counts.
- (void)fire:(NSTimer *)timer {
  NSMutableArray *info = [timer userInfo];
  if ([[info lastObject] isEqual:@"fired"]) return;
  [info addObject:@"fired"];
  [self performSelector:NSSelectorFromString([info objectAtIndex:0])
             withObject:[info count] > 2 ? [info objectAtIndex:1] : nil];
}

- (void)start {
  [self later:@selector(lookAtTheWindow) with:nil after:0.5];
}

- (void)lookAtTheWindow {
  NSWindow *window = [static_cast<NSView *>(PlatformGetEditorHandle(ui)) window];
  NSRect content = [window contentRectForFrameRect:[window frame]];
  NSRect screen = [[NSScreen mainScreen] frame];
  Check([window isVisible], "the window is shown");
  tickAtLook = ticks;
  Check(content.size.width == kWidth && content.size.height == kHeight,
        "its content is the window size (" + std::to_string(int(content.size.width)) + "x" +
            std::to_string(int(content.size.height)) + ")");
  double middle = NSMidX([window frame]) - NSMidX(screen);
  Check(middle > -2 && middle < 2, "it is centred across the screen");
  Check(ticks > 3, "the refresh timer runs (" + std::to_string(ticks) + " ticks)");
  uint32_t left = ScreenPixel(display, 10, 100), right = ScreenPixel(display, 300, 100);
  uint32_t parameter = ScreenPixel(display, 60, 60);
  Check(left == 0xff0000, "the canvas's red shows red (" + Hex(left) + ")");
  Check(right == 0x0000ff, "the canvas's blue shows blue (" + Hex(right) + ")");
  Check(parameter == 0x00ff00, "the parameter shows green (" + Hex(parameter) + ")");
  if (const char *shot = getenv("TAMSINE_SMOKE_SCREENSHOT")) {
    NSRect rect = ScreenRect();
    SaveScreen(display, shot, int(rect.origin.x), int(rect.origin.y), kWidth, kHeight);
  }
  // GNUstep on an X server without a window manager drops the release of a window's very first
  // click; a first click on the background takes that.
  [self clickAt:[NSValue valueWithPoint:NSMakePoint(300, 190)]];
  [self later:@selector(forgetPresses) with:nil after:0.25];
  [self later:@selector(clickAt:) with:nil after:0.3];
  [self later:@selector(clickAt:) with:[NSValue valueWithPoint:NSMakePoint(200, 150)] after:0.7];
  [self later:@selector(askQuestions) with:nil after:1.1];
}

- (void)forgetPresses {
  presses.clear();
  pressedAt.clear();
  lockedAtRelease.clear();
}

// A click at view pixel (x, y), pressed and released where it is.
- (void)clickAt:(id)point {
  NSPoint at = [point isKindOfClass:[NSValue class]] ? [point pointValue] : NSMakePoint(60, 60);
  NSRect rect = ScreenRect();
  ClickOnScreen(display, int(rect.origin.x + at.x), int(rect.origin.y + at.y));
}

- (void)askQuestions {
  std::vector<std::string> expected = {"parameter pressed by 1", "parameter released by 1",
                                       "background pressed by 1", "background released by 1"};
  std::string seen;
  for (const std::string &press : presses) seen += press + "; ";
  Check(presses == expected, "a click on the parameter reaches it, one beside it does not (" + seen + ")");
  Check(pressedAt == std::vector<std::string>{"60,60", "200,150"}, "clicks arrive at the pixels clicked");
  Check(lockedAtRelease == std::vector<bool>{true, false} && StandinCGMouseAssociated(),
        "a press the editor claims locks the pointer until its release");
  [self later:@selector(pressButton:) with:@"Yes" after:0.3];
  Check(DialogShowQuestion(ui, U"Replace the patch?"), "a question answered Yes gives true");
  [self later:@selector(pressButton:) with:@"No" after:0.3];
  Check(!DialogShowQuestion(ui, U"Replace the patch?"), "a question answered No gives false");
  Check(ticks > tickAtLook + 10, "the refresh timer runs while a question is open");
  [self later:@selector(showMenu) with:nil after:0.1];
}

- (void)showMenu {
  MenuItem items[3] = {};
  items[0].ownedLabel = WideStringFromBytes("First", -1);
  items[0].tag = 10;
  items[1].separator = 1;
  items[2].ownedLabel = WideStringFromBytes("Third", -1);
  items[2].tag = 30;
  [self later:@selector(chooseMenuItem:) with:[NSNumber numberWithInt:2] after:0.4];
  PlatformMenuShow2(ui, nullptr, items, 3, MenuChosen, nullptr, true, true);
  Check(chosen == std::vector<std::string>{"menu 30"}, "a menu item chosen reaches the callback with its tag");
  Check(items[0].ownedLabel == nullptr && items[2].ownedLabel == nullptr, "the menu's labels are freed");
  [self later:@selector(showPatchMenu) with:nil after:0.1];
}

// The patch menu: its folder is filled when it first opens, and a patch chosen in it names the folder.
- (void)showPatchMenu {
  MenuItem items[2] = {};
  items[0].label = U"Init";
  items[0].tag = 1;
  items[1].label = U"Recent";
  items[1].submenu = 1;
  items[1].submenuData = reinterpret_cast<void *>(16);
  [self later:@selector(chooseInFolder) with:nil after:0.4];
  ShowPatchMenuWithData(ui, nullptr, items, 2, PatchChosen, reinterpret_cast<void *>(99));
  Check(chosen == std::vector<std::string>{"menu 30", "patch Recent Two 5 16"},
        "a patch chosen in a folder reaches the callback with the folder's data");
  Check(folderFills == 1, "the folder was filled once (" + std::to_string(folderFills) + ")");
  [self later:@selector(askFromAWorker) with:nil after:0.1];
}

- (void)chooseInFolder {
  NSMenu *menu = ShownMenu();
  if ([self retry:_cmd with:nil unless:menu != nil]) return;
  NSMenu *folder = [[menu itemAtIndex:1] submenu];
  // Brought up to date twice by the toolkit, as a pointer moving in and out of it would.
  for (int i = 0; i < 2; i++) [folder update];
  Check([folder numberOfItems] == 2, "the folder shows its two patches");
  [folder performActionForItemAtIndex:1];
  [menu close];
}

// The bank worker's question: asked on the main thread while the worker waits for the answer.
- (void)askFromAWorker {
  worker = new std::thread([] { workerAnswer = DialogShowQuestionFromWorkerThread(ui, U"Overwrite the bank?"); });
  [self later:@selector(pressButton:) with:@"Yes" after:0.5];
  [self later:@selector(joinTheWorker) with:nil after:1.0];
}

- (void)joinTheWorker {
  worker->join();
  delete worker;
  Check(workerAnswer == 1, "a worker's question answered Yes gives the worker true");
  [self later:@selector(promptForAName) with:nil after:0.1];
}

// A text prompt: the field starts with the initial text; what is typed reaches the callback on OK.
- (void)promptForAName {
  [self later:@selector(typeAndConfirm) with:nil after:0.4];
  DialogShowTextPrompt(ui, "Name the bank:", "Bank 1", Prompted, reinterpret_cast<void *>(5), nullptr);
  [self later:@selector(checkThePrompt) with:nil after:0.6];
}

- (void)typeAndConfirm {
  if ([self retry:_cmd with:nil unless:[NSApp modalWindow] != nil]) return;
  NSTextField *field = FindOfClass<NSTextField>([[NSApp modalWindow] contentView], Shows, @"Bank 1");
  Check(field != nil, "the prompt shows its initial text");
  if (const char *shot = getenv("TAMSINE_SMOKE_PROMPT_SCREENSHOT")) {
    NSRect frame = [[NSApp modalWindow] frame];
    CGFloat screenHeight = [[NSScreen mainScreen] frame].size.height;
    SaveScreen(display, shot, int(frame.origin.x), int(screenHeight - frame.origin.y - frame.size.height),
               int(frame.size.width), int(frame.size.height));
  }
  [field setStringValue:@"Evening Pads"];
  [self pressButton:@"OK"];
}

- (void)checkThePrompt {
  Check(prompted == std::vector<std::string>{"Evening Pads 5"}, "the prompt's text reaches the callback");
  [self later:@selector(saveAFile) with:nil after:0.1];
}

// A save panel: the chosen file is created and reaches the callback open for writing.
- (void)saveAFile {
  char folder[] = "/tmp/tamsine-smoke.XXXXXX";
  savePath = std::string(mkdtemp(folder)) + "/Warm Pad.synthpatch";
  [self later:@selector(nameAndSave) with:nil after:0.5];
  DialogBrowseFile2(ui, ".synthpatch", nullptr, "Patch files", 0, Saved, reinterpret_cast<void *>(6));
  [self later:@selector(checkTheSave) with:nil after:0.8];
}

// The name typed into the panel's name field, then its OK action (the button only wakes up on typing).
- (void)nameAndSave {
  if ([self retry:_cmd with:nil unless:[NSApp modalWindow] != nil]) return;
  NSSavePanel *panel = (NSSavePanel *)[NSApp modalWindow];
  NSString *path = [NSString stringWithUTF8String:savePath.c_str()];
  NSForm *form = FindOfClass<NSForm>([panel contentView], nullptr, nil);
  NSTextField *field = FindOfClass<NSTextField>([panel contentView], Editable, nil);
  Check(form || field, "the save panel has a name field");
  if (form) [[form cellAtIndex:0] setStringValue:path];
  if (!form) [field setStringValue:path];
  [panel ok:nil];
}

- (void)checkTheSave {
  Check(saved == std::vector<std::string>{savePath + " 6 open"} && access(savePath.c_str(), F_OK) == 0,
        "a file chosen in the save panel is created for the callback");
  unlink(savePath.c_str());
  rmdir(savePath.substr(0, savePath.rfind('/')).c_str());
  [self later:@selector(saveInUserPatches) with:nil after:0.1];
}

// Panels for the user patches start in their folder; saving proposes the current patch's name.
- (void)saveInUserPatches {
  char folder[] = "/tmp/tamsine-smoke-patches.XXXXXX";
  userFolder = mkdtemp(folder);
  std::ofstream(userFolder + "/Bright.synthpatch") << "bright";
  mkdir((userFolder + "/Sub").c_str(), 0700);
  WideChar *wide = WideStringFromBytes(userFolder.c_str(), -1);
  SettingsSetString(U"UserPatches", wide);
  free(wide);
  [self later:@selector(cancelTheUserSave) with:nil after:0.5];
  DialogBrowseFile2(ui, ".synthpatch", nullptr, "Patch files", kDialogBrowseInUserPatches, Saved,
                    reinterpret_cast<void *>(7));
  [self later:@selector(openInUserPatches) with:nil after:0.8];
}

- (void)cancelTheUserSave {
  if ([self retry:_cmd with:nil unless:[NSApp modalWindow] != nil]) return;
  NSSavePanel *panel = (NSSavePanel *)[NSApp modalWindow];
  NSForm *form = FindOfClass<NSForm>([panel contentView], nullptr, nil);
  Check([[panel directory] isEqualToString:[NSString stringWithUTF8String:userFolder.c_str()]],
        "a save panel for the user patches starts in their folder");
  Check(form && [[[form cellAtIndex:0] stringValue] isEqualToString:@"Warm Pad"],
        "it proposes the current patch's name");
  [panel cancel:nil];
}

// The panel's browser set to `name` in the user patch folder, then its OK action.
- (void)chooseInPanel:(NSString *)name {
  if ([self retry:_cmd with:name unless:[NSApp modalWindow] != nil]) return;
  NSSavePanel *panel = (NSSavePanel *)[NSApp modalWindow];
  Check([[panel directory] isEqualToString:[NSString stringWithUTF8String:userFolder.c_str()]],
        "the open panel starts in the user patch folder");
  NSBrowser *browser = FindOfClass<NSBrowser>([panel contentView], nullptr, nil);
  NSString *path = [[NSString stringWithUTF8String:userFolder.c_str()] stringByAppendingPathComponent:name];
  Check(browser && [browser setPath:path], "the panel shows " + std::string([name UTF8String]));
  [panel ok:nil];
}

- (void)openInUserPatches {
  Check(saved.size() == 1, "a cancelled panel calls nothing");
  [self later:@selector(chooseInPanel:) with:@"Bright.synthpatch" after:0.5];
  DialogBrowseFile2(ui, ".synthpatch", ".sfz", "Patch files", kDialogBrowseOpen | kDialogBrowseInUserPatches, Opened,
                    reinterpret_cast<void *>(8));
  [self later:@selector(chooseAFolder) with:nil after:0.8];
}

- (void)chooseAFolder {
  Check(opened == std::vector<std::string>{userFolder + "/Bright.synthpatch 8 read \"bright\""},
        "a file chosen in the open panel reaches the callback open for reading only");
  [self later:@selector(chooseFolderInPanel) with:nil after:0.5];
  DialogBrowseFolder(ui, FolderChosen, reinterpret_cast<void *>(9));
  [self later:@selector(checkTheFolder) with:nil after:0.8];
}

- (void)chooseFolderInPanel {
  if ([self retry:_cmd with:nil unless:[NSApp modalWindow] != nil]) return;
  NSOpenPanel *panel = (NSOpenPanel *)[NSApp modalWindow];
  NSBrowser *browser = FindOfClass<NSBrowser>([panel contentView], nullptr, nil);
  NSString *path = [[NSString stringWithUTF8String:userFolder.c_str()] stringByAppendingPathComponent:@"Sub"];
  Check(browser && [browser setPath:path] && ![panel canChooseFiles] && [panel canChooseDirectories],
        "the folder panel chooses folders only");
  [panel ok:nil];
}

- (void)checkTheFolder {
  Check(folders == std::vector<std::string>{userFolder + "/Sub 9"}, "a folder chosen reaches the callback");
  std::filesystem::remove_all(userFolder);
  [self later:@selector(dropFiles) with:nil after:0.1];
}

// Files dragged over the view and dropped on the parameter: the editor is told where the drag is at
// each step, takes only the first file, and hears that the drag has left.
- (void)dropFiles {
  tamsine_MainView *view = static_cast<tamsine_MainView *>(PlatformGetEditorHandle(ui));
  FakeDrag *drag = [[FakeDrag alloc] init];
  drag->names = [NSArray arrayWithObjects:@"/samples/first.wav", @"/samples/second.wav", @"/samples/third.wav", nil];
  // Window point (x, h - y) is view pixel (x, y) (GNUstep's positions are a row higher, as its events).
  drag->location = NSMakePoint(60, kHeight - 60);
  bool takes = [view draggingEntered:(id<NSDraggingInfo>)drag] == NSDragOperationCopy;
  drag->location = NSMakePoint(10, kHeight - 10);
  bool refused = [view draggingUpdated:(id<NSDraggingInfo>)drag] == NSDragOperationNone;
  drag->location = NSMakePoint(61, kHeight - 62);
  bool dropped = [view prepareForDragOperation:(id<NSDraggingInfo>)drag] &&
                 [view performDragOperation:(id<NSDraggingInfo>)drag];
  Check(takes && refused && dropped, "the parameter takes the drag, the background does not");
  std::string seen;
  for (const std::string &step : drags) seen += step + "; ";
  Check(drags == std::vector<std::string>{"entered", "over 60,60", "over 10,10", "over 61,62", "drop 61,62 /samples/first.wav",
                                           "left"},
        "the editor follows the drag and gets the first file only (" + seen + ")");
  drags.clear();
  drag->names = [NSArray array];
  [view draggingEntered:(id<NSDraggingInfo>)drag];
  Check(![view performDragOperation:(id<NSDraggingInfo>)drag], "a drop without file names is refused");
  [view draggingExited:(id<NSDraggingInfo>)drag];
  Check(drags == std::vector<std::string>{"entered", "over 61,62", "left"}, "a drag that leaves drops nothing");
  [drag release];
  [self later:@selector(closeWindow) with:nil after:0.1];
}

- (void)closeWindow {
  std::filesystem::remove_all(getenv("HOME"));
  if (failures) exit(1);
  [self later:@selector(closingDidNotEnd) with:nil after:3];
  [[static_cast<NSView *>(PlatformGetEditorHandle(ui)) window] performClose:nil];
}

- (void)closingDidNotEnd {
  printf("FAILED: closing the window did not end the program\n");
  exit(1);
}

@end

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  // Settings of its own, in a home folder that goes with the test.
  char home[] = "/tmp/tamsine-smoke-home.XXXXXX";
  setenv("HOME", mkdtemp(home), 1);
  mkdir((std::string(home) + "/.config").c_str(), 0700);
  ui = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  strcpy(ui->patch.name, "Warm Pad");
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    printf("FAILED: no X server\n");
    return 1;
  }
  InstallEditor();
  // The pack file is found in the program's bundle and mapped as it was built.
  ResPackLoad();
  std::ifstream built(std::string(TAMSINE_BINARY_DIR) + "/generated/resources/respack.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  bool same = !bytes.empty();
  for (size_t offset = 0; offset < bytes.size(); offset += 4093) same = same && *ResPack(offset) == uint8_t(bytes[offset]);
  Check(same && *ResPack(bytes.size() - 1) == uint8_t(bytes.back()), "the bundle's pack file is mapped");
  PlatformGraphicsInitialiseInstance(ui);
  StandaloneHostInitialise(ui);
  Smoke *smoke = [[Smoke alloc] init];
  smoke->display = display;
  [[NSNotificationCenter defaultCenter] addObserver:smoke
                                           selector:@selector(start)
                                               name:NSApplicationDidFinishLaunchingNotification
                                             object:nil];
  [pool release];
  StandaloneHostMessageLoop(ui);
}

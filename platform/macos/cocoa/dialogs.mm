// The dialog and menu functions of the platform on macOS (and GNUstep): alerts and panels as sheets on
// the editor's window, questions run modally, and pop-up menus built from rows (cocoa_menu.h).
#include <cstdlib>

#include "platform/macos/cocoa/gnustep_compat.h"
#include "platform/macos/cocoa/main_view.h"
#include "platform/macos/cocoa/menus.h"
#include "platform/macos/cocoa_dialogs.h"
#include "platform/macos/cocoa_question.h"
#include "instance/patch_name.h"
#include "runtime/settings.h"

namespace {

// What a sheet's completion needs, from its begin call until it has run.
struct SheetContext {
  MyPlugin *ui;
  void *callback;
  void *user;
  uint32_t flags;
  NSTextField *field;  // the prompt's text field
};

NSString *StringFromBytes(const char *text) {
  NSString *string = text ? [[NSString alloc] initWithUTF8String:text] : nil;
  return string ? string : [[NSString alloc] initWithString:@""];
}

NSAlert *Alert(NSString *message, NSString *first, NSString *second) {
  // An alert may come before the window, while the first instance starts (a patch database that cannot
  // be written, a pack that cannot be read): the application that shows it must exist first.
  [NSApplication sharedApplication];
  NSAlert *alert = TamsineNewAlert();
  [alert setMessageText:message ? message : @""];
  [alert addButtonWithTitle:first];
  if (second) [alert addButtonWithTitle:second];
  return alert;
}

NSWindow *WindowOf(MyPlugin *ui) { return [CocoaViewOf(ui) window]; }

CocoaPanelAnswer Answer(NSSavePanel *panel, NSInteger code) {
  NSURL *url = [panel URL];
  return {code == NSModalResponseOK, url && [url isFileURL], url ? [[url path] fileSystemRepresentation] : nullptr};
}

// Begins `alert` as a sheet on the instance's window; `completion` of the view gets `sheet`.
void BeginAlertSheet(MyPlugin *ui, NSAlert *alert, SEL completion, SheetContext *sheet) {
  [alert beginSheetModalForWindow:WindowOf(ui) modalDelegate:CocoaViewOf(ui) didEndSelector:completion
                      contextInfo:sheet];
}

void PostQuestion(CocoaWorkerQuestion *question, void *context) {
  TamsineRegisterThread();
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  [static_cast<tamsine_MainView *>(context) performSelectorOnMainThread:@selector(dialogShowQuestion:)
                                                             withObject:[NSValue valueWithPointer:question]
                                                          waitUntilDone:NO];
  [pool release];
}

}  // namespace

// The completions, as methods of the view so that every sheet has one target.
@interface tamsine_MainView (Dialogs)
- (void)dialogShowErrorCompletion:(NSAlert *)alert returnCode:(NSInteger)code contextInfo:(void *)context;
- (void)dialogShowQuestionCompletion:(NSAlert *)alert returnCode:(NSInteger)code contextInfo:(void *)context;
- (void)dialogShowTextPromptCompletion:(NSAlert *)alert returnCode:(NSInteger)code contextInfo:(void *)context;
- (void)dialogBrowseFileCompletion:(NSSavePanel *)panel returnCode:(NSInteger)code contextInfo:(void *)context;
- (void)dialogBrowseFolderCompletion:(NSSavePanel *)panel returnCode:(NSInteger)code contextInfo:(void *)context;
@end

@implementation tamsine_MainView (Dialogs)

// An alert is let go only once its sheet has finished with it: GNUstep still uses it after calling
// the completion.
- (void)dialogShowErrorCompletion:(NSAlert *)alert returnCode:(NSInteger)code contextInfo:(void *)context {
  (void)code;
  (void)context;
  [alert autorelease];
}

- (void)dialogShowQuestionCompletion:(NSAlert *)alert returnCode:(NSInteger)code contextInfo:(void *)context {
  SheetContext *sheet = static_cast<SheetContext *>(context);
  CocoaQuestionAnswered(sheet->ui, reinterpret_cast<DialogQuestionCallback>(sheet->callback), sheet->user,
                        code == NSAlertFirstButtonReturn);
  delete sheet;
  [alert autorelease];
}

- (void)dialogShowTextPromptCompletion:(NSAlert *)alert returnCode:(NSInteger)code contextInfo:(void *)context {
  SheetContext *sheet = static_cast<SheetContext *>(context);
  char *text = UTF8StringFromNSString([sheet->field stringValue]);
  CocoaPromptAnswered(sheet->ui, reinterpret_cast<DialogTextPromptCallback>(sheet->callback), sheet->user,
                      code == NSAlertFirstButtonReturn, text);
  free(text);
  [sheet->field release];
  delete sheet;
  [alert autorelease];
  [self setNeedsDisplay:YES];
}

- (void)dialogBrowseFileCompletion:(NSSavePanel *)panel returnCode:(NSInteger)code contextInfo:(void *)context {
  SheetContext *sheet = static_cast<SheetContext *>(context);
  CocoaFileRequest request = {sheet->ui, sheet->flags, reinterpret_cast<DialogBrowseFileCallback>(sheet->callback),
                              sheet->user};
  CocoaFileChosen(&request, Answer(panel, code));
  delete sheet;
  [self setNeedsDisplay:YES];
}

- (void)dialogBrowseFolderCompletion:(NSSavePanel *)panel returnCode:(NSInteger)code contextInfo:(void *)context {
  SheetContext *sheet = static_cast<SheetContext *>(context);
  CocoaFolderChosen(sheet->ui, reinterpret_cast<DialogBrowseFolderCallback>(sheet->callback), sheet->user,
                    Answer(panel, code));
  delete sheet;
  [self setNeedsDisplay:YES];
}

@end

void DialogShowError(MyPlugin *ui, const char *message) {
  NSString *text = StringFromBytes(message);
  NSAlert *alert = Alert(text, @"OK", nil);
  [text release];
  NSWindow *window = ui ? WindowOf(ui) : nil;
  if (window) {
    BeginAlertSheet(ui, alert, @selector(dialogShowErrorCompletion:returnCode:contextInfo:), nullptr);
    return;
  }
  [alert runModal];
  [alert release];
}

bool DialogShowQuestion(MyPlugin *, const WideChar *question) {
  NSString *text = NSStringFromWCharString(question);
  NSAlert *alert = Alert(text, @"Yes", @"No");
  [text release];
  bool yes = [alert runModal] == NSAlertFirstButtonReturn;
  [alert release];
  return yes;
}

bool DialogShowQuestionFromWorkerThread(MyPlugin *ui, const WideChar *question) {
  PlatformWindow *window = CocoaWindowOf(ui);
  if (!window) return false;
  return CocoaWorkerQuestionAsk(window->question, question, PostQuestion, window->view);
}

void DialogShowQuestionWithCallback(MyPlugin *ui, const WideChar *question, DialogQuestionCallback callback,
                                    void *user) {
  NSString *text = NSStringFromWCharString(question);
  NSAlert *alert = Alert(text, @"Yes", @"No");
  [text release];
  BeginAlertSheet(ui, alert, @selector(dialogShowQuestionCompletion:returnCode:contextInfo:),
                  new SheetContext{ui, reinterpret_cast<void *>(callback), user, 0, nil});
}

void DialogShowTextPrompt(MyPlugin *ui, const char *message, const char *initialText,
                          DialogTextPromptCallback callback, void *user, UIElement *) {
  NSString *text = StringFromBytes(message);
  NSString *initial = StringFromBytes(initialText);
  NSAlert *alert = Alert(text, @"OK", @"Cancel");
  NSTextField *field = [[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 220, 24)];
  [field setStringValue:initial];
  TamsineAlertSetAccessoryView(alert, field);
  [[alert window] setInitialFirstResponder:field];
  [text release];
  [initial release];
  BeginAlertSheet(ui, alert, @selector(dialogShowTextPromptCompletion:returnCode:contextInfo:),
                  new SheetContext{ui, reinterpret_cast<void *>(callback), user, 0, field});
}

void DialogBrowseFile2(MyPlugin *ui, const char *extension, const char *secondExtension, const char *,
                       uint32_t flags, DialogBrowseFileCallback callback, void *user) {
  WideChar *userPatches = (flags & kDialogBrowseInUserPatches) ? SettingsGetString(U"UserPatches", 0) : nullptr;
  CocoaFilePanelPlan plan;
  bool planned = CocoaFilePanelPlanMake(flags, extension, secondExtension, userPatches,
                                        (flags & kDialogBrowseInUserPatches) ? PatchGetName(ui) : nullptr, &plan);
  free(userPatches);
  if (!planned) return;
  NSSavePanel *panel = plan.open ? [NSOpenPanel openPanel] : [NSSavePanel savePanel];
  NSMutableArray *types = [NSMutableArray array];
  for (char *type : plan.types) {
    if (type) [types addObject:[NSString stringWithUTF8String:type]];
  }
  [panel setAllowedFileTypes:types];
  NSString *folder = plan.folder ? [NSString stringWithUTF8String:plan.folder] : nil;
  NSString *name = plan.name ? [NSString stringWithUTF8String:plan.name] : nil;
  CocoaFilePanelPlanFree(&plan);
  SheetContext *sheet = new SheetContext{ui, reinterpret_cast<void *>(callback), user, flags, nil};
  [panel beginSheetForDirectory:folder
                           file:name
                 modalForWindow:WindowOf(ui)
                  modalDelegate:CocoaViewOf(ui)
                 didEndSelector:@selector(dialogBrowseFileCompletion:returnCode:contextInfo:)
                    contextInfo:sheet];
}

void DialogBrowseFolder(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user) {
  NSOpenPanel *panel = [NSOpenPanel openPanel];
  [panel setCanChooseDirectories:YES];
  [panel setCanChooseFiles:NO];
  SheetContext *sheet = new SheetContext{ui, reinterpret_cast<void *>(callback), user, 0, nil};
  [panel beginSheetForDirectory:nil
                           file:nil
                 modalForWindow:WindowOf(ui)
                  modalDelegate:CocoaViewOf(ui)
                 didEndSelector:@selector(dialogBrowseFolderCompletion:returnCode:contextInfo:)
                    contextInfo:sheet];
}

// Menus.

@implementation tamsine_PatchMenuSubMenuDelegate

- (id)initWithSubmenu:(CocoaSubmenu *)folder showing:(CocoaMenuShowing *)menu {
  self = [super init];
  submenu = folder;
  showing = menu;
  return self;
}

- (void *)data {
  return submenu->data;
}

- (void)menuNeedsUpdate:(NSMenu *)menu {
  if ([menu numberOfItems] > 0 || !CocoaSubmenuFill(submenu)) return;
  PopulateNSMenuFromRows(showing, menu, &submenu->rows);
}

@end

namespace {

// The delegates of the menu being shown; menus do not keep their delegates alive themselves.
NSMutableArray *submenuDelegates;

}  // namespace

void PopulateNSMenuFromRows(CocoaMenuShowing *showing, NSMenu *menu, const CocoaMenuRows *rows) {
  [menu setAutoenablesItems:NO];
  tamsine_MainView *target = static_cast<tamsine_MainView *>(showing->window->view);
  for (size_t i = 0; i < rows->count; i++) {
    const CocoaMenuRow &row = rows->rows[i];
    if (row.separator) {
      [menu addItem:[NSMenuItem separatorItem]];
      continue;
    }
    NSString *title = [[NSString alloc] initWithUTF8String:row.title];
    NSMenuItem *item = [[NSMenuItem alloc] initWithTitle:title action:@selector(onMenuItemSelected:) keyEquivalent:@""];
    [item setTag:row.tag];
    [item setState:row.checked ? NSOnState : NSOffState];
    [item setEnabled:row.enabled];
    [item setTarget:target];
    [item setRepresentedObject:[NSValue valueWithPointer:&row]];
    if (row.submenu) {
      NSMenu *submenu = [[NSMenu alloc] initWithTitle:title];
      CocoaSubmenu *folder = CocoaMenuShowingFolder(showing, row.submenuData);
      if (folder) {
        tamsine_PatchMenuSubMenuDelegate *delegate =
            [[tamsine_PatchMenuSubMenuDelegate alloc] initWithSubmenu:folder showing:showing];
        [submenu setDelegate:delegate];
        [submenuDelegates addObject:delegate];
        [delegate release];
      }
      [item setSubmenu:submenu];
      [submenu release];
    }
    [menu addItem:item];
    [title release];
    [item release];
  }
}

namespace {

void PopUp(CocoaMenuShowing *showing) {
  NSMenu *menu = [[NSMenu alloc] initWithTitle:@""];
  NSMutableArray *outer = submenuDelegates;
  submenuDelegates = [[NSMutableArray alloc] init];
  PopulateNSMenuFromRows(showing, menu, &showing->rows);
  [menu popUpMenuPositioningItem:nil
                      atLocation:NSMakePoint(showing->x, showing->y)
                          inView:static_cast<tamsine_MainView *>(showing->window->view)];
  [menu release];
  [submenuDelegates release];
  submenuDelegates = outer;
}

}  // namespace

void PlatformMenuShow2(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback,
                       void *user, bool useTags, bool) {
  cocoaMenuPopUp = PopUp;
  CocoaMenuShow(ui, anchor, items, count, callback, user, useTags);
  [CocoaViewOf(ui) setNeedsDisplay:YES];
}

void ShowPatchMenuWithData(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count,
                           PatchMenuCallback callback, void *data) {
  cocoaMenuPopUp = PopUp;
  CocoaPatchMenuShow(ui, anchor, items, count, callback, data);
  [CocoaViewOf(ui) setNeedsDisplay:YES];
}

// What the core asks of a platform: dialogs, menus, the editor window, the resource pack and the
// standalone program's entries. Each platform layer implements every function here under the same name;
// tests link a recording implementation instead.
//
// Everything is called on the main (UI) thread, and every callback runs there, except
// DialogShowQuestionFromWorkerThread (the bank worker) and ResPack (any thread once the pack is loaded).
// Byte text is UTF-8; wide text holds one UTF-8 byte per cell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/wide_string.h"
#include "ui/menu_item.h"

struct MyPlugin;
struct UIElement;
struct PlatformWindow;

// Dialogs.

// Shows `message` with one "OK" button; the caller continues at once. `ui` may be null.
void DialogShowError(MyPlugin *ui, const char *message);

// "Yes" / "No"; blocks until answered and returns true only for "Yes".
bool DialogShowQuestion(MyPlugin *ui, const WideChar *question);

// The same question asked from the bank worker thread, which waits for the answer.
bool DialogShowQuestionFromWorkerThread(MyPlugin *ui, const WideChar *question);

typedef void (*DialogQuestionCallback)(MyPlugin *ui, bool yes, void *user);
void DialogShowQuestionWithCallback(MyPlugin *ui, const WideChar *question, DialogQuestionCallback callback,
                                    void *user);

// The callback runs only when the user confirms; the text is freed after it returns. The context
// carries the instance, a null element, chosen 0 and `user`. `element` is not used.
typedef void (*DialogTextPromptCallback)(const char *text, MenuContext context);
void DialogShowTextPrompt(MyPlugin *ui, const char *message, const char *initialText,
                          DialogTextPromptCallback callback, void *user, UIElement *element);

// Flags of DialogBrowseFile2.
constexpr uint32_t kDialogBrowseOpen = 1;              // clear: choose a file to save
constexpr uint32_t kDialogBrowseInUserPatches = 2;     // start in the "UserPatches" folder

// The callback runs only when a file was chosen. `file` is the chosen file opened read-only (open) or,
// for saving, opened write-only and created with mode 0644 when missing but not truncated, counted as
// an open handle; negative when it could not be opened. Saving replaces the file by writing a temporary
// file next to it and renaming it over it, so a save that fails leaves the old file whole. The
// callback closes a valid handle; the path is freed after it returns.
typedef void (*DialogBrowseFileCallback)(MyPlugin *ui, void *user, int file, const WideChar *path);
void DialogBrowseFile2(MyPlugin *ui, const char *extension, const char *secondExtension,
                       const char *description, uint32_t flags, DialogBrowseFileCallback callback, void *user);

// The callback runs only when a folder was chosen; the path is freed after it returns.
typedef void (*DialogBrowseFolderCallback)(const WideChar *path, MenuContext context);
void DialogBrowseFolder(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user);

// Menus.

// Opens below `anchor`'s rectangle, or at the last pointer position when `anchor` is null. On a choice
// the callback gets the anchor, the item's tag (`useTags`) or index, and `user`. Separators and disabled
// items cannot be chosen. The platform frees every item's owned label; the caller frees the array as
// soon as the call returns.
typedef void (*MenuCallback)(MenuContext context);
void PlatformMenuShow2(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count, MenuCallback callback,
                       void *user, bool useTags, bool resetPointer);

// The patch menu: submenu items are folders filled by PatchMenuUpdate when opened. The callback gets
// the item's title, its tag, and as user pointer the submenu data of the item's folder (`data` at the
// top level).
typedef void (*PatchMenuCallback)(const WideChar *title, MenuContext context);
void ShowPatchMenuWithData(MyPlugin *ui, UIElement *anchor, MenuItem *items, size_t count,
                           PatchMenuCallback callback, void *data);

// The settings menu's items of this platform, added by the menu's body (editor/menu.h) right after its
// first separator: on Linux the UI scales that fit the screen; none elsewhere.
void PlatformSettingsMenuItems(MenuContext *context);

// Window, input and display.

// Creates the window (not yet visible) and its zeroed pixel buffer, hands the buffer to EditorSetCanvas
// and sets up the user content folders from the platform's base folder.
void PlatformGraphicsInitialiseInstance(MyPlugin *ui);
void PlatformGraphicsDestroyInstance(MyPlugin *ui);
void PlatformGraphicsSetInstanceVisible(MyPlugin *ui, bool visible);
// After the UI scale or skin changed: a new pixel buffer of the new window size, marked dirty and
// redrawn. Nothing before the window exists.
void ScaleAndSkinChanged(MyPlugin *ui);
// After "UIRefresh" changed: the refresh timer takes the new interval. Nothing before the timer exists.
void RefreshChanged(MyPlugin *ui);
bool PlatformIsFocusRingVisible(MyPlugin *ui);

enum PlatformCursor {
  kCursorArrow = 0,
  kCursorCrosshair = 1,
  kCursorPointingHand = 2,
  kCursorResizeCorner = 3,
};
// Any other kind leaves the cursor unchanged.
void PlatformCursorSet(MyPlugin *ui, int kind);
void PlatformMoveMouseRelative(MyPlugin *ui, int dx, int dy);
// The largest UI scale in percent.
int PlatformCalculateMaximumScale(MyPlugin *ui);
// Text beginning with '/' is a folder shown in the file manager; anything else an address opened with
// the default handler. Does not wait.
void PlatformOpenURL(const WideChar *address);

// Resource pack.

void ResPackLoad();
void ResPackUnload();
// The address of byte `offset` of the pack; any thread once the pack is loaded.
const uint8_t *ResPack(uint64_t offset);

// Standalone program.

void StandaloneHostInitialise(MyPlugin *ui);
// Runs the event loop; the program ends from inside it.
void StandaloneHostMessageLoop(MyPlugin *ui);

// Kept for plug-in builds.
void SetPluginWindowParent(MyPlugin *ui, void *parentView);
void ClosePluginWindow(MyPlugin *ui);
void *PlatformGetEditorHandle(MyPlugin *ui);
void WarpCursor(MyPlugin *ui, int x, int y);

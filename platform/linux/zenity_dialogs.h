// The dialogs on Linux, shown by the outside program zenity, and addresses and folders opened by
// xdg-open; every program is started from an argument vector, never through a shell.
//
// Messages and links are not waited for. Questions, text prompts and folder choices wait for their
// child; while they wait on the main thread, the input that the event loop registered (the MIDI input)
// keeps being served. The file chooser runs its child on a worker thread, and its completion runs on
// the main thread (LinuxFileDialogFinish).
//
// A question that cannot be asked (zenity missing or not starting) answers No, so nothing is deleted or
// imported without the user's yes. A question from the bank worker is given up, answering No, once the
// instance's cancel flag is set (it is being destroyed).
#pragma once

#include <cstdint>

#include "host/platform.h"
#include "platform/linux/child_process.h"

struct MyPlugin;

// Longest answer of a prompt or chooser, in bytes with its line feed; a longer one counts as none.
constexpr size_t kDialogAnswerBytes = 8092;
// Cells of the file chooser's path.
constexpr size_t kDialogPathCells = 8192;
// Longest address handed to xdg-open, in bytes; a folder is handed on whole.
constexpr size_t kDialogAddressBytes = 250;

// What waiting dialogs serve on the main thread; null for nothing. Set by the event loop.
void LinuxDialogSetWatch(const ChildWait *wait);

void LinuxDialogShowError(const char *message);
// Main thread.
bool LinuxDialogShowQuestion(const WideChar *question);
// The bank worker's question, given up (No) when `ui`'s cancel flag is set while it waits.
bool LinuxDialogShowQuestionFromWorker(MyPlugin *ui, const WideChar *question);
void LinuxDialogShowTextPrompt(MyPlugin *ui, const char *message, DialogTextPromptCallback callback, void *user);
void LinuxDialogBrowseFolder(MyPlugin *ui, DialogBrowseFolderCallback callback, void *user);

// The file chooser (DialogBrowseFile2); nothing while one is open already. Saving opens the chosen file
// write-only, created when missing but never truncated: callers replace a file through a temporary file
// and a rename, so a failed save leaves the old file whole.
void LinuxDialogBrowseFile(MyPlugin *ui, const char *extension, const char *secondExtension,
                           const char *description, uint32_t flags, DialogBrowseFileCallback callback, void *user);
bool LinuxFileDialogRunning();
// On the main thread: when the worker has ended, joins it and calls back with a chosen file; answers
// whether it called back. With `cancel`, ends the chooser, waits for the worker, closes what it opened
// and calls nothing (the window is going away).
bool LinuxFileDialogFinish(bool cancel);

// Text beginning with '/' is a folder, handed on whole; anything else an address, at most its first
// 250 bytes.
void LinuxOpenURL(const WideChar *address);

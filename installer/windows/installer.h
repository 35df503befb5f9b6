// The Windows installer program: its shared state and the functions its files offer each other.
// Two threads: the dialog thread, and after "&Install" the install thread, which writes the files and
// ends the process. The selection and the error flag are written by the dialog thread before the
// install thread starts and then only by the install thread.
#pragma once

#include <windows.h>

#include "installer/dialog_template.h"
#include "installer/payload.h"

// Availability and selection bits.
enum : unsigned { kTargetClap64 = 1, kTargetClap32 = 2, kTargetFLStudio = 4, kTargetStandalone = 8 };

// Control identifiers.
enum : int {
  kControlAgree = 1,  // also "&Install"
  kControlCancel = 2,
  kControlClap64 = 1000,  // the four check boxes follow in bit order
  kControlUninstall = 2000,
  kControlTitle = 3000,
  kControlProgress = 3001,
};

// Results of the components dialog beyond 0 (closed, cancelled or uninstalled).
constexpr INT_PTR kDialogUninstallIncomplete = 3;

constexpr size_t kTargetTextCapacity = 320;

extern DialogTemplate g_dialog;
extern unsigned g_available;
extern unsigned g_selected;
extern uint8_t g_installFailed;
extern volatile LONG g_installing;
extern wchar_t g_targetTexts[3][kTargetTextCapacity];  // CLAP 64-bit, CLAP 32-bit, FL Studio

// The message boxes: an OK button; failures carry no caption of their own.
void InstallerMessage(HWND owner, const wchar_t *text, const wchar_t *caption);

// The store linked into the program and the platform record that writes its files.
const PayloadStore *InstallerPayloadStore();
bool InstallerPayloadIsTest();
const PayloadSystem *InstallerPayloadSystem(HWND owner);

// Reads an environment variable naming a folder into `out` (250 units); its length, or 0 when unset
// or longer than the buffer.
size_t InstallerFolderVariable(const wchar_t *name, wchar_t *out);
// The FL Studio folder from the host's per-user registry value, checked (host_folder.h) and existing.
bool InstallerFLStudioFolder(wchar_t *folder, size_t capacity);

enum class TargetAction { Install, Uninstall };
void InstallCLAPTarget(HWND window, unsigned bits, TargetAction action);
void InstallFLStudioTarget(HWND window, TargetAction action);
void InstallStandaloneTarget(HWND window, TargetAction action);
// Files that an uninstall found but could not remove, one a line (empty when none).
const wchar_t *InstallerUninstallLeftovers();

void ShortcutCreate(const wchar_t *target, const wchar_t *link, const wchar_t *description);

INT_PTR CALLBACK InstallerDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InstallerComponentsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void InstallerBuildAgreementDialog(const wchar_t *agreement);
void InstallerBuildComponentsDialog();
int InstallerMain(HINSTANCE instance);

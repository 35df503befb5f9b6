// The two dialogs (agreement, then the versions to install), their procedures and their buttons.
#include <cwchar>

#include "installer/windows/installer.h"

#include <commctrl.h>

// Builds two dialog templates in memory and runs their windows. InstallerMain builds one template
// into g_dialog, shows it, then does the same for the other, so both share that record and its
// table of button handlers. InstallerDialogProc looks up the handler of a clicked control there
// and calls it with the window. In the second dialog the handlers edit g_selected, uninstall on
// the dialog thread, or start InstallerThread, which writes the chosen targets and ends the
// process. Once g_installing is set, closing and cancelling are refused.
DialogTemplate g_dialog;
// Bit i belongs to check box kControlClap64 + i here and in g_selected.
// InstallerBuildComponentsDialog must fill it before the rows are added, because their text
// depends on it.
unsigned g_available;
unsigned g_selected;
uint8_t g_installFailed;
// Goes from 0 to 1 once and is never cleared, since an install that has begun finishes by ending
// the process.
volatile LONG g_installing;
wchar_t g_targetTexts[3][kTargetTextCapacity];

static const char16_t kTitle[] = u"Tamsine Synthesizer Installer";
static const wchar_t kCaption[] = L"Tamsine";
constexpr int16_t kWidth = 309, kHeight = 192;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

// Both types are 16 bits wide on Windows, so the text is only viewed differently and not
// converted.
static const char16_t *Text(const wchar_t *text) { return reinterpret_cast<const char16_t *>(text); }

void InstallerMessage(HWND owner, const wchar_t *text, const wchar_t *caption) {
  MessageBoxW(owner, text, caption, MB_OK);
}

INT_PTR CALLBACK InstallerDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The structure must carry its own size, or GetMonitorInfoW fails and leaves no work area to
      // centre in.
      MONITORINFO monitor = {sizeof monitor, {}, {}, 0};
      GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
      RECT r;
      GetWindowRect(window, &r);
      const RECT &work = monitor.rcWork;
      // Half of the spare space goes on the left and top: a dialog 500 wide in a work area 1920
      // wide starts 710 from its left edge. SWP_NOSIZE makes the two zero sizes ignored.
      SetWindowPos(window, nullptr, work.left + (work.right - work.left - (r.right - r.left)) / 2,
                   work.top + (work.bottom - work.top - (r.bottom - r.top)) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The agreement gets the focus, which selects all of it and scrolls to its end; once that is
      // done, show it from its first line.
      if (HWND agreement = FindWindowExW(window, nullptr, L"Edit", nullptr)) {
        // Posted rather than sent, because the dialog manager sets the focus only after this
        // message returns. The components dialog has no edit control and skips this.
        PostMessageW(agreement, EM_SETSEL, 0, 0);
        PostMessageW(agreement, EM_SCROLLCARET, 0, 0);
      }
      return TRUE;
    }
    case WM_CLOSE:
      // The close box of a busy installer does nothing: the install thread ends the process.
      if (g_installing) return TRUE;
      // Leaving the message unhandled lets the default dialog procedure turn it into a command for
      // identifier 2, so the close box runs the Cancel handler.
      break;
    case WM_COMMAND:
      // A button click has notification code 0, and so do the commands that Enter and Escape
      // produce; other notifications are not for the handlers.
      if (HIWORD(wParam) == 0) {
        if (DialogCommandHandler handler = DialogCommandFind(&g_dialog, LOWORD(wParam))) {
          handler(window);
          return TRUE;
        }
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kControlTitle) {
        // The title sits on the white band, so its text cells are painted in the band's colour.
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        // The returned brush fills the control's background. It belongs to the system and must not
        // be deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
  }
  return FALSE;
}

static void EnableInstall(HWND window) { EnableWindow(GetDlgItem(window, kControlAgree), g_selected != 0); }

// Sets up the check boxes when the dialog opens and leaves everything else, including the
// centring, to InstallerDialogProc.
INT_PTR CALLBACK InstallerComponentsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    for (int i = 0; i < 4; i++) {
      const bool available = g_available & (1u << i);
      EnableWindow(GetDlgItem(window, kControlClap64 + i), available);
      CheckDlgButton(window, kControlClap64 + i, available ? BST_CHECKED : BST_UNCHECKED);
    }
    // The mask must start out equal to the check marks just set, because Toggle flips bits and
    // never reads the boxes.
    g_selected = g_available;
    EnableInstall(window);
  }
  return InstallerDialogProc(window, message, wParam, lParam);
}

// Starts a fresh template, so it has to run before any control is added. Rectangles are given as
// left, right, top, bottom: the white band spans the full width of 309 and the top 19 units, with
// the title and the etched line over it.
static void AddHeader() {
  DialogTemplateBegin(&g_dialog, kTitle, kWidth, kHeight);
  DialogTemplateAddControl(&g_dialog, 0, kChild | SS_WHITERECT, {0, 309, 0, 19}, 0, "STATIC", nullptr);
  DialogTemplateAddControl(&g_dialog, 0, kChild | SS_CENTER | WS_GROUP, {0, 309, 6, 15}, kControlTitle, "STATIC",
                           kTitle);
  DialogTemplateAddControl(&g_dialog, 0, kChild | SS_ETCHEDHORZ, {-5, 314, 19, 20}, 0, "STATIC", nullptr);
}

// A null handler only leaves the command unregistered here; the check boxes get theirs later, in
// InstallerBuildComponentsDialog.
static void AddButton(uint32_t style, DialogRect rect, int identifier, const char16_t *text,
                      DialogCommandHandler handler) {
  DialogTemplateAddControl(&g_dialog, 0, kChild | WS_TABSTOP | style, rect, identifier, "BUTTON", text);
  if (handler) DialogCommandAdd(&g_dialog, identifier, handler);
}

void InstallerBuildAgreementDialog(const wchar_t *agreement) {
  AddHeader();
  DialogTemplateAddControl(&g_dialog, 0, kChild | WS_GROUP, {13, 296, 28, 41}, 0, "STATIC",
                           u"To install Tamsine, you need to agree to the end-user license agreement.");
  DialogTemplateAddControl(&g_dialog, WS_EX_STATICEDGE,
                           kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL | WS_TABSTOP,
                           {19, 290, 46, 161}, 0, "EDIT", Text(agreement));
  AddButton(BS_PUSHBUTTON, {252, 302, 172, 186}, kControlCancel, u"&Cancel", [](void *w) -> intptr_t {
    EndDialog(static_cast<HWND>(w), 0);
    return 0;
  });
  // InstallerMain goes on to the second dialog only for the result 1; Cancel's 0 ends the program
  // with exit code 0.
  AddButton(BS_DEFPUSHBUTTON, {198, 248, 172, 186}, kControlAgree, u"&Agree", [](void *w) -> intptr_t {
    EndDialog(static_cast<HWND>(w), 1);
    return 0;
  });
}

// The automatic check box changes its own mark, and the XOR keeps the mask in step: with 13
// selected (8 + 4 + 1), a click on the standalone box gives 5, and a second click gives 13 again.
// Clearing the last bit disables the install button.
static intptr_t Toggle(void *w, unsigned bit) {
  g_selected ^= bit;
  EnableInstall(static_cast<HWND>(w));
  return 0;
}

// Works away from the dialog thread so that the window keeps painting and the progress bar keeps
// moving. It never returns to the dialog: ExitProcess ends both threads.
static DWORD WINAPI InstallerThread(void *parameter) {
  HWND window = static_cast<HWND>(parameter);
  const PayloadSystem *system = InstallerPayloadSystem(window);
  // A damaged installer installs nothing: every file it is about to write is checked first.
  static const struct {
    // One selection bit may cover several entries: the FL Studio bit stands for a 64-bit and a
    // 32-bit file, and both are checked.
    unsigned bit;
    const char *entry;
  } kEntries[] = {{kTargetClap64, "bin/target_cl64"},
                  {kTargetClap32, "bin/target_cl32"},
                  {kTargetFLStudio, "bin/target_fl64"},
                  {kTargetFLStudio, "bin/target_fl32"},
                  {kTargetStandalone, "bin/target_st64"}};
  for (const auto &e : kEntries)
    if (g_selected & e.bit) PayloadRequireIntact(system, InstallerPayloadStore(), e.entry);

  // The first failure stops the later targets, but files already written stay in place.
  if ((g_selected & kTargetClap64) && !g_installFailed) InstallCLAPTarget(window, kTargetClap64, TargetAction::Install);
  if ((g_selected & kTargetClap32) && !g_installFailed) InstallCLAPTarget(window, kTargetClap32, TargetAction::Install);
  // Needs no test of the failure flag here, as InstallFLStudioTarget makes that test itself.
  if (g_selected & kTargetFLStudio) InstallFLStudioTarget(window, TargetAction::Install);
  if ((g_selected & kTargetStandalone) && !g_installFailed) InstallStandaloneTarget(window, TargetAction::Install);

  Sleep(2000);
  // Posted, so this thread does not wait for the dialog thread to handle it.
  PostMessageW(GetDlgItem(window, kControlProgress), PBM_SETMARQUEE, FALSE, 0);
  if (!g_installFailed)
    InstallerMessage(window, L"The installation finished successfully.\r\nPlease scan for new plugins in your DAW.",
                     kCaption);
  ExitProcess(g_installFailed ? 1 : 0);
}

// Runs on the dialog thread. It locks the dialog first and starts the thread last, so the
// selection can no longer change once InstallerThread reads it.
static intptr_t InstallerInstallPressed(void *w) {
  HWND window = static_cast<HWND>(w);
  // Enter reaches the default button's identifier even while it is disabled.
  if (g_selected == 0 || g_installing) return 0;
  SendDlgItemMessageW(window, kControlProgress, PBM_SETMARQUEE, TRUE, 0);
  static const int kControls[] = {kControlUninstall,  kControlAgree,      kControlCancel,    kControlClap64,
                                  kControlClap64 + 1, kControlClap64 + 2, kControlClap64 + 3};
  for (int id : kControls)
    EnableWindow(GetDlgItem(window, id), FALSE);
  // Set before the thread exists, so there is no moment in which files are being written and the
  // dialog can still be closed.
  InterlockedExchange(&g_installing, 1);
  HANDLE thread = CreateThread(nullptr, 0, InstallerThread, window, 0, nullptr);
  if (!thread) {
    InstallerMessage(window, L"The installation could not be started. Tamsine could not be installed.", nullptr);
    ExitProcess(1);
  }
  // Closing the handle does not stop the thread; nothing waits for it.
  CloseHandle(thread);
  return 0;
}

// Removes every target whatever the check boxes say, and does so on the dialog thread. Files that
// could not be deleted are gathered by RemoveInstalledFile and listed at the end instead of
// stopping the work.
static intptr_t InstallerUninstallPressed(void *w) {
  HWND window = static_cast<HWND>(w);
  InstallFLStudioTarget(window, TargetAction::Uninstall);
  if (!g_installFailed) InstallCLAPTarget(window, kTargetClap64 | kTargetClap32, TargetAction::Uninstall);
  if (!g_installFailed) InstallStandaloneTarget(window, TargetAction::Uninstall);
  const wchar_t *leftovers = InstallerUninstallLeftovers();
  if (*leftovers) {
    // Large enough for the 69 characters of the sentence, at most 4094 of the list and the
    // terminator. The list begins with a line break, so none is needed between them.
    static wchar_t text[4200];
    wcscpy(text, L"Tamsine could not be removed completely. These files are still there:");
    wcscat(text, leftovers);
    InstallerMessage(window, text, kCaption);
    // A result other than 0 makes InstallerMain return 1.
    EndDialog(window, kDialogUninstallIncomplete);
    return 0;
  }
  InstallerMessage(window, L"Tamsine has been uninstalled from your computer.", kCaption);
  EndDialog(window, 0);
  return 0;
}

// Index 2 gives bit 4, identifier 1002 and, with top 109, a box from 109 to 123 and its folder
// text from 123 to 143. The box starts disabled, and the dialog procedure enables it if the target
// is available.
static void AddTargetRow(int index, int16_t top, const char16_t *label) {
  const unsigned bit = 1u << index;
  AddButton(BS_AUTOCHECKBOX | WS_DISABLED, {27, 282, top, int16_t(top + 14)}, kControlClap64 + index, label,
            nullptr);
  // The standalone row shows no folder, and g_targetTexts has no fourth entry to read.
  if (bit == kTargetStandalone) return;
  DialogTemplateAddControl(&g_dialog, 0, kChild, {37, 272, int16_t(top + 14), int16_t(top + 34)}, 0, "STATIC",
                           (g_available & bit) ? Text(g_targetTexts[index]) : u"(not available)");
}

// Copies without a length check, so callers must limit the folder. The longest case is FL Studio:
// 8 + 255 + 34 characters and the terminator make 298 of the 320 units.
static void SetTargetText(int index, const wchar_t *folder, const wchar_t *suffix) {
  wchar_t *text = g_targetTexts[index];
  wcscpy(text, L"Target: ");
  wcscat(text, folder);
  wcscat(text, suffix);
}

// Finds the folders first and adds the controls afterwards, because AddTargetRow reads both the
// availability bits and the folder texts.
void InstallerBuildComponentsDialog() {
  g_available = kTargetStandalone;
  static const wchar_t *const kVariables[2] = {L"COMMONPROGRAMFILES", L"COMMONPROGRAMFILES(X86)"};
  for (int i = 0; i < 2; i++) {
    wchar_t folder[250];
    const size_t length = InstallerFolderVariable(kVariables[i], folder);
    // A variable that is unset or too long leaves its bit clear, and its row then reads "(not
    // available)". On 32-bit Windows the second variable does not exist.
    if (length < 1 || length > 239) continue;
    g_available |= 1u << i;
    SetTargetText(i, folder, L"\\CLAP");
  }
  wchar_t folder[256];
  if (InstallerFLStudioFolder(folder, 256)) {
    g_available |= kTargetFLStudio;
    SetTargetText(2, folder, L"\\Plugins\\Fruity\\Generators\\Tamsine");
  }

  AddHeader();
  DialogTemplateAddControl(&g_dialog, 0, kChild, {13, 296, 28, 41}, 0xFFFF, "STATIC",
                           u"Select the versions you want to install:");
  AddTargetRow(0, 41, u"CLAP (64-bit)");
  AddTargetRow(1, 75, u"CLAP (32-bit)");
  AddTargetRow(2, 109, u"FL Studio native");
  AddTargetRow(3, 143, u"Standalone application");
  for (int i = 0; i < 4; i++) {
    // A handler receives only the window and not the control that was clicked, so each box needs a
    // function with its own bit built in.
    static const DialogCommandHandler kToggles[4] = {
        [](void *w) { return Toggle(w, kTargetClap64); }, [](void *w) { return Toggle(w, kTargetClap32); },
        [](void *w) { return Toggle(w, kTargetFLStudio); }, [](void *w) { return Toggle(w, kTargetStandalone); }};
    DialogCommandAdd(&g_dialog, kControlClap64 + i, kToggles[i]);
  }
  AddButton(BS_PUSHBUTTON | WS_GROUP, {7, 57, 172, 186}, kControlUninstall, u"&Uninstall", InstallerUninstallPressed);
  AddButton(BS_PUSHBUTTON, {252, 302, 172, 186}, kControlCancel, u"&Cancel", [](void *w) -> intptr_t {
    // Cancel, the close box and Escape all come here; none ends the process in the middle of a write.
    if (!g_installing) EndDialog(static_cast<HWND>(w), 0);
    return 0;
  });
  AddButton(BS_DEFPUSHBUTTON, {198, 248, 172, 186}, kControlAgree, u"&Install", InstallerInstallPressed);
  // Fills the gap between the uninstall button, which ends at 57, and the install button, which
  // starts at 198. The class comes from the common controls, which InstallerMain initialises
  // before any dialog is shown.
  DialogTemplateAddControl(&g_dialog, 0, kChild | PBS_MARQUEE, {67, 188, 173, 185}, kControlProgress,
                           "msctls_progress32", u"Installation progress");
}

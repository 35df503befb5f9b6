// The installer's entry: agreement, then the versions to install.
#include <cstdlib>

#include "installer/windows/agreement.h"
#include "installer/windows/installer.h"

#include <commctrl.h>

// The test payloads must never land under the product's names on a real machine: an installer built
// with them runs only under wine, where the tests give it a prefix of its own.
static bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

static INT_PTR ShowDialog(HINSTANCE instance, DLGPROC procedure) {
  if (g_dialog.overflowed) return -1;
  return DialogBoxIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE *>(g_dialog.bytes), nullptr, procedure,
                                 0);
}

int InstallerMain(HINSTANCE instance) {
  typedef BOOL(WINAPI * SetAwareness)(HANDLE);
  if (auto set = reinterpret_cast<SetAwareness>(
          reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
    set(reinterpret_cast<HANDLE>(intptr_t(-4)));
  INITCOMMONCONTROLSEX controls = {8, 0xFF};
  InitCommonControlsEx(&controls);

  if (InstallerPayloadIsTest() && !RunningUnderWine()) {
    InstallerMessage(nullptr, L"This installer carries test payloads only and does not install anything.", nullptr);
    return 1;
  }

  wchar_t *agreement = static_cast<wchar_t *>(calloc(kAgreementTextLength + 1, sizeof(wchar_t)));
  if (!agreement) return 1;
  for (uint64_t i = 0; i < kAgreementTextLength; i++) agreement[i] = wchar_t(uint8_t(kAgreementText[i]));

  InstallerBuildAgreementDialog(agreement);
  // Only an explicit agreement goes on; a dialog that could not be shown is a failure, not a yes.
  const INT_PTR agreed = ShowDialog(instance, InstallerDialogProc);
  if (agreed == 0) return 0;
  if (agreed != 1) return 1;

  InstallerBuildComponentsDialog();
  const INT_PTR result = ShowDialog(instance, InstallerComponentsDialogProc);
  return result == 0 ? 0 : 1;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return InstallerMain(instance); }

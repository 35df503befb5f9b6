// The Start-menu shortcut, through the shell's link object. Failures are not reported: the program
// itself is installed either way.
#include "installer/windows/installer.h"

#include <objidl.h>
#include <shlguid.h>
#include <shobjidl.h>

void ShortcutCreate(const wchar_t *target, const wchar_t *link, const wchar_t *description) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IShellLinkW *shellLink = nullptr;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                       reinterpret_cast<void **>(&shellLink)) != S_OK)
    return;
  shellLink->SetPath(target);
  shellLink->SetDescription(description);
  IPersistFile *file = nullptr;
  if (shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)) == S_OK) {
    file->Save(link, TRUE);
    file->Release();
  }
  shellLink->Release();
}

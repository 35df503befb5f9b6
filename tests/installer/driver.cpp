// tamsine_installer_driver.exe: drives the installer under wine for the tests. Each argument group is
// one step, run in order; what it finds is printed one line per step, so the test compares text.
//
//   folders CPF CPF86        the values behind COMMONPROGRAMFILES and COMMONPROGRAMFILES(X86) for the
//                            programs started next (wine sets both from the registry at process start)
//   flstudio VALUE | flstudio-none | flstudio-number   the host's per-user registry value
//   mkdir PATH | mkfile PATH | rm PATH
//   start PATH               starts the installer
//   dialog                   waits for the next installer dialog: "dialog: agreement|components"
//   list                     every control of that dialog: "ID CLASS enabled|disabled checked? "TEXT""
//   click ID                 clicks a control of the dialog
//   close                    the close box and Escape on the dialog
//   message                  waits for a message box, prints "message: CAPTION | TEXT" and presses OK
//   exit                     waits for the installer to end: "exit: CODE"
//   file PATH                "file: SIZE CHECKSUM" (FNV-1a, low 32 bits) or "file: missing"
//   shortcut PATH            "shortcut: TARGET | DESCRIPTION" or "shortcut: none"
//   shot PATH                a picture of the dialog as a 24-bit BMP file, for looking at
// Paths may begin with {appdata} or {startmenu}, the known folders of the installer.
#include <windows.h>
#include <knownfolders.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

// The steps share these two variables. "start" fills g_process and clears g_dialog, the window
// search filters by this process id, "dialog" stores what it found in g_dialog, and list, click,
// close and shot then act on that window. A script therefore has to start the installer before it
// waits for windows, and has to wait for a dialog before it clicks in it.
static PROCESS_INFORMATION g_process;
static HWND g_dialog;
// Compared with the whole window title to tell the installer's dialogs from its message boxes,
// which have the same window class.
static const wchar_t kTitle[] = L"Tamsine Synthesizer Installer";

// Writes one line of plain ASCII. CR and LF become the visible characters \r and \n, so a text of
// several lines still takes one line of output and the test can compare by line. Characters from
// 0x80 up become '?'.
static void Print(const std::wstring &line) {
  std::string out;
  for (wchar_t c : line) {
    if (c == L'\r') out += "\\r";
    else if (c == L'\n') out += "\\n";
    else if (c < 0x80) out += char(c);
    else out += '?';
  }
  printf("%s\n", out.c_str());
  // Output to a pipe is buffered in blocks; flushing after each line hands it on even if a later
  // step hangs or the driver is killed.
  fflush(stdout);
}

// Replaces a known-folder token at the very start of the path: "{appdata}\X" becomes the roaming
// folder followed by "\X". A token elsewhere in the path is left as it is, and so is the whole
// path if the folder cannot be found.
static std::wstring Expand(std::wstring path) {
  const struct {
    const wchar_t *token;
    const KNOWNFOLDERID *id;
  } kTokens[] = {{L"{appdata}", &FOLDERID_RoamingAppData}, {L"{startmenu}", &FOLDERID_StartMenu}};
  for (const auto &t : kTokens) {
    if (path.rfind(t.token, 0) != 0) continue;
    wchar_t *folder = nullptr;
    if (SHGetKnownFolderPath(*t.id, 0, nullptr, &folder) == S_OK) path = folder + path.substr(wcslen(t.token));
    // The shell allocates the string, and the caller frees it whether or not the call succeeded;
    // freeing null does nothing.
    CoTaskMemFree(folder);
  }
  return path;
}

// Writes one machine-wide folder value as text. The size is in bytes and includes the ending null,
// so "C" is stored as 4 bytes. If the key cannot be opened, nothing is changed and nothing is
// printed.
static void SetFolderValue(const wchar_t *name, const std::wstring &value) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_SET_VALUE, &key))
    return;
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Covers three states of the host's value. Null with number false deletes the key, number true
// stores a DWORD so that the value exists with the wrong type, and otherwise the text is stored
// with its ending null. The text pointer is not read when number is true.
static void SetHostValue(const std::wstring *value, bool number) {
  const wchar_t *path = L"SOFTWARE\\Image-Line\\Shared\\Paths";
  if (!value && !number) {
    RegDeleteKeyW(HKEY_CURRENT_USER, path);
    return;
  }
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) return;
  if (number) {
    const DWORD one = 1;
    RegSetValueExW(key, L"FL Studio", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), 4);
  } else {
    RegSetValueExW(key, L"FL Studio", 0, REG_SZ, reinterpret_cast<const BYTE *>(value->c_str()),
                   DWORD((value->size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

// Carries the question into the EnumWindows callback and the answer back out; found stays null
// when no window matches.
struct Search {
  bool wantDialog;
  HWND found;
};

// Returning TRUE goes on to the next window, and FALSE ends the enumeration with the match in
// search->found.
static BOOL CALLBACK FindWindowOfInstaller(HWND window, LPARAM parameter) {
  Search *search = reinterpret_cast<Search *>(parameter);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != g_process.dwProcessId || !IsWindowVisible(window)) return TRUE;
  wchar_t className[64], title[128];
  GetClassNameW(window, className, 64);
  GetWindowTextW(window, title, 128);
  // Windows gives this class to ordinary dialogs and to message boxes alike, so only the title can
  // tell the two apart.
  if (wcscmp(className, L"#32770") != 0) return TRUE;
  const bool isDialog = wcscmp(title, kTitle) == 0;
  // The dialog already in g_dialog does not count as a new one. Without that, a "dialog" step
  // right after a click could return the old window while it is still closing.
  if (isDialog != search->wantDialog || (isDialog && window == g_dialog)) return TRUE;
  search->found = window;
  return FALSE;
}

// Looks for the window up to 600 times with 50 ms between, about 30 seconds. Null means either
// that the time ran out or that the installer has ended.
static HWND WaitForWindow(bool dialog) {
  for (int i = 0; i < 600; i++) {
    Search search = {dialog, nullptr};
    EnumWindows(FindWindowOfInstaller, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      Sleep(100);  // let the dialog finish its initialisation
      return search.found;
    }
    // This wait is also the pause between two looks. It returns early when the process ends, so
    // "dialog: none" after Cancel does not cost the full 30 seconds.
    if (WaitForSingleObject(g_process.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Sends WM_GETTEXT because GetWindowTextW does not fetch the text of a control in another process.
// A window that does not answer within 2 seconds gives an empty string, and text beyond 4095
// characters is cut off.
static std::wstring TextOf(HWND window) {
  wchar_t text[4096];
  text[0] = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 2000, nullptr);
  return text;
}

static BOOL CALLBACK ListControl(HWND control, LPARAM) {
  wchar_t className[64];
  GetClassNameW(control, className, 64);
  std::wstring line = std::to_wstring(GetDlgCtrlID(control)) + L" " + className + L" " +
                      (IsWindowEnabled(control) ? L"enabled" : L"disabled");
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  // The low four bits of a button's style hold its kind, so push buttons get no checked or
  // unchecked word. Class names are compared without regard to case, as Windows treats them.
  if (_wcsicmp(className, L"Button") == 0 && (style & 0xF) == BS_AUTOCHECKBOX) {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, 2000, &state);
    line += state == BST_CHECKED ? L" checked" : L" unchecked";
  }
  Print(line + L" \"" + TextOf(control) + L"\"");
  return TRUE;
}

struct MessageText {
  std::wstring text;
};

// Keeps the longest Static text in the box. The icon of a message box is a Static control too, and
// comparing lengths keeps it from replacing the message.
static BOOL CALLBACK FindMessageText(HWND control, LPARAM parameter) {
  wchar_t className[64];
  GetClassNameW(control, className, 64);
  const std::wstring text = TextOf(control);
  auto *m = reinterpret_cast<MessageText *>(parameter);
  if (_wcsicmp(className, L"Static") == 0 && text.size() > m->text.size()) m->text = text;
  return TRUE;
}

// A click whose handler opens a message box does not return until that box is closed. The 500 ms
// limit lets the driver go on to the "message" step that closes it.
static void Click(HWND window) {
  DWORD_PTR result;
  SendMessageTimeoutW(window, BM_CLICK, 0, 0, SMTO_NORMAL, 500, &result);
  Sleep(50);
}

// Copies the window's rectangle from the screen, so anything lying over the dialog is in the
// picture as well. The positive height makes the bitmap bottom-up, which is the row order of the
// file, so the bits can be written unchanged.
static void Shot(HWND window, const std::wstring &path) {
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // GDI may still be holding the copy in its batch; it has to be finished before the bits are read
  // directly.
  GdiFlush();
  // BMP rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes, and (303 + 3) &
  // ~3 gives 304.
  const DWORD stride = (width * 3 + 3) & ~3, size = stride * height;
  BITMAPFILEHEADER file = {0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                           sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(out, &file, sizeof file, &written, nullptr);
  WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr);
  WriteFile(out, bits, size, &written, nullptr);
  CloseHandle(out);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

int wmain(int argc, wchar_t **argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (int i = 1; i < argc; i++) {
    const std::wstring step = argv[i];
    // Takes the following argument and moves i past it, so that the loop does not read it as a
    // step. Past the end it gives an empty string.
    auto next = [&]() -> std::wstring { return i + 1 < argc ? argv[++i] : L""; };
    if (step == L"folders") {
      SetFolderValue(L"CommonFilesDir", next());
      SetFolderValue(L"CommonFilesDir (x86)", next());
    } else if (step == L"flstudio") {
      const std::wstring value = next();
      SetHostValue(&value, false);
    } else if (step == L"flstudio-none") {
      SetHostValue(nullptr, false);
    } else if (step == L"flstudio-number") {
      SetHostValue(nullptr, true);
    } else if (step == L"mkdir") {
      const std::wstring path = Expand(next());
      // Creates each folder along the path, starting after the drive's "C:\". For "C:\a\b", k = 4
      // creates "C:\a" and k = 6, the end, creates "C:\a\b". A folder that already exists makes
      // its call fail, which is ignored.
      for (size_t k = 3; k <= path.size(); k++)
        if (k == path.size() || path[k] == L'\\') CreateDirectoryW(path.substr(0, k).c_str(), nullptr);
    } else if (step == L"mkfile") {
      CloseHandle(CreateFileW(Expand(next()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    } else if (step == L"rm") {
      DeleteFileW(Expand(next()).c_str());
    } else if (step == L"start") {
      // Quoted because the path may contain spaces. CreateProcessW may write into the command
      // line, so it gets this string's own buffer.
      std::wstring command = L"\"" + next() + L"\"";
      STARTUPINFOW startup = {};
      startup.cb = sizeof startup;
      // A window handle of an earlier installer could be reused by the new one, and its first
      // dialog would then be skipped as already seen.
      g_dialog = nullptr;
      if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &g_process)) {
        Print(L"start: failed " + std::to_wstring(GetLastError()));
        return 1;
      }
    } else if (step == L"dialog") {
      g_dialog = WaitForWindow(true);
      // Control 1000, the first check box, tells the components dialog from the agreement.
      Print(!g_dialog ? L"dialog: none" : GetDlgItem(g_dialog, 1000) ? L"dialog: components" : L"dialog: agreement");
    } else if (step == L"list") {
      if (g_dialog) EnumChildWindows(g_dialog, ListControl, 0);
    } else if (step == L"click") {
      const int id = _wtoi(next().c_str());
      if (g_dialog) Click(GetDlgItem(g_dialog, id));
    } else if (step == L"close") {
      PostMessageW(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      // Escape reaches a dialog as this IDCANCEL command. Both messages are posted rather than
      // sent, so the driver does not wait for a busy installer to handle them.
      PostMessageW(g_dialog, WM_COMMAND, IDCANCEL, 0);
      Sleep(200);
    } else if (step == L"message") {
      HWND box = WaitForWindow(false);
      if (!box) {
        Print(L"message: none");
        continue;
      }
      MessageText m;
      EnumChildWindows(box, FindMessageText, reinterpret_cast<LPARAM>(&m));
      wchar_t caption[128];
      GetWindowTextW(box, caption, 128);
      Print(std::wstring(L"message: ") + caption + L" | " + m.text);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      // Waits up to 2 seconds for the box to go. A message box is not remembered the way g_dialog
      // is, so a following "message" step could otherwise report the same one again.
      for (int k = 0; k < 100 && IsWindow(box); k++) Sleep(20);
    } else if (step == L"exit") {
      if (WaitForSingleObject(g_process.hProcess, 30000) != WAIT_OBJECT_0) {
        // Ends a hanging installer so that it does not outlive the test.
        TerminateProcess(g_process.hProcess, 99);
        Print(L"exit: timeout");
        continue;
      }
      DWORD code = 0;
      GetExitCodeProcess(g_process.hProcess, &code);
      Print(L"exit: " + std::to_wstring(code));
      CloseHandle(g_process.hProcess);
      CloseHandle(g_process.hThread);
    } else if (step == L"file") {
      HANDLE file = CreateFileW(Expand(next()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        Print(L"file: missing");
        continue;
      }
      // The low 32 bits of a product depend only on the low 32 bits of its factors, so a 32-bit
      // state is enough. The result must agree with PayloadChecksum, which the wine tests compare
      // it with; an empty file prints "file: 0 84222325".
      uint32_t h = 0x84222325u;
      uint64_t size = 0;
      unsigned char chunk[65536];
      DWORD got;
      while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        for (DWORD k = 0; k < got; k++) h = (h ^ chunk[k]) * 0x1b3u;
        size += got;
      }
      CloseHandle(file);
      wchar_t line[64];
      swprintf(line, 64, L"file: %llu %08x", static_cast<unsigned long long>(size), h);
      Print(line);
    } else if (step == L"shortcut") {
      const std::wstring path = Expand(next());
      IShellLinkW *link = nullptr;
      IPersistFile *file = nullptr;
      wchar_t target[MAX_PATH] = L"", description[256] = L"";
      // Each part runs only if the ones before it succeeded, so link and file are not used while
      // null. Any failure, a missing file included, ends as "shortcut: none".
      bool ok = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void **>(&link)) == S_OK &&
                link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)) == S_OK &&
                GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES && file->Load(path.c_str(), STGM_READ) == S_OK &&
                link->GetPath(target, MAX_PATH, nullptr, 0) == S_OK && link->GetDescription(description, 256) == S_OK;
      // Either pointer may have been obtained before a later part failed, so each is released on
      // its own.
      if (file) file->Release();
      if (link) link->Release();
      Print(ok ? std::wstring(L"shortcut: ") + target + L" | " + description : L"shortcut: none");
    } else if (step == L"shot") {
      const std::wstring path = next();
      if (g_dialog) Shot(g_dialog, path);
    } else {
      Print(L"unknown step: " + step);
      return 1;
    }
  }
  return 0;
}

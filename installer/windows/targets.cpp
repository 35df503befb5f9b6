// The install targets: each installs its files or, for an uninstall, deletes them.
#include "installer/windows/installer.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>

// Turns the selected targets into file paths and either extracts payload entries to them or
// deletes the files. Installing reports trouble through a message and g_installFailed, which stops
// later steps. Uninstalling skips folders it cannot find and collects files that resist deletion
// in g_leftovers, which the uninstall button reads after all targets have run.
static const wchar_t kInaccessible[] = L"The installation folder was inaccessible. Tamsine could not be installed.";

static wchar_t g_leftovers[4096];

const wchar_t *InstallerUninstallLeftovers() { return g_leftovers; }

// Deleting a file that is not there is silent; one that stays is reported.
static void RemoveInstalledFile(const wchar_t *path) {
  if (DeleteFileW(path)) return;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
  // The 3 covers the line break and the terminator. A path that no longer fits is left out whole,
  // never cut.
  if (wcslen(g_leftovers) + wcslen(path) + 3 < sizeof g_leftovers / sizeof *g_leftovers) {
    wcscat(g_leftovers, L"\r\n");
    wcscat(g_leftovers, path);
  }
}

// The capacity includes the terminator, so two texts of 150 characters do not fit in 300. On
// failure the output is left untouched.
static bool Join(wchar_t *out, size_t capacity, const wchar_t *a, const wchar_t *b) {
  if (wcslen(a) + wcslen(b) + 1 > capacity) return false;
  wcscpy(out, a);
  wcscat(out, b);
  return true;
}

static void Fail(HWND window) {
  InstallerMessage(window, kInaccessible, nullptr);
  g_installFailed = 1;
}

// Takes a mask, so one call can handle both files: installing passes one bit at a time,
// uninstalling passes both.
void InstallCLAPTarget(HWND window, unsigned bits, TargetAction action) {
  static const struct {
    unsigned bit;
    const wchar_t *variable, *file;
    const char *entry;
  } kFiles[] = {
      {kTargetClap64, L"COMMONPROGRAMFILES", L"\\CLAP\\Tamsine.clap", "bin/target_cl64"},
      {kTargetClap32, L"COMMONPROGRAMFILES(X86)", L"\\CLAP\\Tamsine (32-bit).clap", "bin/target_cl32"},
  };
  for (const auto &f : kFiles) {
    if (!(bits & f.bit)) continue;
    // Each file asks only of its own folder, so a 64-bit-only install does not depend on the 32-bit one.
    wchar_t folder[250], path[300];
    const size_t length = InstallerFolderVariable(f.variable, folder);
    if (length < 1 || length > 240 || !Join(path, 300, folder, f.file)) {
      // For an uninstall, no usable folder simply means there is nothing to delete. The loop goes
      // on to the other file in either case.
      if (action == TargetAction::Install) Fail(window);
      continue;
    }
    if (action == TargetAction::Install)
      PayloadExtractUnlessFailed(InstallerPayloadSystem(window), InstallerPayloadStore(), path, f.entry);
    else
      RemoveInstalledFile(path);
  }
}

void InstallFLStudioTarget(HWND window, TargetAction action) {
  // Applies to an uninstall as well, so a failure recorded earlier leaves these files alone.
  if (g_installFailed) return;
  wchar_t folder[256], base[320], path[340];
  if (!InstallerFLStudioFolder(folder, 256)) {
    if (action == TargetAction::Install)
      InstallerMessage(window,
                       L"No FL Studio installation was found. Make sure you have installed the latest version of "
                       L"FL Studio.",
                       nullptr);
    return;
  }
  // The results of Join can go unchecked here: at most 255 + 35 characters go into 320 units, and
  // 15 more for the longer file name still fit in 340.
  Join(base, 320, folder, L"\\Plugins\\Fruity\\Generators\\Tamsine\\");
  const wchar_t *const files[2] = {L"Tamsine_x64.dll", L"Tamsine.dll"};
  const char *const entries[2] = {"bin/target_fl64", "bin/target_fl32"};
  for (int i = 0; i < 2; i++) {
    Join(path, 340, base, files[i]);
    if (action == TargetAction::Install)
      PayloadExtractUnlessFailed(InstallerPayloadSystem(window), InstallerPayloadStore(), path, entries[i]);
    else
      RemoveInstalledFile(path);
  }
  // Removes the folder only if it is empty, so anything else stored there survives.
  if (action == TargetAction::Uninstall) RemoveDirectoryW(base);
}

void InstallStandaloneTarget(HWND window, TargetAction action) {
  wchar_t *appData = nullptr, *startMenu = nullptr;
  // The limit of 260 lets the joins below go unchecked: the program path reaches at most 260 + 18
  // + 23 = 301 characters of its 340 units.
  const bool found = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &appData) == S_OK &&
                     SHGetKnownFolderPath(FOLDERID_StartMenu, 0, nullptr, &startMenu) == S_OK &&
                     wcslen(appData) <= 260 && wcslen(startMenu) <= 260;
  wchar_t folder[300], program[340], link[340];
  if (found) {
    Join(folder, 300, appData, L"\\VarnuAudioPlugins");
    Join(program, 340, folder, L"\\Tamsine Standalone.exe");
    Join(link, 340, startMenu, L"\\Programs\\Tamsine Standalone.lnk");
  }
  // Freed only after the paths are built from them, and on every way out. CoTaskMemFree accepts
  // null, which covers a lookup that failed or was never made.
  CoTaskMemFree(appData);
  CoTaskMemFree(startMenu);
  if (!found) {
    if (action == TargetAction::Install) Fail(window);
    return;
  }
  if (action == TargetAction::Uninstall) {
    RemoveInstalledFile(program);
    RemoveInstalledFile(link);
    return;
  }
  // An existing folder makes this fail harmlessly, so the result is ignored.
  CreateDirectoryW(folder, nullptr);
  if (g_installFailed) return;
  PayloadExtract(InstallerPayloadSystem(window), InstallerPayloadStore(), program, "bin/target_st64");
  // Without this test a failed extraction would leave a Start-menu link to a program that is not
  // there.
  if (!g_installFailed) ShortcutCreate(program, link, L"The standalone version of Tamsine.");
}

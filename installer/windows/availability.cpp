// Where the versions go: the folder variables and the FL Studio folder from the host's registry value.
#include <cwchar>

#include "installer/host_folder.h"
#include "installer/windows/installer.h"

size_t InstallerFolderVariable(const wchar_t *name, wchar_t *out) {
  const DWORD length = GetEnvironmentVariableW(name, out, 250);
  if (length == 0 || length >= 250) {
    out[0] = 0;
    return 0;
  }
  return length;
}

bool InstallerFLStudioFolder(wchar_t *folder, size_t capacity) {
  // Another program's key: opened for reading only, never created.
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Image-Line\\Shared\\Paths", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  wchar_t value[251];
  DWORD type = 0, size = 500;
  const LONG status = RegQueryValueExW(key, L"FL Studio", nullptr, &type, reinterpret_cast<BYTE *>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ || size > 500) return false;
  if (!InstallerHostFolderFromValue(reinterpret_cast<const char16_t *>(value), size / 2,
                                    reinterpret_cast<char16_t *>(folder), capacity))
    return false;
  wchar_t probe[256];
  if (wcslen(folder) + 2 > 256) return false;
  wcscpy(probe, folder);
  wcscat(probe, L"\\");
  const DWORD attributes = GetFileAttributesW(probe);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The payload store as linked into the program (the generated assembly places it in read-only data),
// and the Win32 side of writing its files.
#include <cwchar>

#include "installer/windows/installer.h"

// Supplies the two things the payload code needs on Windows: the bytes linked into the program,
// and a table of functions that show a message, exit, create folders and write a file. The store
// is described by start and end symbols, and the table also carries a pointer to g_installFailed,
// the flag that the install targets test between steps.
extern "C" const uint8_t tamsine_payload_pool[], tamsine_payload_pool_end[];
extern "C" const uint8_t tamsine_payload_directory[], tamsine_payload_directory_end[];
extern "C" const uint8_t tamsine_payload_is_test;

const PayloadStore *InstallerPayloadStore() {
  static const PayloadStore store = {tamsine_payload_pool, uint64_t(tamsine_payload_pool_end - tamsine_payload_pool),
                                     tamsine_payload_directory,
                                     uint64_t(tamsine_payload_directory_end - tamsine_payload_directory)};
  return &store;
}

bool InstallerPayloadIsTest() { return tamsine_payload_is_test != 0; }

// Widens byte by byte, which is right for ASCII text, and cuts the message after 255 characters to
// leave room for the terminator.
static void ShowMessage(void *owner, const char *text) {
  wchar_t wide[256];
  size_t i = 0;
  for (; text[i] && i + 1 < 256; i++) wide[i] = wchar_t(uint8_t(text[i]));
  wide[i] = 0;
  InstallerMessage(static_cast<HWND>(owner), wide, nullptr);
}

static void Exit(int code) { ExitProcess(UINT(code)); }

// Creates each folder above the last backslash, outermost first: for C:\A\B\x.dll it tries C:,
// C:\A and C:\A\B. Results are ignored because existing folders fail too; a folder that is really
// missing shows up when the file is created.
static void CreateFoldersAlong(const wchar_t *path) {
  wchar_t prefix[MAX_PATH * 2];
  const size_t length = wcslen(path);
  if (length >= MAX_PATH * 2) return;
  for (size_t i = 1; i < length; i++) {
    if (path[i] != L'\\') continue;
    wmemcpy(prefix, path, i);
    prefix[i] = 0;
    CreateDirectoryW(prefix, nullptr);
  }
}

// Writes beside the target and renames at the end, so a failed write leaves an existing file as it
// was.
static bool WriteFileReplacing(const wchar_t *path, const uint8_t *bytes, size_t length) {
  static const wchar_t kSuffix[] = L".tamsine-partial";
  wchar_t partial[MAX_PATH * 2];
  if (wcslen(path) + wcslen(kSuffix) >= MAX_PATH * 2 || length > MAXDWORD) return false;
  wcscpy(partial, path);
  wcscat(partial, kSuffix);
  HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes, DWORD(length), &written, nullptr) && written == length;
  ok = FlushFileBuffers(file) && ok;
  ok = CloseHandle(file) && ok;
  // Reached only after the handle is closed, as the file was opened without sharing and could not
  // be renamed before.
  ok = ok && MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(partial);
  return ok;
}

// Every call refills and returns the same record, so a later call with another owner also changes
// it for earlier callers.
const PayloadSystem *InstallerPayloadSystem(HWND owner) {
  static PayloadSystem system;
  system = {owner, &g_installFailed, ShowMessage, Exit, CreateFoldersAlong, WriteFileReplacing};
  return &system;
}

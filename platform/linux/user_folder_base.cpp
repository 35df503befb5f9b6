/*
 * Picks the documents folder from the environment, falling back to the current folder, and returns
 * a fresh wide string in each case.
 */
#include "platform/linux/user_folder_base.h"

#include <cstdlib>
#include <string>

WideChar *LinuxUserFolderBase() {
  const char *documents = getenv("XDG_DOCUMENTS");
  if (documents && *documents) return WideStringFromBytes(documents, -1);
  const char *home = getenv("HOME");
  if (home && *home) {
    std::string base = std::string(home) + "/Documents";
    return WideStringFromBytes(base.data(), static_cast<int64_t>(base.size()));
  }
  return WideStringFromBytes(".", 1);
}

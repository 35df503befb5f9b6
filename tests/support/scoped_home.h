// A fresh HOME for one test, with the folder the settings file lives in; the old HOME comes back, and
// the folder goes, when the test ends.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

struct ScopedHome {
  TempFolder folder;
  std::optional<std::string> saved;

  ScopedHome() {
    if (const char *home = getenv("HOME")) saved = home;
    setenv("HOME", folder.path.c_str(), 1);
    mkdir(folder.File(".config").c_str(), 0775);
    mkdir(folder.File("Library").c_str(), 0775);
    mkdir(folder.File("Library/Preferences").c_str(), 0775);
  }
  ~ScopedHome() {
    if (saved) setenv("HOME", saved->c_str(), 1);
    else unsetenv("HOME");
  }
};

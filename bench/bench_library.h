// A sample library for a benchmark: a temporary HOME whose settings name a library folder in it, all
// removed when the record goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/settings.h"

struct BenchLibrary {
  std::string root;

  bool Make() {
    char pattern[] = "/tmp/tamsine-bench.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    root = pattern;
    std::filesystem::create_directories(root + "/.config");
    std::filesystem::create_directories(root + "/library");
    setenv("HOME", root.c_str(), 1);
    WideChar *library = WideStringFromBytes((root + "/library").c_str(), -1);
    SettingsSetString(kSettingUserContentStore, library);
    free(library);
    return true;
  }
  ~BenchLibrary() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

// A fresh folder under /tmp for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct TempFolder {
  std::string path;

  TempFolder() {
    char pattern[] = "/tmp/tamsine-test.XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }

  std::string File(const std::string &name) const { return path + "/" + name; }

  void Write(const std::string &name, const std::string &bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }

  // The temporary files of unfinished saves (runtime/file_replace.h) left in `folder`.
  int SaveLeftovers(const std::string &folder = "") const {
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder.empty() ? path : File(folder))) {
      if (entry.path().filename().string().rfind(".tamsine-", 0) == 0) count++;
    }
    return count;
  }

  std::string Read(const std::string &name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

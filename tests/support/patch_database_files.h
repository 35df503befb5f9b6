// Fixtures of the patch database: a fresh HOME whose settings name a user patch folder, patch files
// written into it, and database files written byte by byte as their layout describes them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/factory_files.h"
#include "runtime/hash.h"
#include "runtime/settings.h"
#include "tests/support/patch_file_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"

// The bytes of a database file.
struct DatabaseBytes {
  std::string bytes;

  explicit DatabaseBytes(uint64_t version = 1) { Number(version, 8); }

  void Number(uint64_t value, int count) {
    for (int i = 0; i < count; i++) bytes += (char)(value >> (8 * i));
  }
  DatabaseBytes &Header(uint64_t hash, uint8_t stars, uint8_t kind, uint64_t pathLength, uint64_t infoLength,
                        uint64_t dateLength) {
    Number(hash, 8);
    bytes += (char)stars;
    bytes += (char)kind;
    Number(0, 2);
    Number(pathLength, 2);
    bytes += (char)infoLength;
    bytes += (char)dateLength;
    return *this;
  }
  DatabaseBytes &Rating(uint64_t hash, uint8_t stars) { return Header(hash, stars, 0, 0, 0, 0); }
  DatabaseBytes &Patch(uint64_t hash, uint8_t stars, const std::string &path, const std::string &info = "??",
                       const std::string &date = "2024/05/06, 07:08") {
    Header(hash, stars, 1, path.size(), info.size(), date.size());
    bytes += path + info + date;
    return *this;
  }
};

// A HOME of its own with "UserPatches" set to its folder "Patches".
struct PatchDatabaseHome {
  TempFolder home;
  std::string patches = home.File("Patches");

  PatchDatabaseHome() {
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
    mkdir(patches.c_str(), 0775);
    SettingsSetString(kSettingUserPatches, Wide(patches).get());
  }

  std::string Path(const std::string &relative) const { return patches + "/" + relative; }

  // A loadable patch file whose first value is `value` (so its hash is its own), in folders made as
  // needed; returns the file's hash.
  uint64_t WritePatch(const std::string &relative, float value = 0.5f, const std::string &name = "Built") const {
    std::string path = Path(relative);
    for (size_t slash = patches.size() + 1; (slash = path.find('/', slash)) != std::string::npos; slash++) {
      mkdir(path.substr(0, slash).c_str(), 0775);
    }
    PatchFileBuilder patch;
    patch.name = name;
    patch.values[0] = value;
    std::string bytes = patch.Bytes();
    home.Write(path.substr(home.path.size() + 1), bytes);
    return HashFNV1a64(bytes.data(), bytes.size(), nullptr, 0);
  }

  std::string Main() const { return home.Read("Patches/Patch Database.dat"); }
  std::string Backup() const { return home.Read("Patches/Patch Database Backup.dat"); }
  void WriteMain(const std::string &bytes) const { home.Write("Patches/Patch Database.dat", bytes); }
  void WriteBackup(const std::string &bytes) const { home.Write("Patches/Patch Database Backup.dat", bytes); }
};

// The factory patches of the pack.
inline uint64_t FactoryPatchCount() {
  uint64_t count = 0;
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    if (std::string(factoryFiles[row].path).rfind("patches/", 0) == 0) count++;
  }
  return count;
}

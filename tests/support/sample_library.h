// A sample library for one test: a fresh HOME whose settings name a fresh library folder, the recording
// test platform reset, and an empty sample database; all removed when the test ends.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "runtime/file.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"

class SampleLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
    SettingsSetString(kSettingUserContentStore, Wide(library.path).get());
    TestPlatformReset();
    SampleDatabaseFree();
  }
  void TearDown() override {
    FileSetFaultHook(nullptr);
    SampleDatabaseFree();
  }

  // The names of the files in the library folder.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(library.path)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The messages shown since the last reset.
  std::vector<std::string> Errors() const {
    std::vector<std::string> messages;
    for (const auto &arguments : TestPlatformCallsOf("DialogShowError")) messages.push_back(arguments[0]);
    return messages;
  }

  TempFolder home;
  TempFolder library;
};

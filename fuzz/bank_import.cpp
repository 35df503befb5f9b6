// Imports arbitrary bytes as a bank, answering the question "Yes": whatever the file holds, the import
// ends with one of its messages or none, and writes nothing outside the new folder of the user patch
// folder (and the patch database's files there) and the sample library.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/bank.h"
#include "fuzz/fuzz_instance.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

struct Place {
  std::string root, patches, library, bank;
};

const Place &Folders() {
  static Place place = [] {
    char pattern[] = "/tmp/tamsine-fuzz-bank.XXXXXX";
    Place p;
    p.root = mkdtemp(pattern);
    p.patches = p.root + "/patches";
    p.library = p.root + "/library";
    p.bank = p.root + "/In_put.synthbank";
    fs::create_directories(p.root + "/home/.config");
    fs::create_directories(p.patches);
    fs::create_directories(p.library);
    setenv("HOME", (p.root + "/home").c_str(), 1);
    WideChar *patches = WideStringFromBytes(p.patches.c_str(), -1);
    WideChar *library = WideStringFromBytes(p.library.c_str(), -1);
    SettingsSetString(kSettingUserPatches, patches);
    SettingsSetString(kSettingUserContentStore, library);
    free(patches);
    free(library);
    bankFinishedPause = 0;
    return p;
  }();
  return place;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const Place &place = Folders();
  static bool cleanedAtExit = [] { return atexit([] { fs::remove_all(Folders().root); }) == 0; }();
  (void)cleanedAtExit;
  MyPlugin *plugin = FuzzInstance();
  FILE *file = fopen(place.bank.c_str(), "wb");
  if (!file || fwrite(data, 1, size, file) != size) abort();
  fclose(file);
  TestPlatformReset();
  TestPlatformAnswerQuestion(true);
  WideChar *bank = WideStringFromBytes(place.bank.c_str(), -1);
  BankImport(plugin, bank);
  free(bank);
  free(plugin->workerMessage);
  plugin->workerMessage = nullptr;
  // Only the bank's own folder may have appeared among the patches, beside the patch database's files.
  for (const auto &entry : fs::directory_iterator(place.patches)) {
    std::string name = entry.path().filename().string();
    if (name != "In put" && name != "Patch Database.dat" && name != "Patch Database Backup.dat") abort();
  }
  for (const auto &entry : fs::directory_iterator(place.root)) {
    std::string name = entry.path().filename().string();
    if (name != "patches" && name != "library" && name != "home" && name != "In_put.synthbank") abort();
  }
  fs::remove_all(place.patches + "/In put");
  for (const auto &entry : fs::directory_iterator(place.library)) fs::remove_all(entry.path());
  SampleDatabaseFree();
  SampleDatabaseLoad();
  return 0;
}

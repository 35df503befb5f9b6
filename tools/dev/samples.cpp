// tamsine-dev: the resource pack's factory files and the sample library.
#include "tools/dev/dev.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/platform.h"
#include "runtime/factory_files.h"
#include "runtime/file.h"
#include "runtime/sample_database.h"
#include "instance/sample_import.h"
#include "runtime/settings.h"
#include "runtime/text_escape.h"
#include "runtime/wav_decode.h"

namespace {

// The library folder for this run. The sample library finds its folder through the setting
// "UserContentStore", so the run gets a settings file of its own in a fresh HOME, leaving the user's
// settings untouched; it is made in $TMPDIR (else /tmp) and removed at exit, and when a signal stops
// the run. The paths are made before any signal can come, because a handler may only unlink and
// remove folders.
char devHome[PATH_MAX];
// The settings file, then the folders the two systems keep it in, innermost first.
char devHomePaths[4][PATH_MAX + 64];

void DevRemoveHome() {
  unlink(devHomePaths[0]);
  for (int i = 1; i < 4; i++) rmdir(devHomePaths[i]);
  rmdir(devHome);
}

void DevRemoveHomeOnSignal(int signalNumber) {
  DevRemoveHome();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

bool DevUseLibrary(const char *folder) {
  const char *temporaryFolder = getenv("TMPDIR");
  if (!temporaryFolder || !temporaryFolder[0]) temporaryFolder = "/tmp";
  if (snprintf(devHome, sizeof devHome, "%s/tamsine-dev.XXXXXX", temporaryFolder) >= (int)sizeof devHome) return false;
  if (!mkdtemp(devHome) || setenv("HOME", devHome, 1) != 0) return false;
  char *settings = SettingsFilePath();
  snprintf(devHomePaths[0], sizeof devHomePaths[0], "%s", settings ? settings : "");
  free(settings);
  const char *folders[] = {"/.config", "/Library/Preferences", "/Library"};
  for (int i = 0; i < 3; i++) snprintf(devHomePaths[i + 1], sizeof devHomePaths[i + 1], "%s%s", devHome, folders[i]);
  atexit(DevRemoveHome);
  for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM}) signal(signalNumber, DevRemoveHomeOnSignal);
  mkdir(devHomePaths[1], 0700);
  mkdir(devHomePaths[3], 0700);
  mkdir(devHomePaths[2], 0700);
  WideChar *path = WideStringFromBytes(folder, -1);
  if (!path) return false;
  SettingsSetString(kSettingUserContentStore, path);
  WideChar *stored = SettingsGetString(kSettingUserContentStore, 0);
  bool same = stored && WideStringLength(stored) == WideStringLength(path) &&
              memcmp(stored, path, WideStringLength(path) * sizeof(WideChar)) == 0;
  free(path);
  free(stored);
  return same;
}

// The system's message as the one line tamsine-dev reports: its line break becomes a space.
int DevFailMessage(const char *message) {
  char line[512];
  size_t length = 0;
  for (const char *p = message; *p && length + 1 < sizeof line; p++) {
    if (*p == '\r') continue;
    line[length++] = *p == '\n' ? ' ' : *p;
  }
  line[length] = 0;
  return DevFail("%s", line);
}

// The library must be a folder that is there: the database would take any other path as empty.
bool DevIsLibraryFolder(const char *folder) {
  struct stat status;
  if (stat(folder, &status) == 0 && S_ISDIR(status.st_mode)) return true;
  DevFail("cannot read the library folder '%s'%s", folder, access(folder, F_OK) == 0 ? ": not a folder" : "");
  return false;
}


}  // namespace

int DevCommandPackList(int argc, char **) {
  if (argc != 0) return DevFail("usage: pack-list");
  ResPackLoad();
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    printf("%s\t%" PRIu64 "\n", factoryFiles[row].path, factoryFiles[row].size);
  }
  return 0;
}

int DevCommandSampleImport(int argc, char **argv) {
  const char *file = nullptr, *library = nullptr;
  char name[256] = {};
  bool named = false, wavetable = false;
  int root = 60, subcategory = 0;
  for (int i = 0; i < argc; i++) {
    bool hasValue = i + 1 < argc;
    if (strcmp(argv[i], "--library") == 0 && hasValue) {
      library = argv[++i];
    } else if (strcmp(argv[i], "--name") == 0 && hasValue) {
      snprintf(name, sizeof name, "%s", argv[++i]);
      named = true;
    } else if (strcmp(argv[i], "--root") == 0 && hasValue) {
      root = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--subcategory") == 0 && hasValue) {
      subcategory = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--wavetable") == 0) {
      wavetable = true;
    } else if (!file && argv[i][0] != '-') {
      file = argv[i];
    } else {
      return DevFail("unexpected argument '%s'", argv[i]);
    }
  }
  if (!file || !library) return DevFail("usage: sample-import FILE --library DIR [--name NAME] ...");
  if (root < 0 || root > 127) return DevFail("the root key must be 0 to 127");
  if (subcategory < 0 || subcategory > 9) return DevFail("the subcategory must be 0 to 9");
  if (!DevRefuseIrregularFile(file) || !DevIsLibraryFolder(library)) return 1;
  if (!DevUseLibrary(library)) return DevFail("the library folder could not be stored in the settings");

  WideChar *path = WideStringFromBytes(file, -1);
  if (!path) return DevFail("out of memory");
  bool isSFZ = SampleImportIsSFZ(path);
  if (!named) {
    WideChar defaultName[256];
    SampleImportDefaultName(path, defaultName);
    char *narrow = WideStringToNarrow(defaultName, -1);
    snprintf(name, sizeof name, "%s", narrow ? narrow : "untitled");
    free(narrow);
  }
  // The checks of the import page, in its order.
  uint8_t *bytes;
  uint64_t size;
  const char *refusal = SampleImportReadFile(path, isSFZ, &bytes, &size);
  free(path);
  if (refusal) return DevFailMessage(refusal);

  const char *slash = strrchr(file, '/');
  WideChar *folder = WideStringFromBytes(file, slash ? slash - file + 1 : 0);
  WideChar *wideName = WideStringFromBytes(name, -1);
  uint64_t identifier = 0;
  const char *message =
      SampleDatabaseImport(bytes, size, wideName, root, subcategory,
                           wavetable ? kSampleResourceWavetable : kSampleResourceSample, &identifier, false, isSFZ,
                           folder);
  free(bytes);
  free(folder);
  free(wideName);
  if (message) return DevFailMessage(message);
  printf("%.16" PRIX64 "\n", identifier);
  return 0;
}

int DevCommandSampleList(int argc, char **argv) {
  if (argc != 2 || strcmp(argv[0], "--library") != 0) return DevFail("usage: sample-list --library DIR");
  if (!DevIsLibraryFolder(argv[1])) return 1;
  if (!DevUseLibrary(argv[1])) return DevFail("the library folder could not be stored in the settings");
  ResPackLoad();
  SampleDatabaseLoad();
  for (uint64_t i = 0; i < sampleDatabase.count; i++) {
    const SampleEntry *entry = &sampleDatabase.entries[i];
    printf("%.16" PRIX64 "\t%d\t%d\t", entry->identifier, entry->category, entry->subcategory);
    TextWriteEscaped(stdout, entry->name, strlen(entry->name), false);
    putchar('\n');
  }
  SampleDatabaseFree();
  return 0;
}

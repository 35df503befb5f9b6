// The sample database: every sample of the factory index (in the resource pack) and of the user's
// sample library index ("index.ini" in the folder of the setting "UserContentStore"), held in one
// program-wide array sorted by identifier. It is never patched in place: every change to the user index
// is followed by a free and a reload.
//
// Index text: one section per sample named by its identifier in 16 hexadecimal digits, with the keys
// "category" ("sample" or "wavetable"), "subcategory" (0-9) and "name".
//
// The user edits (move, rename, delete) first copy the index to "index_backup.ini", then write the new
// text to "index_new.ini" and rename it over "index.ini", so a failed write leaves the index as it was.
// Used from the UI thread and the bank worker, never at once; nothing is locked.
#pragma once

#include "runtime/wide_string.h"

#include <cstddef>
#include <cstdint>

struct MyPlugin;
struct MenuContext;

constexpr int kSampleNameMaximum = 235;  // bytes of a name before a uniqueness suffix
constexpr uint64_t kSampleUserIndexCap = 0x10000000;  // the user index is read only below this size
constexpr int kSampleNameBufferSize = 256;

struct SampleEntry {
  char *name;  // owned by the database
  uint64_t identifier;
  int32_t category;  // 1 sample, 2 wavetable, 0 when the index gave neither
  int32_t subcategory;
  uint8_t factory;
};

// The database: every library entry, factory and user, sorted by identifier after a load.
struct SampleDatabase {
  SampleEntry *entries;
  uint64_t count;
  uint64_t capacity;
};
extern SampleDatabase sampleDatabase;

// Reads the factory index and the user index (no message when either is missing) and sorts by identifier.
void SampleDatabaseLoad();
void SampleDatabaseFree();
// Adds the entries of one index text; `text` is writable and has a spare byte after `length`.
void SampleDatabaseParseIndex(char *text, uint64_t length, bool factory);
// Appends one entry (a copy of the name); an entry without a name is not added.
void SampleDatabaseAddEntry(const char *name, uint64_t identifier, int32_t category, int32_t subcategory,
                            bool factory);
int SampleDatabaseCompareId(const void *a, const void *b);
// Copies at most 235 bytes of `name` into `destination` and appends " (2)", " (3)", ... while any entry
// carries exactly that name. Line breaks become spaces, so a name cannot add lines to the index.
void SampleDatabaseUniqueName(char *destination, size_t capacity, const char *name);
// The entry with this identifier (binary search), or null; of two entries with one identifier it finds
// either.
const SampleEntry *SampleDatabaseFindById(uint64_t identifier);
// The identifier of the first entry, in database order, with exactly this name and subcategory; 0 for
// none.
uint64_t SampleDatabaseFindByName(const char *name, int32_t subcategory);
// New wide copies of the names of every entry of one resource type (category) and subcategory, sorted
// in natural order; `count` gets their number. Null (count 0) for none or without memory. Free with
// SampleDatabaseFreeNames.
WideChar **SampleDatabaseListNames(int32_t category, int32_t subcategory, uint64_t *count);
void SampleDatabaseFreeNames(WideChar **names, uint64_t count);
// Cell-by-cell comparison of two wide strings: negative, 0 or positive.
int WideStringCompare(const WideChar *a, const WideChar *b);

// Reloads, then finds the user entry: a factory entry shows `messageIfFactory`, a missing one
// `messageIfMissing`, and both give false. On success `name` points at the entry's name.
bool SampleDatabaseFindUserEntry(MyPlugin *ui, uint64_t identifier, const char *messageIfFactory,
                                 const char *messageIfMissing, const char **name);
// Copies "index.ini" to "index_backup.ini" and returns the text (owned by the caller, zero-terminated).
bool SampleDatabaseBackupIndex(MyPlugin *ui, char **text, uint64_t *length);
// Replaces "index.ini" by `text` (through a temporary file and a rename) and reloads the database.
bool SampleDatabaseWriteIndex(MyPlugin *ui, const char *text, uint64_t length);

// The user edits of the sample item menu.
void SampleDatabaseMoveSample(MyPlugin *ui, uint64_t identifier, int subcategory);
void SampleDatabaseRenamePrompt(MyPlugin *ui, uint64_t identifier);
void SampleRenameEntered(const char *text, MenuContext context);
void SampleDatabaseDeleteSample(MyPlugin *ui, uint64_t identifier);

// A new wide path: the sample library folder, "/" and `fileName`; null when no library is set.
WideChar *SampleLibraryPath(const char *fileName);
// "%.16llX.dat" of the identifier into a buffer of at least 21 bytes.
void SampleFileName(uint64_t identifier, char *out);

/*
 * Holds the table of known samples, built from the factory index and the user's "index.ini", and
 * changes the user's index by rewriting its text. Loading parses both texts into the shared
 * `sampleDatabase` and sorts it by identifier for the binary search. An edit first reloads and
 * checks the entry, then backs up the index, rewrites it item by item, replaces the file and
 * reloads. Each reload frees the old entries, so pointers to entries and their names do not
 * outlive it.
 */
#include "runtime/sample_database.h"

#include "host/platform.h"
#include "runtime/decimal.h"
#include "runtime/factory_files.h"
#include "runtime/file.h"
#include "runtime/file_replace.h"
#include "runtime/ini.h"
#include "runtime/natural_order.h"
#include "runtime/settings.h"
#include "runtime/wav_decode.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Sorted by identifier once SampleDatabaseLoad returns. SampleDatabaseAddEntry only appends, so
// entries added directly need a sort before SampleDatabaseFindById can be relied on.
SampleDatabase sampleDatabase;

namespace {

// Carries the identifier from SampleDatabaseRenamePrompt to SampleRenameEntered, which is called
// with the text and a menu context.
uint64_t renameIdentifier;  // the sample whose rename prompt is open

const char *const kIndexNotUpdated = "The sample database could not be updated.";
const char *const kBackupFailed = "A backup of the original database index could not be made.";
constexpr uint64_t kBackupCap = 30000000;

bool HexDigitValue(char c, uint64_t *value) {
  if (c >= '0' && c <= '9') *value = (uint64_t)(c - '0');
  else if (c >= 'A' && c <= 'F') *value = (uint64_t)(c - 'A' + 10);
  else if (c >= 'a' && c <= 'f') *value = (uint64_t)(c - 'a' + 10);
  else return false;
  return true;
}

// A section name of exactly 16 hexadecimal digits, upper- or lower-case.
bool ParseIdentifier(const char *text, uint64_t length, uint64_t *identifier) {
  if (length != 16) return false;
  uint64_t result = 0;
  for (int i = 0; i < 16; i++) {
    uint64_t digit;
    if (!HexDigitValue(text[i], &digit)) return false;
    // Each digit moves the earlier ones up by four bits; sixteen digits fill the 64 bits exactly.
    // The output is written only on success, so a bad name leaves the caller's identifier alone.
    result = result << 4 | digit;
  }
  *identifier = result;
  return true;
}

bool ItemIsHeader(const IniItem *item) { return item->keyLength == 0 && item->valueLength == 0; }

bool SectionIs(const IniItem *item, const char *name) {
  // Comparing the lengths first keeps memcmp inside the section and stops a mere prefix from
  // matching.
  return item->sectionLength == strlen(name) && memcmp(item->section, name, item->sectionLength) == 0;
}

bool KeyIs(const IniItem *item, const char *key) {
  return item->keyLength == strlen(key) && memcmp(item->key, key, item->keyLength) == 0;
}

bool NameTaken(const char *name) {
  for (uint64_t i = 0; i < sampleDatabase.count; i++) {
    if (strcmp(sampleDatabase.entries[i].name, name) == 0) return true;
  }
  return false;
}

// The free has to come first, because loading appends to whatever the table holds.
void ReloadDatabase() {
  SampleDatabaseFree();
  SampleDatabaseLoad();
}

// What an edit does to the index text, item by item.
enum IndexEdit { kIndexEditReplaceValue, kIndexEditDropSection };

// Re-serialises `text`; in the sample's section, `edit` replaces the value of `key` or drops every item.
// Returns a new buffer or null when memory runs out.
char *RewriteIndex(char *text, uint64_t length, uint64_t identifier, IndexEdit edit, const char *key,
                   const char *value, uint64_t *outLength) {
  char section[24];
  snprintf(section, sizeof section, "%.16" PRIX64, identifier);
  uint64_t valueLength = strlen(value);
  uint64_t capacity = length + 64, used = 0;
  char *out = (char *)malloc(capacity);
  IniItem item = {};
  item.cursor = text;
  item.remaining = length;
  // Parsing writes zeros into `text`, so the caller's buffer must be writable with its spare byte,
  // and it no longer holds the plain text afterwards.
  while (out && INIParse(&item)) {
    bool inSample = SectionIs(&item, section);
    // The header item already carries its own section name, so it is dropped along with its keys.
    if (inSample && edit == kIndexEditDropSection) continue;
    // The change goes into a copy, which leaves the parser's cursor and section undisturbed.
    IniItem written = item;
    if (inSample && !ItemIsHeader(&item) && KeyIs(&item, key)) {
      written.value = value;
      written.valueLength = valueLength;
    }
    // Room for the longest form of this item (an empty line, brackets or '=' and a line break), so that
    // the writer never cuts it short.
    uint64_t room = written.sectionLength + written.keyLength + written.valueLength + 4;
    if (capacity - used < room) {
      // `used` is at most the old capacity, so a single growth is enough for the item.
      capacity = (capacity + room) * 2;
      char *grown = (char *)realloc(out, capacity);
      // A failed realloc leaves the old block allocated, so it is freed here; the null then ends
      // the loop and is returned.
      if (!grown) free(out);
      out = grown;
      if (!out) break;
    }
    used += INIWriteItem(&written, out + used, capacity - used);
  }
  *outLength = used;
  return out;
}

// Backs up, rewrites and writes the index; shows the message of whatever failed.
bool EditIndex(MyPlugin *ui, uint64_t identifier, IndexEdit edit, const char *key, const char *value) {
  char *text;
  uint64_t length;
  // From here on `text` belongs to this function; on failure nothing was handed over and the
  // message has been shown.
  if (!SampleDatabaseBackupIndex(ui, &text, &length)) return false;
  uint64_t newLength;
  char *rewritten = RewriteIndex(text, length, identifier, edit, key, value, &newLength);
  free(text);
  if (!rewritten) {
    DialogShowError(ui, kIndexNotUpdated);
    return false;
  }
  bool written = SampleDatabaseWriteIndex(ui, rewritten, newLength);
  free(rewritten);
  return written;
}

}  // namespace

int SampleDatabaseCompareId(const void *a, const void *b) {
  uint64_t x = ((const SampleEntry *)a)->identifier, y = ((const SampleEntry *)b)->identifier;
  // A difference of two 64-bit identifiers would not fit the int result, hence the comparisons.
  return x < y ? -1 : x > y ? 1 : 0;
}

void SampleDatabaseAddEntry(const char *name, uint64_t identifier, int32_t category, int32_t subcategory,
                            bool factory) {
  if (!name || !name[0]) return;
  if (sampleDatabase.count == sampleDatabase.capacity) {
    // Grows 64, 128, 256 and so on. If that fails, the old array stays valid and only the new
    // entry is left out.
    uint64_t capacity = sampleDatabase.capacity ? sampleDatabase.capacity * 2 : 64;
    SampleEntry *grown = (SampleEntry *)realloc(sampleDatabase.entries, capacity * sizeof(SampleEntry));
    if (!grown) return;
    sampleDatabase.entries = grown;
    sampleDatabase.capacity = capacity;
  }
  // The entry needs its own copy, since the loader frees the index text after parsing.
  char *copy = strdup(name);
  if (!copy) return;
  sampleDatabase.entries[sampleDatabase.count++] = {copy, identifier, category, subcategory, (uint8_t)factory};
}

// Gathers one sample at a time and adds it at the next header or at the end of the text, because
// the category keys may follow the name. A section without a valid identifier or a name adds
// nothing.
void SampleDatabaseParseIndex(char *text, uint64_t length, bool factory) {
  IniItem item = {};
  item.cursor = text;
  item.remaining = length;
  const char *pendingName = nullptr;
  uint64_t identifier = 0;
  int32_t category = 0, subcategory = 0;
  while (INIParse(&item)) {
    if (ItemIsHeader(&item)) {
      if (pendingName) SampleDatabaseAddEntry(pendingName, identifier, category, subcategory, factory);
      pendingName = nullptr;
      identifier = 0;
      category = subcategory = 0;
    } else if (KeyIs(&item, "name")) {
      // The first name in a section wins. `pendingName` points into `text`, which therefore has to
      // stay in place until the entry is added.
      if (!pendingName && ParseIdentifier(item.section, item.sectionLength, &identifier)) pendingName = item.value;
    } else if (KeyIs(&item, "category")) {
      // Any other word leaves the category as it was, which is 0 at the start of a section.
      if (strcmp(item.value, "sample") == 0) category = kSampleResourceSample;
      if (strcmp(item.value, "wavetable") == 0) category = kSampleResourceWavetable;
    } else if (KeyIs(&item, "subcategory")) {
      subcategory = DecimalParse(item.value);
    }
  }
  // The last section has no header behind it to trigger the addition.
  if (pendingName) SampleDatabaseAddEntry(pendingName, identifier, category, subcategory, factory);
}

void SampleDatabaseLoad() {
  const uint8_t *factoryIndex;
  uint64_t factorySize;
  if (FactoryFileFind("store/index.ini", &factoryIndex, &factorySize)) {
    // The parser writes into its text, so the constant factory data is copied, with one spare byte
    // for the last terminator.
    char *copy = (char *)malloc(factorySize + 1);
    if (copy) {
      memcpy(copy, factoryIndex, factorySize);
      copy[factorySize] = 0;
      SampleDatabaseParseIndex(copy, factorySize, true);
      free(copy);
    }
  }
  if (WideChar *path = SampleLibraryPath("index.ini")) {
    uint64_t size;
    char *text = (char *)FileReadAll(nullptr, path, kSampleUserIndexCap, nullptr, &size);
    // Without a user index the table simply keeps the factory entries.
    if (text) SampleDatabaseParseIndex(text, size, false);
    free(text);
    free(path);
  }
  // qsort is usable here because identifiers, unlike the natural order of names, form a consistent
  // order.
  if (sampleDatabase.count) qsort(sampleDatabase.entries, sampleDatabase.count, sizeof(SampleEntry), SampleDatabaseCompareId);
}

void SampleDatabaseFree() {
  for (uint64_t i = 0; i < sampleDatabase.count; i++) free(sampleDatabase.entries[i].name);
  free(sampleDatabase.entries);
  sampleDatabase.entries = nullptr;
  sampleDatabase.count = sampleDatabase.capacity = 0;
}

void SampleDatabaseUniqueName(char *destination, size_t capacity, const char *name) {
  // `capacity` must be above 16, or the subtraction wraps or leaves no room for a name. The
  // longest suffix, " (2147483647)", takes 13 characters and a zero, so the 16 reserved bytes hold
  // it.
  size_t limit = capacity - 16 < (size_t)kSampleNameMaximum ? capacity - 16 : (size_t)kSampleNameMaximum;
  size_t length = 0;
  for (; name && name[length] && length < limit; length++) {
    char c = name[length];
    // A line feed would end the value early when the index is read back; a carriage return is
    // replaced as well.
    destination[length] = c == '\n' || c == '\r' ? ' ' : c;
  }
  destination[length] = 0;
  for (int suffix = 2; NameTaken(destination); suffix++) {
    // Each try overwrites the previous suffix: with "Pad" and "Pad (2)" taken, the result is "Pad
    // (3)". Factory names count as taken too.
    snprintf(destination + length, capacity - length, " (%d)", suffix);
  }
}

// Null when the identifier is unknown. The entry belongs to the table and is valid until the next
// reload or growth of the array.
const SampleEntry *SampleDatabaseFindById(uint64_t identifier) {
  SampleEntry key = {};
  key.identifier = identifier;
  return (const SampleEntry *)bsearch(&key, sampleDatabase.entries, sampleDatabase.count, sizeof(SampleEntry),
                                      SampleDatabaseCompareId);
}

// Returns 0 when nothing matches. In the sorted table, the lowest identifier wins among entries of
// the same name and subcategory.
uint64_t SampleDatabaseFindByName(const char *name, int32_t subcategory) {
  for (uint64_t i = 0; i < sampleDatabase.count; i++) {
    const SampleEntry &entry = sampleDatabase.entries[i];
    if (entry.subcategory == subcategory && strcmp(entry.name, name) == 0) return entry.identifier;
  }
  return 0;
}

// Counts the matches first, to allocate the array once. The caller releases the result with
// SampleDatabaseFreeNames; with no match it is null and the count is 0.
WideChar **SampleDatabaseListNames(int32_t category, int32_t subcategory, uint64_t *count) {
  *count = 0;
  uint64_t matching = 0;
  for (uint64_t i = 0; i < sampleDatabase.count; i++) {
    matching += sampleDatabase.entries[i].category == category && sampleDatabase.entries[i].subcategory == subcategory;
  }
  if (matching == 0) return nullptr;
  WideChar **names = (WideChar **)calloc(matching, sizeof(WideChar *));
  if (!names) return nullptr;
  uint64_t made = 0;
  for (uint64_t i = 0; i < sampleDatabase.count && made < matching; i++) {
    const SampleEntry &entry = sampleDatabase.entries[i];
    if (entry.category != category || entry.subcategory != subcategory) continue;
    // A name that cannot be converted is skipped without leaving a gap, so `made` may end below
    // `matching`.
    if (WideChar *name = WideStringFromBytes(entry.name, -1)) names[made++] = name;
  }
  SortMerge(names, made, sizeof(WideChar *), [](const void *a, const void *b) {
    return StringCompareNaturalWide(*(WideChar *const *)a, *(WideChar *const *)b);
  });
  *count = made;
  return names;
}

void SampleDatabaseFreeNames(WideChar **names, uint64_t count) {
  for (uint64_t i = 0; names && i < count; i++) free(names[i]);
  free(names);
}

int WideStringCompare(const WideChar *a, const WideChar *b) {
  for (;; a++, b++) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (!*a) return 0;
  }
}

// Reloads first, so that the answer follows the index on disk rather than an older table. `name`
// is set only on success and points into the table, so it must be used before the next reload.
bool SampleDatabaseFindUserEntry(MyPlugin *ui, uint64_t identifier, const char *messageIfFactory,
                                 const char *messageIfMissing, const char **name) {
  ReloadDatabase();
  const SampleEntry *entry = SampleDatabaseFindById(identifier);
  if (!entry) {
    DialogShowError(ui, messageIfMissing);
    return false;
  }
  if (entry->factory) {
    DialogShowError(ui, messageIfFactory);
    return false;
  }
  *name = entry->name;
  return true;
}

// On success the caller owns `text`; on failure it is left unset and a message has been shown.
// Each call replaces the backup, which therefore holds the state before the latest edit only.
bool SampleDatabaseBackupIndex(MyPlugin *ui, char **text, uint64_t *length) {
  WideChar *indexPath = SampleLibraryPath("index.ini");
  WideChar *backupPath = SampleLibraryPath("index_backup.ini");
  char *read = indexPath ? (char *)FileReadAll(ui, indexPath, kBackupCap, kIndexNotUpdated, length) : nullptr;
  // Without a path FileReadAll is not called at all, so the message has to come from here.
  if (!indexPath) DialogShowError(ui, kIndexNotUpdated);
  bool backedUp = false;
  if (read) {
    // Writes the very bytes that the edit will start from, before the parser puts zeros into them.
    backedUp = backupPath && FileReplaceWithBytes(backupPath, read, *length);
    if (!backedUp) DialogShowError(ui, kBackupFailed);
  }
  free(indexPath);
  free(backupPath);
  if (!backedUp) {
    free(read);
    return false;
  }
  *text = read;
  return true;
}

bool SampleDatabaseWriteIndex(MyPlugin *ui, const char *text, uint64_t length) {
  WideChar *indexPath = SampleLibraryPath("index.ini");
  bool written = indexPath && FileReplaceWithBytes(indexPath, text, length);
  free(indexPath);
  if (!written) {
    DialogShowError(ui, kIndexNotUpdated);
    return false;
  }
  // Only a successful write changes the file, so after a failure the loaded table is kept.
  ReloadDatabase();
  return true;
}

void SampleDatabaseMoveSample(MyPlugin *ui, uint64_t identifier, int subcategory) {
  const char *name;
  if (!SampleDatabaseFindUserEntry(ui, identifier, "This sample is in the factory ROM and cannot be moved.",
                                   "This sample has been deleted.", &name)) {
    return;
  }
  char number[16];
  // The longest int, -2147483648, takes 11 characters and a zero, which fits.
  snprintf(number, sizeof number, "%d", subcategory);
  EditIndex(ui, identifier, kIndexEditReplaceValue, "subcategory", number);
}

void SampleDatabaseRenamePrompt(MyPlugin *ui, uint64_t identifier) {
  const char *name;
  if (!SampleDatabaseFindUserEntry(ui, identifier, "This sample is in the factory ROM and cannot be renamed.",
                                   "This sample has been deleted.", &name)) {
    return;
  }
  // Set before the prompt opens, as its callback reads it.
  renameIdentifier = identifier;
  DialogShowTextPrompt(ui, "Enter the name for the sample in the database:", name, SampleRenameEntered, nullptr,
                       nullptr);
}

void SampleRenameEntered(const char *text, MenuContext context) {
  MyPlugin *ui = context.ui;
  // An empty name would drop the sample from the database (entries need a name): keep the old one.
  if (!text || !text[0]) return;
  char unique[kSampleNameBufferSize];
  SampleDatabaseUniqueName(unique, sizeof unique, text);
  const char *name;
  // The sample may have been deleted while the prompt was open, so it is looked up again.
  if (!SampleDatabaseFindUserEntry(ui, renameIdentifier, "Internal error.", "This sample has been deleted.", &name)) {
    return;
  }
  EditIndex(ui, renameIdentifier, kIndexEditReplaceValue, "name", unique);
}

void SampleDatabaseDeleteSample(MyPlugin *ui, uint64_t identifier) {
  const char *name;
  if (!SampleDatabaseFindUserEntry(ui, identifier, "This sample is in the factory ROM and cannot be deleted.",
                                   "This sample has already been deleted.", &name)) {
    return;
  }
  WideChar *question = WideStringFromBytes("Delete the sample?\r\nAll patches that use it will break.", -1);
  bool yes = DialogShowQuestion(ui, question);
  free(question);
  // The index is edited before the file is deleted, so a failed edit leaves both the entry and its
  // data. Dropping ignores key and value, but RewriteIndex measures the value, so it may not be
  // null.
  if (!yes || !EditIndex(ui, identifier, kIndexEditDropSection, "", "")) return;
  char fileName[24];
  SampleFileName(identifier, fileName);
  if (WideChar *path = SampleLibraryPath(fileName)) {
    FileDelete(path);
    free(path);
  }
}

WideChar *SampleLibraryPath(const char *fileName) {
  size_t length = strlen(fileName);
  // Asks for room for the '/', the name and its zero: 11 cells for "index.ini". The caller frees
  // the path.
  WideChar *path = SettingsGetString(kSettingUserContentStore, length + 2);
  if (!path) return nullptr;
  size_t end = WideStringLength(path);
  path[end++] = '/';
  // Running up to and including `length` copies the terminator as well.
  for (size_t i = 0; i <= length; i++) path[end + i] = (WideChar)(signed char)fileName[i];
  return path;
}

// `out` needs 21 bytes: 16 digits, ".dat" and the zero. Identifier 0x1F gives
// "000000000000001F.dat".
void SampleFileName(uint64_t identifier, char *out) { snprintf(out, 21, "%.16" PRIX64 ".dat", identifier); }

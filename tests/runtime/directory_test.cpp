/*
 * Walks real temporary folders through the directory iterator and checks the kinds and dates it
 * reports. A helper drains the iterator into a map keyed by name, so the checks don't depend on
 * the order the file system lists entries in. Folder creation is then checked with stat.
 */
#include "runtime/directory.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"

namespace {

struct Entry {
  bool isFolder, isFile;
  std::string date;
};

// The name and date are copied into strings inside the loop, before the next step can change the
// iterator. A folder that fails to open takes the same path: the loop ends at once, and closing
// must still leave a null folder path.
std::map<std::string, Entry> List(const std::string &pattern) {
  std::map<std::string, Entry> entries;
  DirectoryIterator iterator;
  DirectoryOpen(&iterator, Wide(pattern).get());
  const WideChar *name;
  bool isFolder, isFile;
  while (DirectoryNext(&iterator, &name, &isFolder, &isFile)) {
    entries[Narrow(name)] = {isFolder, isFile, Narrow(iterator.entryDate)};
  }
  DirectoryClose(&iterator);
  EXPECT_EQ(iterator.folderPath, nullptr);
  return entries;
}

// "YYYY/MM/DD, hh:mm", with '9' standing for any digit in the pattern.
bool MatchesDate(const std::string &date) {
  const std::string pattern = "9999/99/99, 99:99";
  if (date.size() != pattern.size()) return false;
  for (size_t i = 0; i < date.size(); i++) {
    if (pattern[i] == '9' ? !isdigit(static_cast<unsigned char>(date[i])) : date[i] != pattern[i]) return false;
  }
  return true;
}

}  // namespace

TEST(Directory, ListsFilesFoldersAndTheirDates) {
  TempFolder folder;
  folder.Write("patch.synthpatch", "x");
  // 255 bytes is the longest name common Linux file systems accept, so this catches an entry
  // buffer that is too short.
  std::string longName(255, 'n');
  folder.Write(longName, "y");
  mkdir(folder.File("sub").c_str(), 0775);
  symlink("nowhere", folder.File("dangling").c_str());

  std::map<std::string, Entry> entries = List(folder.path + "/*");
  // The six are ".", "..", the two files, "sub" and the dangling link. A map holds a repeated name
  // once, so this count would not show duplicates.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_TRUE(entries["."].isFolder);
  EXPECT_TRUE(entries[".."].isFolder);
  EXPECT_TRUE(entries["sub"].isFolder);
  EXPECT_FALSE(entries["sub"].isFile);
  EXPECT_TRUE(entries["patch.synthpatch"].isFile);
  EXPECT_TRUE(entries[longName].isFile);
  EXPECT_TRUE(MatchesDate(entries["patch.synthpatch"].date)) << entries["patch.synthpatch"].date;
  // A link to nothing cannot be queried: neither kind, no date.
  EXPECT_FALSE(entries["dangling"].isFile);
  EXPECT_FALSE(entries["dangling"].isFolder);
  EXPECT_EQ(entries["dangling"].date, "");
}

TEST(Directory, AFolderThatCannotBeOpenedHasNoEntries) {
  TempFolder folder;
  EXPECT_TRUE(List(folder.File("missing") + "/*").empty());
  EXPECT_TRUE(List("").empty());
}

TEST(Directory, CreatePathMakesEveryFolderAlongIt) {
  TempFolder folder;
  DirectoryCreatePath(Wide(folder.File("a/b/c")).get());
  // The repeat meets folders that already exist, which must leave the path intact.
  DirectoryCreatePath(Wide(folder.File("a/b/c")).get());
  struct stat status;
  ASSERT_EQ(stat(folder.File("a/b/c").c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  DirectoryCreate(Wide(folder.File("d")).get());
  EXPECT_EQ(stat(folder.File("d").c_str(), &status), 0);
}

// The browser's lists: every sort column in natural order, reversing, hidden prefixes and duplicates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance/patch_browser_list.h"
#include "startup/startup.h"
#include "tests/support/patch_database_files.h"
#include "tests/support/test_platform.h"

namespace {

typedef std::vector<std::string> Names;

struct Row {
  const char *name;
  const char *folder;
  const char *date;  // "" for a factory patch
  int32_t stars;
  int32_t order;
  // Stands for the file's content: rows with equal hashes count as identical files.
  uint64_t hash;
};

class PatchBrowserListTest : public testing::Test {
 protected:
  void SetUp() override {
    TestPlatformReset();
    // The plugin comes from calloc, so TearDown pairs PluginDestroy with free and not with delete.
    plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    PluginInitialise(plugin);
    ASSERT_TRUE(PatchBrowserReset(plugin));
  }
  void TearDown() override {
    // These settings are global; without the reset a sort column or a hide option would carry over
    // into the next test.
    patchBrowserSettings = {};
    PluginDestroy(plugin);
    free(plugin);
  }

  // Makes the master list of `rows` (sorted by hash, as the database keeps it) and the browser's list.
  void Master(const std::vector<Row> &rows) {
    PatchDatabaseClear();
    for (const Row &row : rows) {
      PatchEntry entry = {};
      // release gives up the string, so the entry owns it from here on and nothing in this loop
      // may free it.
      entry.name = Wide(row.name).release();
      entry.folder = Wide(row.folder).release();
      entry.infoText = Wide("??").release();
      if (row.date[0]) entry.path = Wide(std::string("/p/") + row.name + ".synthpatch").release();
      // Copies without the terminator; the entry was zeroed above, so the cell after the last
      // character is already 0.
      for (size_t i = 0; row.date[i]; i++) entry.date[i] = (WideChar)row.date[i];
      entry.stars = row.stars;
      entry.order = row.order;
      entry.hash = row.hash;
      ASSERT_TRUE(PatchDatabaseAppendEntry(&entry));
    }
    // Appending does not refresh what is open. This call brings the new rows into the browser's
    // list, which is why a test can read the list right after Master.
    PatchDatabaseChanged();
  }

  // Sets the global sort settings, rebuilds and returns the names in list order. The settings stay
  // as set, so a later rebuild in the same test uses them as well.
  std::vector<std::string> Sorted(uint32_t column, bool reverse) {
    patchBrowserSettings.sortColumn = column;
    patchBrowserSettings.reverse = reverse;
    PatchBrowserRebuildList(plugin);
    std::vector<std::string> names;
    const PatchEntryList &list = plugin->patchBrowser->list;
    for (uint64_t i = 0; i < list.count; i++) names.push_back(Narrow(list.items[i].name));
    return names;
  }

  // A member, so it is made before SetUp and destroyed after TearDown: the test folders outlast
  // the plugin that uses them.
  PatchDatabaseHome files;
  MyPlugin *plugin = nullptr;
};

TEST_F(PatchBrowserListTest, EachColumnSortsInNaturalOrderAndReverses) {
  // The rows are built to tell the columns apart: Bell and CD Pad 2 share a folder and are dated
  // one minute apart, and 10 against 2 would come out the other way round in plain text order.
  Master({
      {"AB Pad 10", "Bank 10", "2023/01/02, 03:04", 2, 5, 1},
      {"CD Pad 2", "Bank 2", "2024/11/12, 13:14", 5, 5, 2},
      {"Factory Lead", "Leads", "", 0, 1, 3},
      {"Bell", "Bank 2", "2024/11/12, 13:15", 3, 5, 4},
  });
  struct Case {
    uint32_t column;
    bool reverse;
    Names expected;
  } cases[] = {
      {PATCH_BROWSER_COLUMN_NAME, false, {"AB Pad 10", "Bell", "CD Pad 2", "Factory Lead"}},
      {PATCH_BROWSER_COLUMN_NAME, true, {"Factory Lead", "CD Pad 2", "Bell", "AB Pad 10"}},
      // Folders in natural order (2 before 10), names within a folder.
      {PATCH_BROWSER_COLUMN_FOLDER, false, {"Bell", "CD Pad 2", "AB Pad 10", "Factory Lead"}},
      // Newest first, the undated factory patch last; reversed it comes first.
      {PATCH_BROWSER_COLUMN_DATE, false, {"Bell", "CD Pad 2", "AB Pad 10", "Factory Lead"}},
      {PATCH_BROWSER_COLUMN_DATE, true, {"Factory Lead", "AB Pad 10", "CD Pad 2", "Bell"}},
      // Most stars first, then fewest.
      {PATCH_BROWSER_COLUMN_RATING, false, {"CD Pad 2", "Bell", "AB Pad 10", "Factory Lead"}},
      {PATCH_BROWSER_COLUMN_RATING, true, {"Factory Lead", "AB Pad 10", "Bell", "CD Pad 2"}},
  };
  for (const Case &test : cases) {
    EXPECT_EQ(Sorted(test.column, test.reverse), test.expected) << test.column << (test.reverse ? " reversed" : "");
  }
}

TEST_F(PatchBrowserListTest, HiddenPrefixesSortByTheRestOfTheName) {
  Master({{"AB Pad 10", "B", "2024/01/01, 00:00", 0, 1, 1}, {"CD Pad 2", "B", "2024/01/01, 00:00", 0, 1, 2}});
  EXPECT_EQ(Sorted(PATCH_BROWSER_COLUMN_NAME, false), (Names{"AB Pad 10", "CD Pad 2"}));
  patchBrowserSettings.hidePrefixes = 1;
  // Without prefixes the names compare as "Pad 2" and "Pad 10", so CD comes first. Only the
  // sorting changes: the entries still carry their full names.
  EXPECT_EQ(Sorted(PATCH_BROWSER_COLUMN_NAME, false), (Names{"CD Pad 2", "AB Pad 10"}));
}

TEST_F(PatchBrowserListTest, EqualNamesPutTheHigherOrderFirst) {
  Master({{"Same", "A", "", 0, 2, 1}, {"Same", "B", "", 0, 7, 2}, {"Same", "C", "", 0, 4, 3}});
  patchBrowserSettings.sortColumn = PATCH_BROWSER_COLUMN_NAME;
  PatchBrowserRebuildList(plugin);
  const PatchEntryList &list = plugin->patchBrowser->list;
  ASSERT_EQ(list.count, 3u);
  // The orders went in as 2, 7, 4 and come out as 7, 4, 2, so neither the folder nor the hash
  // decides between equal names.
  EXPECT_EQ(list.items[0].order, 7);
  EXPECT_EQ(list.items[1].order, 4);
  EXPECT_EQ(list.items[2].order, 2);
}

TEST_F(PatchBrowserListTest, HiddenDuplicatesKeepTheFirstOfEachGroupOfIdenticalFiles) {
  Master({{"Twin B", "Two", "2024/01/01, 00:00", 0, 1, 9},
          {"Twin A", "One", "2024/01/01, 00:00", 0, 1, 9},
          {"Other", "One", "2024/01/01, 00:00", 0, 1, 4}});
  EXPECT_EQ(Sorted(PATCH_BROWSER_COLUMN_NAME, false), (Names{"Other", "Twin A", "Twin B"}));
  patchBrowserSettings.hideDuplicates = 1;
  Names shown = Sorted(PATCH_BROWSER_COLUMN_NAME, false);
  // Three rows shrink to two: the twins share hash 9 and leave one row between them.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Other");
  // Rating the one row shown rates both files.
  PatchSetRating(plugin, &plugin->patchBrowser->list.items[1], 2);
  // Looks in the master list, since the hidden twin has no row in the browser's list. Both entries
  // with hash 9 must have 2 stars, and Other stays at 0.
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    EXPECT_EQ(patchDatabase.items[i].stars, patchDatabase.items[i].hash == 9 ? 2 : 0);
  }
}

TEST_F(PatchBrowserListTest, EveryChangeOfTheMasterListRebuildsTheOpenLists) {
  Master({{"One", "A", "", 0, 1, 1}});
  ASSERT_EQ(plugin->patchBrowser->list.count, 1u);
  // Cleared first, so that the 1 found below can only come from the rebuild.
  plugin->patchBrowser->scrollToCurrent = 0;
  PatchDatabaseRebuild(plugin);
  EXPECT_EQ(plugin->patchBrowser->list.count, patchDatabase.count);
  EXPECT_EQ(plugin->patchBrowser->scrollToCurrent, 1);
  // The list borrows the master list's strings: after the rebuild they are the new ones.
  for (uint64_t i = 0; i < plugin->patchBrowser->list.count; i++) {
    bool found = false;
    // Compares the pointers, not the texts: a leftover pointer to an old string would fail here
    // even if the text were the same.
    for (uint64_t j = 0; j < patchDatabase.count; j++) found |= plugin->patchBrowser->list.items[i].name == patchDatabase.items[j].name;
    EXPECT_TRUE(found);
  }
}

}  // namespace

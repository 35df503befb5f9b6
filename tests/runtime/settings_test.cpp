/*
 * Runs the settings store against a temporary home folder and compares the bytes of its ini file
 * afterwards. Tests put text into the file directly, then look up or change values through the
 * store, which works on section "Tamsine" and must leave the rest alone. A change replaces the
 * file by way of a temporary one, so many tests also count leftovers. HOME and the fault hook
 * belong to the whole process: SetUp points the first at a new folder, and TearDown clears the
 * second.
 */
#include "runtime/settings.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"

namespace {

const char kFile[] = ".config/VarnuAudioPlugins.ini";

class SettingsTest : public testing::Test {
 public:
  void SetUp() override {
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
  }
  // Also runs when an ASSERT leaves a test early, so an installed fault cannot reach the next
  // test.
  void TearDown() override { FileSetFaultHook(nullptr); }

  void Write(const std::string &text) { home.Write(kFile, text); }
  std::string Read() { return home.Read(kFile); }
  int Leftovers() { return home.SaveLeftovers(".config"); }
  bool Exists(const std::string &name) { return access(home.File(name).c_str(), F_OK) == 0; }
  // The returned text belongs to the caller, and WidePointer frees it. A missing key comes out as
  // "(null)", which the tests can tell apart from an empty value.
  std::string Get(const char *key, uint64_t spare = 0) {
    WidePointer value(SettingsGetString(Wide(key).get(), spare));
    return Narrow(value.get());
  }
  void Set(const char *key, const char *value) { SettingsSetString(Wide(key).get(), Wide(value).get()); }

  TempFolder home;
};

}  // namespace

TEST_F(SettingsTest, FileLivesInTheHomeFolder) {
  char *path = SettingsFilePath();
  EXPECT_EQ(std::string(path), home.File(kFile));
  free(path);
  // Without HOME there is no path: a lookup gives null and a change is dropped without creating a
  // file in the former folder.
  unsetenv("HOME");
  EXPECT_EQ(SettingsFilePath(), nullptr);
  EXPECT_EQ(SettingsGetString(kSettingUIScale, 0), nullptr);
  SettingsSetInteger(kSettingUIScale, 150);
  setenv("HOME", home.path.c_str(), 1);
  EXPECT_FALSE(Exists(kFile));
}

TEST_F(SettingsTest, LookupsTakeTheFirstKeyOfTheSectionExactly) {
  // The first match wins, even when the section occurs twice. A key must reach exactly to the "=",
  // so "UIScale " is another key, while blanks and a carriage return after it are part of the
  // value. Numbers stop at the first character that does not fit, "-12x" giving -12, and
  // 4294967295 wraps to -1 in 32 bits.
  struct Case {
    std::string text;
    const char *key;
    std::string value;  // "(null)" when absent
    int32_t number;
  } cases[] = {
      {"[Tamsine]\nUIScale=150\n", "UIScale", "150", 150},
      {"[Other]\nUIScale=150\n", "UIScale", "(null)", 0},
      {"UIScale=150\n[Tamsine]\n", "UIScale", "(null)", 0},
      {"[Tamsine]\nUIScale =150\n", "UIScale", "(null)", 0},
      {"[Tamsine]\nUIScale= 150\n", "UIScale", " 150", 150},
      {"[Tamsine]\r\nUIScale=150\r\n", "UIScale", "150\r", 150},
      {"[Tamsine]\nUIScale=1\n[Tamsine]\nUIScale=2\nUIScale=3\n", "UIScale", "1", 1},
      {"[Tamsine]\nUISkin=-12x\n", "UISkin", "-12x", -12},
      {"[Tamsine]\nUISkin=4294967295\n", "UISkin", "4294967295", -1},
      {"[Tamsine]\nUISkin=\n", "UISkin", "", 0},
      {"[Tamsine]\nUserPatches=/home/m\xc3\xbcller/Patches\n", "UserPatches", "/home/m\xc3\xbcller/Patches", 0},
      {"", "UIScale", "(null)", 0},
  };
  for (const Case &c : cases) {
    Write(c.text);
    EXPECT_EQ(Get(c.key), c.value) << testing::PrintToString(c.text);
    EXPECT_EQ(SettingsGetInteger(Wide(c.key).get()), c.number) << testing::PrintToString(c.text);
  }
  // A missing file must read just like an empty one.
  unlink(home.File(kFile).c_str());
  EXPECT_EQ(Get("UIScale"), "(null)");
  EXPECT_EQ(SettingsGetInteger(kSettingUIScale), 0);
}

TEST_F(SettingsTest, SpareCellsFollowTheValueZeroed) {
  Write("[Tamsine]\nUserPatches=/p\n");
  WideChar *value = SettingsGetString(kSettingUserPatches, 8);
  ASSERT_TRUE(value);
  // "/p" fills cells 0 and 1, the terminator is cell 2 and the 8 spare cells are 3 to 10.
  for (int i = 2; i < 11; i++) EXPECT_EQ(value[i], 0u) << i;
  // Appending in place is allowed only because the spare cells were requested with the value.
  WideStringAppend(value, U"/*");
  EXPECT_EQ(Narrow(value), "/p/*");
  free(value);
}

// Each row: the file before (null: no file), and the file after storing UIScale=150. Everything
// outside section "Tamsine" must come back byte for byte, and a second identical change must change
// nothing.
TEST_F(SettingsTest, ChangesRewriteOnlyTheSection) {
  // A header in the section's name is put out with one blank line before it, and a header left
  // open is closed. A bare "flag" gains a "=". In the CRLF row the kept value "2\r" carries its
  // carriage return along, while the new line ends in a plain line feed.
  struct Case {
    const char *name;
    const char *before;
    std::string after;
  } cases[] = {
      {"no file", nullptr, "\n[Tamsine]\nUIScale=150\n"},
      {"empty file", "", "\n[Tamsine]\nUIScale=150\n"},
      {"other sections only", "[Other]\n a = b \r\n;c\n\n[More]\nx\n",
       "[Other]\n a = b \r\n;c\n\n[More]\nx\n\n[Tamsine]\nUIScale=150\n"},
      {"no final line break", "[Other]\na=1", "[Other]\na=1\n\n[Tamsine]\nUIScale=150\n"},
      {"a header left open at the end", "[Other]\na=1\n[Brok", "[Other]\na=1\n[Brok]\n[Tamsine]\nUIScale=150\n"},
      {"a lone bracket", "[", "[]\n[Tamsine]\nUIScale=150\n"},
      {"replaced in place", "\n[Tamsine]\nUISkin=1\nUIScale=100\nUIRefresh=50\n",
       "\n[Tamsine]\nUISkin=1\nUIScale=150\nUIRefresh=50\n"},
      {"added before the next section", "[Tamsine]\nUISkin=1\n\n[Other]\n  k = v\n",
       "\n[Tamsine]\nUISkin=1\nUIScale=150\n\n[Other]\n  k = v\n"},
      {"text before any section", "; shared\nkey=value\n[Tamsine]\nUIScale=1\n",
       "; shared\nkey=value\n\n[Tamsine]\nUIScale=150\n"},
      {"comments and bare lines in the section", "[Tamsine]\n;note\nflag\nUIScale =7\n",
       "\n[Tamsine]\n;note\nflag=\nUIScale =7\nUIScale=150\n"},
      {"both sections replaced", "[Tamsine]\nUIScale=1\n[Other]\nx=y\n[Tamsine]\nUIScale=2\n",
       "\n[Tamsine]\nUIScale=150\n[Other]\nx=y\n\n[Tamsine]\nUIScale=150\n"},
      {"CRLF", "[Tamsine]\r\nUISkin=2\r\nUIScale=100\r\n[Other]\r\nx=y\r\n",
       "\n[Tamsine]\nUISkin=2\r\nUIScale=150\n[Other]\r\nx=y\r\n"},
  };
  for (const Case &c : cases) {
    // Each row starts without a file, which is the whole setup for the row with null.
    unlink(home.File(kFile).c_str());
    if (c.before) Write(c.before);
    SettingsSetInteger(kSettingUIScale, 150);
    EXPECT_EQ(Read(), c.after) << c.name;
    // Repeating the change catches anything that would grow with every rewrite, such as another
    // blank line before the header.
    SettingsSetInteger(kSettingUIScale, 150);
    EXPECT_EQ(Read(), c.after) << c.name << ", second change";
    EXPECT_EQ(SettingsGetInteger(kSettingUIScale), 150) << c.name;
    EXPECT_EQ(Leftovers(), 0) << c.name;
  }
}

// A file cut anywhere or with any bit flipped still reads, and a change keeps every other setting.
TEST_F(SettingsTest, ADamagedFileReadsAndAChangeKeepsTheOtherSettings) {
  // The path holds bytes that are not valid UTF-8.
  const std::string good =
      "[Other]\nx=y\n\n[Tamsine]\nUISkin=2\nUserPatches=/home/p\xff\xc3(\nUIScale=100\nUIRefresh=50\n";
  const char *others[] = {"UISkin", "UserPatches", "UIRefresh"};
  // Damage may make a key unreadable or alter its value, so the values read just before the change
  // are the reference, not those of the undamaged text.
  auto check = [&](const std::string &text, const std::string &what) {
    Write(text);
    std::vector<std::string> before;
    for (const char *key : others) before.push_back(Get(key));
    SettingsSetInteger(kSettingUIScale, 150);
    EXPECT_EQ(SettingsGetInteger(kSettingUIScale), 150) << what << ": " << testing::PrintToString(Read());
    for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(Get(others[i]), before[i]) << what << ", " << others[i];
  };
  for (size_t length = 0; length < good.size(); length++) check(good.substr(0, length), "cut " + std::to_string(length));
  for (size_t bit = 0; bit < good.size() * 8; bit++) {
    std::string flipped = good;
    // Bit 13, for example, is bit 5 of byte 1.
    flipped[bit / 8] ^= (char)(1 << (bit % 8));
    check(flipped, "bit " + std::to_string(bit));
  }
}

TEST_F(SettingsTest, ValuesReadBackAsStored) {
  Set("StandaloneHostBufferSize", "1024 samples");
  // The value itself contains a "=", so a lookup must split the line at the first one only.
  Set("UserPatches", "/home/m\xc3\xbcller/Patches = mine");
  SettingsSetInteger(kSettingUISkin, 65535);
  EXPECT_EQ(Get("StandaloneHostBufferSize"), "1024 samples");
  EXPECT_EQ(Get("UserPatches"), "/home/m\xc3\xbcller/Patches = mine");
  EXPECT_EQ(SettingsGetInteger(kSettingUISkin), 65535);
}

TEST_F(SettingsTest, TheFirstChangeCreatesTheFolder) {
  // The folder is still empty at this point, so rmdir succeeds and the store has to make it again.
  rmdir(home.File(".config").c_str());
  SettingsSetInteger(kSettingUIRefresh, 17);
  EXPECT_EQ(Read(), "\n[Tamsine]\nUIRefresh=17\n");
}

TEST_F(SettingsTest, ALinkedFileIsRewrittenWhereItLives) {
  home.Write("real.ini", "[Other]\nx=y\n");
  symlink(home.File("real.ini").c_str(), home.File(kFile).c_str());
  // Renaming the temporary file over the link itself would turn the link into a regular file and
  // leave real.ini unchanged.
  SettingsSetInteger(kSettingUIScale, 150);
  EXPECT_EQ(home.Read("real.ini"), "[Other]\nx=y\n\n[Tamsine]\nUIScale=150\n");
  struct stat status;
  // lstat looks at the link and not at the file it leads to.
  ASSERT_EQ(lstat(home.File(kFile).c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(SettingsTest, ChangesThatCannotBeStoredLeaveTheFile) {
  const std::string before = "[Other]\nkeep=me\n[Tamsine]\nUIScale=100\n";
  // The first three rows are refused for their content, as a line break could start a section and
  // a "=" in the key would move the split. The others arrange for one kind of file operation to
  // fail.
  struct Case {
    const char *name;
    const char *key, *value;
    void (*arrange)(SettingsTest *test);
  } cases[] = {
      {"value with a line break", "UIScale", "1\n[Evil]", nullptr},
      {"empty key", "", "1", nullptr},
      {"key with '='", "a=b", "1", nullptr},
      {"temporary file not created", "UIScale", "150",
       [](SettingsTest *) { FileSetFaultHook([](FileOperation op, const char *) { return op == kFileOperationOpen; }); }},
      {"failed write",  "UIScale", "150",
       [](SettingsTest *) { FileSetFaultHook([](FileOperation op, const char *) { return op == kFileOperationWrite; }); }},
      {"failed flush", "UIScale", "150",
       [](SettingsTest *) { FileSetFaultHook([](FileOperation op, const char *) { return op == kFileOperationSync; }); }},
      {"failed rename", "UIScale", "150",
       [](SettingsTest *) { FileSetFaultHook([](FileOperation op, const char *) { return op == kFileOperationRename; }); }},
      {"failed read", "UIScale", "150",
       [](SettingsTest *) { FileSetFaultHook([](FileOperation op, const char *) { return op == kFileOperationRead; }); }},
  };
  for (const Case &c : cases) {
    Write(before);
    // Installed after Write, so the fault meets the store and not the setup.
    if (c.arrange) c.arrange(this);
    Set(c.key, c.value);
    FileSetFaultHook(nullptr);
    EXPECT_EQ(Read(), before) << c.name;
    EXPECT_EQ(Leftovers(), 0) << c.name << ": temporary file left behind";
  }
  // After all the failures no file handle may be left open.
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

TEST_F(SettingsTest, AFullDiskLeavesTheOldFile) {
  const std::string before = "[Tamsine]\nUIScale=100\n";
  Write(before);
  // A write beyond the size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with an error instead, much as on a full disk.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  SettingsSetString(kSettingUserPatches, Wide("/a/folder/longer/than/the/limit").get());
  // The limit goes back before the signal handling does, leaving no moment in which a write could
  // end the process.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(SettingsTest, AFileBeyondTheReadLimitIsReadInPartAndNeverRewritten) {
  // UISkin lies behind 999,999 filler characters and so past the part that is read. Rewriting from
  // that part would lose the rest, hence the change to 200 is dropped.
  std::string big = "[Tamsine]\nUIScale=150\n" + std::string(999999, ';') + "\nUISkin=2\n";
  Write(big);
  EXPECT_EQ(SettingsGetInteger(kSettingUIScale), 150);
  EXPECT_EQ(Get("UISkin"), "(null)");
  SettingsSetInteger(kSettingUIScale, 200);
  EXPECT_EQ(Read(), big);

  // Just below the limit a change is stored, unless the output reaches 1,000,000 bytes.
  std::string fits = "\n[Tamsine]\nUIScale=1\n;" + std::string(999990 - 23, 'x') + "\n";
  // The text around the filler takes 23 bytes: 11 for the blank line and header, 10 for the
  // UIScale line, and one each for the semicolon and the last line break.
  ASSERT_EQ(fits.size(), 999990u);
  Write(fits);
  SettingsSetInteger(kSettingUIScale, 2);
  EXPECT_EQ(SettingsGetInteger(kSettingUIScale), 2);
  // This value is 24 characters longer than "2" and would bring the output to 1,000,014 bytes, so
  // the old value stays.
  Set("UIScale", "2 and a long tail of text");
  EXPECT_EQ(Get("UIScale"), "2");
}

// Lookups from another thread while the file is replaced again and again see a whole file every time.
TEST_F(SettingsTest, LookupsDuringChangesSeeTheOldOrTheNewFile) {
  // The filler puts the key far into the file, so a file seen half written would probably lack it.
  Write("[Other]\n" + std::string(20000, ';') + "\n[Tamsine]\nUIScale=100\n");
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, lookups{0};
  std::thread reader([&] {
    while (!done.load()) {
      int32_t scale = SettingsGetInteger(kSettingUIScale);
      // A missing key reads as 0, which lies outside the range of 100 to 199 that is ever stored.
      if (scale < 100 || scale > 199) torn++;
      lookups++;
    }
  });
  // Continues past 200 changes until 50 lookups have been made, because the reader may start late
  // and would otherwise overlap with few changes or none.
  for (uint32_t i = 0; i < 200 || lookups.load() < 50; i++) SettingsSetInteger(kSettingUIScale, 100 + i % 100);
  // Must come before the join, since the reader loops until it sees this flag.
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

// The FL Studio folder taken from the host's registry value: only an absolute drive path without ".."
// is trusted.
#include <gtest/gtest.h>

#include <string>

#include "installer/host_folder.h"

namespace {

// The folder is what stands before the last backslash, so "C:\FL.exe" gives "C:". A part that
// merely begins with two dots, "..foo", is an ordinary name, while ".." between either kind of
// slash, or at the end, is refused. In the value with an embedded null, the climbing path after
// the null does not count.
TEST(InstallerHostFolder, TakesOnlyAbsoluteDrivePathsWithoutClimbing) {
  const struct {
    std::u16string value;
    const char16_t *folder;  // null: refused
  } kCases[] = {
      {u"C:\\Program Files\\Image-Line\\FL Studio 21\\FL64.exe", u"C:\\Program Files\\Image-Line\\FL Studio 21"},
      {u"d:\\FL\\FL.exe", u"d:\\FL"},
      {u"C:\\FL.exe", u"C:"},
      {u"C:\\..foo\\FL.exe", u"C:\\..foo"},
      {std::u16string(u"C:\\FL\\FL.exe\0C:\\..\\x", 21), u"C:\\FL"},
      {u"FL.exe", nullptr},
      {u"", nullptr},
      {u"FL Studio\\FL64.exe", nullptr},
      {u"\\\\server\\share\\FL64.exe", nullptr},
      {u"\\FL\\FL64.exe", nullptr},
      {u"C:FL\\FL64.exe", nullptr},
      {u"1:\\FL\\FL64.exe", nullptr},
      {u"C:\\FL\\..\\Windows\\FL64.exe", nullptr},
      {u"C:\\FL/../Windows\\FL64.exe", nullptr},
      {u"C:\\FL\\..", nullptr},
  };
  for (const auto &c : kCases) {
    char16_t folder[64] = {u'?'};
    const bool ok = InstallerHostFolderFromValue(c.value.data(), c.value.size(), folder, 64);
    SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
    EXPECT_EQ(ok, c.folder != nullptr);
    if (ok && c.folder) {
      EXPECT_TRUE(std::u16string(folder) == c.folder);
    }
  }
}

// The capacity counts the ending null: "C:\abc" has 6 characters, so 6 is refused and 7 is just
// enough.
TEST(InstallerHostFolder, RefusesAFolderThatDoesNotFit) {
  const std::u16string value = u"C:\\abc\\FL.exe";
  char16_t folder[8];
  EXPECT_FALSE(InstallerHostFolderFromValue(value.data(), value.size(), folder, 6));
  EXPECT_TRUE(InstallerHostFolderFromValue(value.data(), value.size(), folder, 7));
  EXPECT_TRUE(std::u16string(folder) == u"C:\\abc");
}

}  // namespace

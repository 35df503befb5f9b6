/*
 * Exercises saving by replacement: new bytes go to a temporary file that takes the target's place
 * only when every step has worked. The tests vary what stands at the target, the length of its
 * name, its permissions and the step that fails. After a save they look at the target, at leftover
 * temporary files and, in places, at the count of open handles, so a failure must clean up as
 * fully as a success.
 */
#include "runtime/file_replace.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"

namespace {

class FileReplaceTest : public testing::Test {
 protected:
  // The fault hook is global, so it is cleared here even when an assertion ends a test early;
  // otherwise the next test would inherit the failure.
  void TearDown() override { FileSetFaultHook(nullptr); }
  bool Save(const std::string &name, const std::string &bytes) {
    return FileReplaceWithBytes(Wide(folder.File(name)).get(), bytes.data(), bytes.size());
  }
  // Uses lstat, so a link reports itself and not what it points to; that is how the table sees
  // that a link survives the save. A missing name gives 0.
  mode_t Kind(const std::string &name) {
    struct stat status;
    return lstat(folder.File(name).c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
  }
  // Follows links, unlike the kind check, and keeps the permission bits with setuid, setgid and
  // sticky.
  mode_t Permissions(const std::string &name) {
    struct stat status;
    return stat(folder.File(name).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
  TempFolder folder;
};

}  // namespace

// What is at the target decides: a regular file (or a link to one) is replaced, anything else is
// left as it is and the save fails. No case leaves a temporary file.
TEST_F(FileReplaceTest, OnlyRegularFilesAreReplaced) {
  struct Case {
    const char *name;
    void (*arrange)(const TempFolder &folder);
    bool saved;
    const char *readAt;  // where the saved bytes are read back, when saved
    mode_t kind;         // what the target is afterwards
  } cases[] = {
      {"missing", [](const TempFolder &) {}, true, "target", S_IFREG},
      {"regular", [](const TempFolder &f) { f.Write("target", "old"); }, true, "target", S_IFREG},
      {"fifo", [](const TempFolder &f) { mkfifo(f.File("target").c_str(), 0644); }, false, nullptr, S_IFIFO},
      {"folder", [](const TempFolder &f) { mkdir(f.File("target").c_str(), 0755); }, false, nullptr, S_IFDIR},
      {"link to a regular file",
       [](const TempFolder &f) {
         mkdir(f.File("elsewhere").c_str(), 0755);
         f.Write("elsewhere/real", "old");
         symlink(f.File("elsewhere/real").c_str(), f.File("target").c_str());
       },
       true, "elsewhere/real", S_IFLNK},
      {"link to a fifo",
       [](const TempFolder &f) {
         mkfifo(f.File("fifo").c_str(), 0644);
         symlink(f.File("fifo").c_str(), f.File("target").c_str());
       },
       false, nullptr, S_IFLNK},
      {"dangling link",
       [](const TempFolder &f) { symlink(f.File("nowhere").c_str(), f.File("target").c_str()); }, false, nullptr,
       S_IFLNK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder fresh;
    // Trading paths points the fixture's helpers at an empty folder for this case. The swap at the
    // end of the loop hands each object its own path back before the local one is destroyed.
    std::swap(folder.path, fresh.path);
    c.arrange(folder);
    EXPECT_EQ(Save("target", "new"), c.saved);
    EXPECT_EQ(Kind("target"), c.kind);
    if (c.readAt) {
      EXPECT_EQ(folder.Read(c.readAt), "new");
    }
    EXPECT_EQ(folder.SaveLeftovers(), 0);
    // Saving through the link writes into "elsewhere", so a temporary file could be left there and
    // not beside the link.
    if (c.readAt && strchr(c.readAt, '/')) {
      EXPECT_EQ(folder.SaveLeftovers("elsewhere"), 0);
    }
    // A dangling link must not have its destination created by the save.
    EXPECT_EQ(access(folder.File("nowhere").c_str(), F_OK), -1);
    std::swap(folder.path, fresh.path);
  }
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

// A device node of /dev/null's kind, made in the test's own folder, stays a device.
TEST_F(FileReplaceTest, ADeviceIsNeverReplaced) {
  // Major 1, minor 3 is the null device on Linux. Creating a device node needs privileges, so an
  // ordinary user's run skips the test.
  if (mknod(folder.File("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "mknod needs root";
  }
  EXPECT_FALSE(Save("device", "new"));
  EXPECT_EQ(Kind("device"), (mode_t)S_IFCHR);
  EXPECT_EQ(folder.SaveLeftovers(), 0);
}

// Nothing is written through a link planted at a name the program might use.
TEST_F(FileReplaceTest, APlantedLinkIsNotFollowed) {
  folder.Write("victim", "keep");
  // The names are a fixed suffix, one with this process's id, and the program's own prefix with
  // its placeholder left unfilled. Opening one of them without refusing links would overwrite
  // "victim".
  for (const std::string &planted : {std::string("target.tmp"), "target." + std::to_string(getpid()) + ".tmp",
                                     std::string(kFileReplacePrefix) + "XXXXXX"}) {
    symlink(folder.File("victim").c_str(), folder.File(planted).c_str());
  }
  EXPECT_TRUE(Save("target", "new"));
  EXPECT_EQ(folder.Read("target"), "new");
  EXPECT_EQ(folder.Read("victim"), "keep");
}

TEST_F(FileReplaceTest, NamesOfEveryLegalLengthAreSaved) {
  // With 251 bytes a four-character suffix such as ".tmp" still just fits the 255-byte limit; with
  // 255 nothing can be appended, so the temporary name cannot be the target's name plus a suffix.
  for (size_t length : {1u, 200u, 251u, 255u}) {
    std::string name(length, 'n');
    EXPECT_TRUE(Save(name, "new")) << length;
    EXPECT_EQ(folder.Read(name), "new") << length;
  }
  EXPECT_EQ(folder.SaveLeftovers(), 0);
}

TEST_F(FileReplaceTest, AReplacedFileKeepsItsPermissionsAndANewOneIsReadable) {
  folder.Write("private", "old");
  chmod(folder.File("private").c_str(), 0600);
  EXPECT_TRUE(Save("private", "new"));
  EXPECT_EQ(Permissions("private"), 0600u);
  EXPECT_TRUE(Save("public", "new"));
  EXPECT_EQ(Permissions("public"), 0644u);
}

TEST_F(FileReplaceTest, AFailedStepLeavesTheOldFileAndNoTemporaryFile) {
  for (FileOperation failing : {kFileOperationOpen, kFileOperationWrite, kFileOperationSync, kFileOperationRename}) {
    // The hook is a plain function pointer, so its lambda cannot capture the loop variable and
    // reads this static instead. It is assigned on a separate line because a static's initialiser
    // runs once, which would leave every round failing the open.
    static FileOperation hooked;
    hooked = failing;
    folder.Write("target", "old");
    FileSetFaultHook([](FileOperation operation, const char *) { return operation == hooked; });
    EXPECT_FALSE(Save("target", "new")) << failing;
    FileSetFaultHook(nullptr);
    EXPECT_EQ(folder.Read("target"), "old") << failing;
    EXPECT_EQ(folder.SaveLeftovers(), 0) << failing;
  }
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

TEST_F(FileReplaceTest, AbandoningLeavesTheTarget) {
  folder.Write("target", "old");
  FileReplacement replacement;
  ASSERT_TRUE(FileReplaceBegin(&replacement, Wide(folder.File("target")).get()));
  // These bytes go to the replacement's own handle, so the target keeps its old content while the
  // write is under way.
  EXPECT_TRUE(FileWrite(replacement.handle, "partial", 7));
  FileReplaceAbandon(&replacement);
  EXPECT_EQ(folder.Read("target"), "old");
  EXPECT_EQ(folder.SaveLeftovers(), 0);
}

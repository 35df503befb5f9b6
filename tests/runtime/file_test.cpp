/*
 * Runs the file wrapper against real files in a temporary folder: reading whole files under a size
 * cap, opening in each mode, seeking, sizing, renaming and deleting. Error dialogs go to the test
 * platform, which records them so that tests can count them and compare their text. A global count
 * of open handles shows whether each path, failed ones included, closes what it opened. Failures
 * that are hard to cause for real come from the fault hook.
 */
#include "runtime/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"

namespace {

class FileTest : public testing::Test {
 protected:
  // Forgets the dialogs recorded by earlier tests, since the tests here count them exactly.
  void SetUp() override { TestPlatformReset(); }
  void TearDown() override { FileSetFaultHook(nullptr); }
  WidePointer Path(const std::string &name) { return Wide(folder.File(name)); }
  TempFolder folder;
};

}  // namespace

TEST_F(FileTest, ReadAllTakesOnlyFilesBelowTheCap) {
  // The cap is exclusive: five bytes are read with a cap of 6 and refused with 5. An empty file
  // needs a cap of at least 1 and then gives a non-null buffer of size 0, so null means failure.
  struct Case {
    const char *name;
    std::string bytes;
    uint64_t cap;
    bool read;
  } cases[] = {
      {"below", "hello", 6, true},
      {"equal", "hello", 5, false},
      {"empty", "", 1, true},
      {"empty-cap-0", "", 0, false},
  };
  for (const Case &c : cases) {
    folder.Write(c.name, c.bytes);
    uint64_t size = 99;
    uint8_t *data = FileReadAll(nullptr, Path(c.name).get(), c.cap, "Could not read.", &size);
    EXPECT_EQ(data != nullptr, c.read) << c.name;
    if (data) {
      EXPECT_EQ(size, c.bytes.size()) << c.name;
      EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), c.bytes) << c.name;
      // One zero byte follows the content, outside the reported size, so text can be used as a C
      // string.
      EXPECT_EQ(data[size], 0) << c.name;
    } else {
      EXPECT_EQ(size, 0u) << c.name;
    }
    // The caller owns the buffer; freeing the null of a refused read does nothing.
    free(data);
  }
  // One dialog for each of the two refused files, none for those that were read.
  EXPECT_EQ(TestPlatformCallsOf("DialogShowError").size(), 2u);
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

TEST_F(FileTest, ReadAllOfAMissingFileShowsTheMessageOnlyWhenGiven) {
  uint64_t size = 99;
  // A null message makes the failure silent, yet the size is still reset from 99 to 0.
  EXPECT_EQ(FileReadAll(nullptr, Path("missing").get(), 100, nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(TestPlatformCalls().empty());
  EXPECT_EQ(FileReadAll(nullptr, Path("missing").get(), 100, "The file is gone.", &size), nullptr);
  EXPECT_EQ(TestPlatformCallsOf("DialogShowError"), (std::vector<std::vector<std::string>>{{"The file is gone."}}));
}

TEST_F(FileTest, ReadAllReportsAFailedReadAndClosesTheFile) {
  folder.Write("data", "abc");
  // The open succeeds and the read fails, so the function holds a handle that it must close on its
  // error path.
  FileSetFaultHook([](FileOperation operation, const char *) { return operation == kFileOperationRead; });
  uint64_t size = 99;
  EXPECT_EQ(FileReadAll(nullptr, Path("data").get(), 100, "Unreadable.", &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(TestPlatformCallsOf("DialogShowError").size(), 1u);
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

TEST_F(FileTest, OpensAreCountedAndCloseOnExec) {
  int32_t before = outstandingFileHandleCount.load();
  FileHandle created = FileOpenCreateNew(Path("new").get());
  ASSERT_TRUE(FileIsValid(created));
  EXPECT_EQ(outstandingFileHandleCount.load(), before + 1);
  // Without this flag a child program started by the process would inherit the open file.
  EXPECT_TRUE(fcntl(created, F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(FileWrite(created, "abc", 3));
  FileClose(created);
  EXPECT_EQ(outstandingFileHandleCount.load(), before);

  // The file exists by now, so creating it as new must fail. Neither failed open may change the
  // count.
  EXPECT_FALSE(FileIsValid(FileOpenCreateNew(Path("new").get())));
  EXPECT_FALSE(FileIsValid(FileOpenRead(Path("absent").get())));
  EXPECT_EQ(outstandingFileHandleCount.load(), before);

  FileHandle append = FileOpenAppend(Path("new").get());
  ASSERT_TRUE(FileIsValid(append));
  EXPECT_TRUE(FileWrite(append, "de", 2));
  FileClose(append);
  EXPECT_EQ(folder.Read("new"), "abcde");

  // Opening for writing empties an existing file even when nothing is written.
  FileHandle truncate = FileOpenWrite(Path("new").get());
  FileClose(truncate);
  EXPECT_EQ(folder.Read("new"), "");
}

TEST_F(FileTest, ReadsSeeksAndSizes) {
  folder.Write("data", "0123456789");
  FileHandle handle = FileOpenRead(Path("data").get());
  ASSERT_TRUE(FileIsValid(handle));
  uint64_t size = 0;
  ASSERT_TRUE(FileGetSize(handle, &size));
  EXPECT_EQ(size, 10u);
  char buffer[16] = {};
  // 4 from the start plus 2 lands on byte 6, so the next two bytes are "67". The zeroed buffer
  // supplies the terminator the string comparison needs.
  ASSERT_TRUE(FileSeekStart(handle, 4));
  ASSERT_TRUE(FileSeekRelative(handle, 2));
  EXPECT_TRUE(FileReadExact(handle, buffer, 2));
  EXPECT_STREQ(buffer, "67");
  bool complete = true;
  // Two bytes remain of the eight asked for. That counts as success with the flag cleared, while
  // the exact read below treats a shortage as failure.
  EXPECT_TRUE(FileRead(handle, buffer, 8, &complete));
  EXPECT_FALSE(complete);
  EXPECT_FALSE(FileReadExact(handle, buffer, 1));
  // One byte before the end is the '9', so this read is complete although it reaches the end of
  // the file.
  ASSERT_TRUE(FileSeekEnd(handle, -1));
  EXPECT_TRUE(FileRead(handle, buffer, 1, &complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(buffer[0], '9');
  EXPECT_FALSE(FileSeekStart(handle, -5));
  FileClose(handle);
}

TEST_F(FileTest, SizeOfSomethingUnseekableIsAFailure) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  uint64_t size = 7;
  // A pipe has no position to seek to, so its size cannot be found; the output must drop from 7 to
  // 0.
  EXPECT_FALSE(FileGetSize(pipeEnds[0], &size));
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(FileGetSize(-1, &size));
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST_F(FileTest, RenameAndDelete) {
  folder.Write("from", "x");
  EXPECT_TRUE(FileRename(Path("from").get(), Path("to").get()));
  // The source is gone after the first rename, so the repeat fails and the moved file keeps its
  // content.
  EXPECT_FALSE(FileRename(Path("from").get(), Path("to").get()));
  EXPECT_EQ(folder.Read("to"), "x");
  FileDelete(Path("to").get());
  EXPECT_FALSE(FileIsValid(FileOpenRead(Path("to").get())));
}

TEST_F(FileTest, FaultHookFailsTheOperationsItNames) {
  folder.Write("data", "x");
  // The path is tested for null before strstr, which needs a real string. Matching on it lets one
  // file fail while another still opens.
  FileSetFaultHook([](FileOperation operation, const char *path) {
    return operation == kFileOperationOpen && path && strstr(path, "data");
  });
  EXPECT_FALSE(FileIsValid(FileOpenRead(Path("data").get())));
  FileHandle other = FileOpenWrite(Path("other").get());
  EXPECT_TRUE(FileIsValid(other));
  FileClose(other);
  FileSetFaultHook([](FileOperation operation, const char *) { return operation == kFileOperationWrite; });
  FileHandle handle = FileOpenWrite(Path("other").get());
  EXPECT_FALSE(FileWrite(handle, "abc", 3));
  FileClose(handle);
}

// A FIFO without a writer is read as a failure at once instead of waiting for one.
TEST_F(FileTest, AFifoIsNeverWaitedOn) {
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0644), 0);
  uint64_t size = 99;
  // A non-blocking open of such a FIFO succeeds and reads as zero bytes, which must not pass for
  // an empty file.
  EXPECT_EQ(FileReadAll(nullptr, Path("fifo").get(), 100, nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

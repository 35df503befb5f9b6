// The payload store: the builder's output read back by a reader of this test's own, the installer's
// rebuild of every entry, and damaged stores, which must end in the corrupted message and exit code 1
// without a file written and without reading outside the store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "installer/payload.h"
#include "installer/payload_files.h"
#include "installer/store_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// The fixed sums pin down the algorithm, since the builder and the installer would still agree
// with each other if it changed for both. The empty text gives the starting value, which is also
// why a chained call can take an earlier sum as its start.
TEST(PayloadChecksum, MatchesTheKnownValues) {
  const struct {
    const char *text;
    uint32_t sum;
  } kCases[] = {{"", 0x84222325u}, {"a", 0x8601ec8cu}, {"abc", 0x0541574bu}, {"Tamsine", 0x794902a4u}};
  for (const auto &c : kCases) EXPECT_EQ(PayloadChecksum(c.text, strlen(c.text)), c.sum) << '"' << c.text << '"';
  // Chained calls give the checksum of the whole.
  EXPECT_EQ(PayloadChecksum("c", 1, PayloadChecksum("ab", 2)), 0x0541574bu);
}

// Reads four bytes, lowest first. The top byte is widened to unsigned before the shift, because
// shifting it as an int could reach the sign bit.
uint32_t U32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

uint32_t U32At(const std::vector<uint8_t> &d, size_t at) {
  d.at(at + 3);  // throws past the end, which fails the test
  return U32(&d[at]);
}

// Copies in the machine's own byte order, which matches U32 on a little-endian machine.
void PutU32(std::vector<uint8_t> *d, size_t at, uint32_t value) { memcpy(&d->at(at), &value, 4); }

// The directory as this test reads it, independently of payload.cpp.
struct ReadEntry {
  std::string name;
  uint32_t checksum, size;
  // Pairs of pool offset and length; joined in this order, the pieces give the file.
  std::vector<std::pair<uint32_t, uint32_t>> extents;
};

// Walks the directory: a name with its null, the checksum, the size, then extents of 8 bytes up to
// a pair of zeros. An empty name ends the whole. An entry "bin/empty" without extents takes 10 + 8
// + 8 = 26 bytes. Reading past the end throws, so a truncated directory fails the test.
std::vector<ReadEntry> ReadDirectory(const std::vector<uint8_t> &d) {
  std::vector<ReadEntry> entries;
  size_t at = 0;
  while (d.at(at) != 0) {
    ReadEntry e;
    while (d.at(at) != 0) e.name += char(d[at++]);
    at++;
    e.checksum = U32At(d, at);
    e.size = U32At(d, at + 4);
    at += 8;
    for (;;) {
      const uint32_t offset = U32At(d, at), length = U32At(d, at + 4);
      at += 8;
      // Both halves must be zero, since offset 0 with a length is a real extent at the start of
      // the pool.
      if (offset == 0 && length == 0) break;
      e.extents.emplace_back(offset, length);
    }
    entries.push_back(e);
  }
  EXPECT_EQ(at + 1, d.size()) << "the directory ends in one empty name";
  return entries;
}

// The same seed gives the same bytes on each run, and different seeds give unrelated ones, so any
// sharing the builder finds comes from copies the test made on purpose. The top byte is taken
// because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> Noise(uint32_t seed, size_t length) {
  std::vector<uint8_t> out(length);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto &b : out) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    b = uint8_t(x >> 56);
  }
  return out;
}

// The store only points into the builder's vectors: the builder must outlive it and must not grow
// meanwhile.
PayloadStore StoreOf(const PayloadStoreBuilder &b) {
  return {b.pool.data(), b.pool.size(), b.directory.data(), b.directory.size()};
}

// Adds five related files, then checks the result twice: once by joining the extents as
// ReadDirectory sees them, and once through PayloadFind and PayloadRebuild. An error made alike by
// the builder and the installer's reader would still show in the first check.
TEST(PayloadStoreBuilder, StoresEachFileOnceAndTheSharedRunsOnce) {
  const std::vector<uint8_t> base = Noise(1, 300000);
  std::vector<uint8_t> patched = base;  // a second build: a few bytes differ here and there
  for (size_t at : {1000u, 150000u, 299990u}) patched[at] ^= 0x5a;
  std::vector<uint8_t> spliced(base.begin() + 100000, base.begin() + 200000);  // runs of the first at other offsets
  const std::vector<uint8_t> own = Noise(2, 5000);
  // The result is 100000 + 5000 + 777 = 105777 bytes, of which only the 5000 are new. The run at
  // the end comes from the start of the base, so the shared pieces are not in pool order.
  spliced.insert(spliced.begin() + 333, own.begin(), own.end());
  spliced.insert(spliced.end(), base.begin(), base.begin() + 777);
  const std::vector<uint8_t> large = Noise(3, 31u << 20);
  const struct {
    const char *name;
    const std::vector<uint8_t> *bytes;
  } kFiles[] = {{"bin/base", &base}, {"bin/patched", &patched}, {"bin/empty", nullptr},
                {"bin/spliced", &spliced}, {"bin/large", &large}};

  PayloadStoreBuilder builder;
  PayloadStoreBuilderInitialise(&builder);
  const std::vector<uint8_t> none;
  uint64_t total = 0;
  for (const auto &f : kFiles) {
    const std::vector<uint8_t> &bytes = f.bytes ? *f.bytes : none;
    ASSERT_TRUE(PayloadStoreBuilderAdd(&builder, f.name, bytes.data(), bytes.size()));
    total += bytes.size();
  }
  PayloadStoreBuilderFinish(&builder);
  // New bytes: the base, the spliced file's own run and the large file; the rest is shared.
  EXPECT_LT(builder.pool.size(), base.size() + own.size() + large.size() + 3 * 64 + 1) << "of " << total;

  const std::vector<ReadEntry> entries = ReadDirectory(builder.directory);
  ASSERT_EQ(entries.size(), std::size(kFiles));
  const PayloadStore store = StoreOf(builder);
  for (size_t i = 0; i < entries.size(); i++) {
    const std::vector<uint8_t> &want = kFiles[i].bytes ? *kFiles[i].bytes : none;
    const ReadEntry &e = entries[i];
    EXPECT_EQ(e.name, kFiles[i].name);
    EXPECT_EQ(e.size, want.size());
    EXPECT_EQ(e.checksum, PayloadChecksum(want.data(), want.size()));
    std::vector<uint8_t> joined;
    for (const auto &[offset, length] : e.extents) {
      // The sum is taken in 64 bits so that a bad offset cannot wrap round and pass.
      ASSERT_LE(uint64_t(offset) + length, builder.pool.size());
      joined.insert(joined.end(), builder.pool.begin() + offset, builder.pool.begin() + offset + length);
    }
    EXPECT_TRUE(joined == want) << e.name;

    PayloadEntry entry;
    ASSERT_EQ(PayloadFind(&store, kFiles[i].name, &entry), PayloadStatus::Ok);
    // One byte more than needed, so that the empty file too has a real buffer to pass; it is
    // dropped again before the comparison.
    std::vector<uint8_t> rebuilt(want.size() + 1);
    ASSERT_EQ(PayloadRebuild(&store, &entry, rebuilt.data()), PayloadStatus::Ok);
    rebuilt.pop_back();
    EXPECT_TRUE(rebuilt == want) << e.name;
  }
  PayloadEntry entry;
  // A mere beginning of the stored name "bin/base" must not be found.
  EXPECT_EQ(PayloadFind(&store, "bin/bas", &entry), PayloadStatus::Missing);
}

// The installer's platform, played by files of a test folder ('/' for '\'), with the message on
// standard error so that the death tests can see it.
struct TestSystem {
  // The error flag; InitTestSystem makes system.errorFlag point at it, so a TestSystem must stay
  // where it is and not be copied after that.
  uint8_t failed = 0;
  PayloadSystem system;
};

// Keeps the low byte of each character, which is enough for paths in plain ASCII; Wide goes the
// other way.
std::string Narrow(const wchar_t *path) {
  std::string s;
  for (; *path; path++) s += char(*path);
  return s;
}

std::wstring Wide(const std::string &s) { return std::wstring(s.begin(), s.end()); }

void InitTestSystem(TestSystem *t) {
  t->system.owner = nullptr;
  t->system.errorFlag = &t->failed;
  t->system.showMessage = [](void *, const char *text) { fprintf(stderr, "message: %s\n", text); };
  // Ends the process at once without running exit handlers, as suits the child process of a death
  // test.
  t->system.exitProcess = [](int code) {
    fflush(stderr);
    _exit(code);
  };
  // Creates the folders before each '/', not the last part, which is the file: "/a/b/f" makes "/a"
  // and "/a/b". Failures are ignored here, so a blocked folder shows up later, when the file
  // cannot be opened.
  t->system.createFoldersAlong = [](const wchar_t *path) {
    const std::string p = Narrow(path);
    for (size_t i = 1; i < p.size(); i++)
      if (p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
  };
  t->system.writeFileReplacing = [](const wchar_t *path, const uint8_t *bytes, size_t length) {
    FILE *f = fopen(Narrow(path).c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes, 1, length, f) == length;
    // The file is closed even after a short write, and a failed close counts as a failure because
    // buffered bytes may be lost there.
    return fclose(f) == 0 && ok;
  };
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const std::string &path) {
  std::vector<uint8_t> out;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back(uint8_t(c));
  fclose(f);
  return out;
}

// Builds a store with the full set of test payloads under the names the installer looks up.
struct TestStore {
  PayloadStoreBuilder builder;
  TestStore() {
    PayloadStoreBuilderInitialise(&builder);
    for (int i = 0; i < kPayloadFileCount; i++) {
      const std::vector<uint8_t> file = PayloadTestFile(i);
      PayloadStoreBuilderAdd(&builder, kPayloadEntryNames[i], file.data(), file.size());
    }
    PayloadStoreBuilderFinish(&builder);
  }
  // Where an entry's fields and extents start in the directory.
  size_t EntryAt(const char *name) const {
    // Searches for the name together with its null and returns the position after it. From there
    // the checksum is at +0, the size at +4, the first extent's offset at +8 and its length at
    // +12. A found entry gives at least 1, so 0 can mean not found.
    const std::vector<uint8_t> &d = builder.directory;
    const std::string n(name);
    for (size_t at = 0; at + n.size() < d.size(); at++)
      if (memcmp(&d[at], n.c_str(), n.size() + 1) == 0) return at + n.size() + 1;
    return 0;
  }
};

TEST(PayloadExtract, WritesEachTestPayloadIntoFoldersItCreates) {
  TestStore s;
  TestSystem t;
  InitTestSystem(&t);
  TempFolder folder;
  const PayloadStore store = StoreOf(s.builder);
  for (int i = 0; i < kPayloadFileCount; i++) {
    const std::string target = folder.path + "/new/folder " + std::to_string(i) + "/file.dll";
    PayloadExtract(&t.system, &store, Wide(target).c_str(), kPayloadEntryNames[i]);
    EXPECT_TRUE(ReadFile(target) == PayloadTestFile(i)) << kPayloadEntryNames[i];
  }
  EXPECT_EQ(t.failed, 0);
}

// The first extract fails on its folder, shows the message and sets the flag; the second must then
// do nothing. The captured text holds the message exactly once, so the skipped call was silent
// too.
TEST(PayloadExtract, AnUnwritableTargetSetsTheErrorFlagAndLaterExtractsAreSkipped) {
  TestStore s;
  TestSystem t;
  InitTestSystem(&t);
  TempFolder folder;
  const std::string blocker = folder.path + "/CLAP";
  FILE *f = fopen(blocker.c_str(), "w");  // a file where the folder should be, which stops root too
  ASSERT_TRUE(f);
  fclose(f);
  const PayloadStore store = StoreOf(s.builder);
  testing::internal::CaptureStderr();
  PayloadExtract(&t.system, &store, Wide(blocker + "/Tamsine.clap").c_str(), "bin/target_cl64");
  const std::string later = folder.path + "/later.exe";
  PayloadExtractUnlessFailed(&t.system, &store, Wide(later).c_str(), "bin/target_st64");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("message: ") + kPayloadInaccessibleMessage + "\n");
  EXPECT_EQ(t.failed, 1);
  EXPECT_TRUE(ReadFile(later).empty());
}

// Each case damages a fresh store in one place. Cutting the directory at entry + 20 leaves half of
// the pair after the first extent, and changing the byte at entry - 3 turns "bin/target_st64" into
// "bin/target_stx4", so the name is no longer found.
TEST(PayloadExtract, ADamagedStoreEndsWithTheCorruptedMessageAndWritesNothing) {
  const char *const kEntry = "bin/target_st64";
  const struct {
    const char *what;
    void (*damage)(TestStore *s, size_t entry);
  } kCases[] = {
      {"flipped pool byte",
       [](TestStore *s, size_t entry) { s->builder.pool[U32At(s->builder.directory, entry + 8) + 10] ^= 1; }},
      {"extent past the size",
       [](TestStore *s, size_t entry) {
         PutU32(&s->builder.directory, entry + 12, U32At(s->builder.directory, entry + 12) + 1);
       }},
      {"extent past the pool",
       [](TestStore *s, size_t entry) { PutU32(&s->builder.directory, entry + 8, uint32_t(s->builder.pool.size() - 1)); }},
      {"offset overflow",
       [](TestStore *s, size_t entry) {
         // Added in 32 bits, 0xFFFFFFF0 + 0x20 wraps to 0x10 and would seem to lie inside the
         // pool.
         PutU32(&s->builder.directory, entry + 8, 0xFFFFFFF0u);
         PutU32(&s->builder.directory, entry + 12, 0x20u);
       }},
      {"size mismatch",
       [](TestStore *s, size_t entry) { PutU32(&s->builder.directory, entry + 4, U32At(s->builder.directory, entry + 4) + 1); }},
      {"missing terminator",
       [](TestStore *s, size_t entry) { s->builder.directory.resize(entry + 8 + 8 + 4); }},
      {"missing entry", [](TestStore *s, size_t entry) { s->builder.directory[entry - 3] = 'x'; }},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    TestStore s;
    const size_t entry = s.EntryAt(kEntry);
    ASSERT_NE(entry, 0u);
    c.damage(&s, entry);
    // The store is copied into blocks of exactly its size, so that a read past either shows up.
    const std::vector<uint8_t> pool = s.builder.pool, directory = s.builder.directory;
    const PayloadStore store = {pool.data(), pool.size(), directory.data(), directory.size()};
    TempFolder folder;
    const std::string target = folder.path + "/sub/Tamsine Standalone.exe";
    TestSystem t;
    InitTestSystem(&t);
    // Each EXPECT_EXIT runs its call in a child process, so the second check starts from the same
    // state as the first. A file written by the child would still be on disk, which is what the
    // stat below looks for.
    EXPECT_EXIT(PayloadRequireIntact(&t.system, &store, kEntry), testing::ExitedWithCode(1),
                "The installer has been corrupted\\. Please download Tamsine again\\.");
    EXPECT_EXIT(PayloadExtract(&t.system, &store, Wide(target).c_str(), kEntry), testing::ExitedWithCode(1),
                "The installer has been corrupted\\. Please download Tamsine again\\.");
    struct stat st;
    EXPECT_NE(stat(target.c_str(), &st), 0) << "nothing is written from a damaged store";
  }
}

}  // namespace

// A WAV file longer than the loader plays is refused before its decoded sample is written, so the
// refusal neither fills the drive nor leaves a scratch file in the library.
#include <gtest/gtest.h>

#include <string>

#include "instance/sample_import.h"
#include "runtime/wav_decode.h"
#include "tests/support/sample_library.h"
#include "tests/support/wav_builder.h"

namespace {

uint64_t writes;  // counted by the hook below

bool CountWrites(FileOperation op, const char *) {
  if (op == kFileOperationWrite) writes++;
  return false;
}

}  // namespace

using SampleImportTooLargeTest = SampleLibraryTest;

TEST_F(SampleImportTooLargeTest, ASampleLongerThanTheLoaderPlaysIsRefusedUnwritten) {
  // Silence, mono 16-bit, one frame longer than the loader plays.
  const uint32_t dataSize = 100000001u * 2;
  std::string wav = "RIFF" + WavU32(4 + 24 + 8 + dataSize) + "WAVE" + WavFmt(1, 1, 44100, 16) + "data" + WavU32(dataSize);
  wav.resize(wav.size() + dataSize, '\0');
  writes = 0;
  FileSetFaultHook(CountWrites);
  uint64_t identifier = 0;
  const char *message = SampleDatabaseImport((const uint8_t *)wav.data(), wav.size(), Wide("Long").get(), 60, 0,
                                             kSampleResourceSample, &identifier, false, false, nullptr);
  FileSetFaultHook(nullptr);
  EXPECT_STREQ(message, "The imported sample is too large (more than 512 MB).");
  EXPECT_EQ(writes, 0u);
  EXPECT_EQ(Files(), std::set<std::string>{});
}

// tamsine-dev's patch commands, run as child processes the way scripts use them, on files written by
// python from the format's description.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Runs the tool through a shell and judges it by its exit status, its two output streams and the
// files it leaves. Python writes the input files, Dev runs one command, Line picks a row from the
// printed text, and Peak tells silence from sound in a rendered WAV. The streams go to the same
// two files in the test's folder on each run, so a result lives on only in the DevRun that Dev
// returned.
struct DevRun {
  int status;
  std::string out, err;
};

// system returns a wait status, not an exit code, so it is unpacked here. A shell ended by a
// signal gives -1, which matches none of the statuses the tests expect.
int Run(const std::string &command) {
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DevRun Dev(const TempFolder &folder, const std::string &arguments) {
  int status = Run("HOME=" + folder.path + " " + TAMSINE_DEV + " " + arguments + " >" + folder.File("out") + " 2>" +
                   folder.File("err"));
  return {status, folder.Read("out"), folder.Read("err")};
}

// A version-3 patch with every value 0.9, parameter 0 NaN and sample 4020C9DF5B22D3DF.
const char *kOldPatch = R"(
import struct, sys
values = [0.9] * 4000
values[0] = float('nan')
data = struct.pack('<QQ', 0xcd4e45aee0664b82, 3) + b'Old'.ljust(100, b'\0')
data += struct.pack('<4000f', *values) + struct.pack('<I', 0) + b'\1' + struct.pack('<Q', 0x4020C9DF5B22D3DF)
open(sys.argv[1], 'wb').write(data)
)";

// A Standard MIDI File (format 0, 480 ticks per beat at 120 BPM): key 60 held for half a second.
const char *kMidi = R"(
import struct, sys
track = bytes([0, 0x90, 60, 100]) + bytes([0x83, 0x60, 0x80, 60, 0]) + bytes([0, 0xFF, 0x2F, 0])
data = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' + struct.pack('>I', len(track)) + track
open(sys.argv[1], 'wb').write(data)
)";

bool Python(const TempFolder &folder, const char *script, const std::string &out) {
  folder.Write("make.py", script);
  return Run("python3 " + folder.File("make.py") + " " + out) == 0;
}

// The leading newline ties the match to the start of a row, so the first line of the text is not
// found. In "Old\nMstVol\t0\n" that newline is at 3 and the next at 12, which gives the 8
// characters from 4. A last row without a newline runs to the end of the text.
std::string Line(const std::string &text, const std::string &start) {
  size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The peak of a 32-bit float WAV file's samples.
float Peak(const std::string &wav) {
  size_t data = wav.find("data");
  float peak = 0;
  // The samples start after the 4-byte tag and the 4-byte size. With no tag found, data + 8 wraps
  // to a small number, so the npos test is what keeps the loop from running and the peak at 0.
  for (size_t at = data + 8; data != std::string::npos && at + 4 <= wav.size(); at += 4) {
    float sample;
    memcpy(&sample, &wav[at], 4);
    peak = std::fabs(sample) > peak ? std::fabs(sample) : peak;
  }
  return peak;
}

TEST(DevPatches, DumpShowsAnOldFileRepairedAsTheProgramLoadsIt) {
  TempFolder folder;
  ASSERT_TRUE(Python(folder, kOldPatch, folder.File("old.synthpatch")));
  DevRun dump = Dev(folder, "patch-dump " + folder.File("old.synthpatch"));
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out.substr(0, 4), "Old\n");
  // The NaN comes out as 0. The next two rows were 0.9 in the file, so their values come from the
  // repair, while FltCut keeps 0.9, printed with the nine digits of a 32-bit float.
  EXPECT_EQ(Line(dump.out, "MstVol\t"), "MstVol\t0");
  EXPECT_EQ(Line(dump.out, "Seq1Pit\t"), "Seq1Pit\t0.5");
  EXPECT_EQ(Line(dump.out, "Seq16Sty\t"), "Seq16Sty\t0.300000012");
  EXPECT_EQ(Line(dump.out, "FltCut\t"), "FltCut\t0.899999976");
  size_t lines = 0;
  for (char c : dump.out) lines += c == '\n';
  EXPECT_EQ(lines, 186u) << "the name and one line per parameter";
}

TEST(DevPatches, WriteThenDumpAndARefusedFile) {
  TempFolder folder;
  std::string path = folder.File("Mine.synthpatch");
  DevRun write = Dev(folder, "patch-write " + path + " --name 'Wide Pad' --set FltCut=0.25 --set MstVol=2");
  ASSERT_EQ(write.status, 0) << write.err;
  std::string file = folder.Read("Mine.synthpatch");
  // 8 + 8 + 100 + 4000 * 4 + 4 + 1 + 8 bytes, the same layout that kOldPatch packs.
  ASSERT_EQ(file.size(), 16129u);
  // The length 9 is given so that the closing zero byte is compared too.
  EXPECT_EQ(file.substr(16, 9), std::string("Wide Pad\0", 9));

  DevRun dump = Dev(folder, "patch-dump " + path);
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out.substr(0, 9), "Wide Pad\n");
  EXPECT_EQ(Line(dump.out, "FltCut\t"), "FltCut\t0.25");
  // 2 was asked for; the value is held to 1.
  EXPECT_EQ(Line(dump.out, "MstVol\t"), "MstVol\t1");

  // 9 bytes short: the single byte and the 8-byte number at the end are gone.
  folder.Write("cut.synthpatch", file.substr(0, 16120));
  DevRun refused = Dev(folder, "patch-dump " + folder.File("cut.synthpatch"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("tamsine-dev: The selected file did not contain a supported patch.\n"), std::string::npos)
      << refused.err;
  EXPECT_EQ(Dev(folder, "patch-write " + path + " --set NoSuchParameter=1").status, 1);
}

TEST(DevPatches, RenderPlaysThePatchWithTheSetValuesOnTop) {
  TempFolder folder;
  ASSERT_TRUE(Python(folder, kMidi, folder.File("key.mid")));
  std::string silent = folder.File("Silent.synthpatch");
  ASSERT_EQ(Dev(folder, "patch-write " + silent + " --set MstVol=0").status, 0);
  std::string render = "render --midi " + folder.File("key.mid") + " --tail 0.2 --patch " + silent;

  DevRun quiet = Dev(folder, render + " --out " + folder.File("quiet.wav"));
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(Peak(folder.Read("quiet.wav")), 0.0f);

  DevRun loud = Dev(folder, render + " --set MstVol=0.8 --out " + folder.File("loud.wav"));
  ASSERT_EQ(loud.status, 0) << loud.err;
  EXPECT_GT(Peak(folder.Read("loud.wav")), 0.01f);

  DevRun missing = Dev(folder, render + "-missing --out " + folder.File("x.wav"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("could not be accessed. The patch was not loaded."), std::string::npos) << missing.err;
}

// "factory:PATH" names a row of the pack's factory file table: the patch loads from the pack, takes its
// name by the factory rule, and plays; a path that is no factory patch is refused with the reason.
TEST(DevPatches, FactoryPathsLoadFactoryPatchesByName) {
  TempFolder folder;
  DevRun list = Dev(folder, "pack-list");
  ASSERT_EQ(list.status, 0) << list.err;
  std::string first = Line(list.out, "patches/Leads/");
  first = first.substr(0, first.find('\t'));
  ASSERT_FALSE(first.empty()) << list.out;
  // For "patches/Leads/Ab.synthpatch" the last slash is at 13 and the first dot at 16, so the 2
  // characters from 14 are taken: "Ab".
  std::string name = first.substr(first.rfind('/') + 1, first.find('.') - first.rfind('/') - 1);

  DevRun dump = Dev(folder, "patch-dump 'factory:" + first + "'");
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out.substr(0, name.size() + 1), name + "\n");
  EXPECT_EQ(Line(dump.out, "MstMono\t"), "MstMono\t1") << "the factory leads play one note at a time";

  ASSERT_TRUE(Python(folder, kMidi, folder.File("key.mid")));
  DevRun render = Dev(folder, "render --midi " + folder.File("key.mid") + " --tail 0.2 --patch 'factory:" + first +
                                  "' --out " + folder.File("lead.wav"));
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_GT(Peak(folder.Read("lead.wav")), 0.01f);

  // A path that is not in the pack, one that is there but is no patch, and an empty one get the
  // same refusal.
  struct Case {
    const char *path;
  } refused[] = {{"factory:patches/Leads/No Such Patch.synthpatch"}, {"factory:store/index.ini"}, {"factory:"}};
  for (const Case &c : refused) {
    SCOPED_TRACE(c.path);
    DevRun run = Dev(folder, std::string("patch-dump '") + c.path + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no factory patch is at"), std::string::npos) << run.err;
  }
}

}  // namespace

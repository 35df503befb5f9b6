// tamsine-dev's engine commands, run as the child processes scripts run them as.
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

// `status` is the exit code, or -1 when the child could not be started or did not exit normally,
// so a crash differs from a refusal with code 1.
struct ChildRun {
  int status;
  std::string out;
};

ChildRun Execute(const std::string &command) {
  ChildRun run = {-1, ""};
  // Runs through the shell, which discards standard error, so `out` holds standard output alone. A
  // program that cannot be found shows up as the shell's own exit code 127.
  FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  // The pipe is read to its end before pclose waits for the child; a child with much to print
  // would otherwise not get to finish writing.
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The quotes keep a build folder with spaces in one piece. `arguments` reach the shell as written,
// so callers quote their own paths.
std::string Dev(const std::string &arguments) {
  return std::string("'") + TAMSINE_BINARY_DIR + "/tools/tamsine-dev' " + arguments;
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<uint8_t> ReadFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Needs four bytes from `at` on. The top byte is widened to unsigned first, because shifting a
// value of 128 or more by 24 does not fit an int. The bytes 40 1F 00 00 give 0x1F40, which is
// 8000.
uint32_t Le32(const std::vector<uint8_t> &bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
}

// Writes a Standard MIDI File with python: a note from tick 0 to tick 960 at 480 ticks per beat, the
// tempo doubling from 120 to 240 beats per minute at tick 480, so the note ends at 0.75 s.
void WriteMidi(const std::string &path, int format) {
  // Delta times count from the previous event of the same track. With one track the note off
  // therefore comes 480 ticks after the tempo change; with two, the note track counts the full 960
  // by itself. The first 480 ticks last 0.5 s and the next 480 last 0.25 s.
  const char *script = R"PY(
import struct, sys
path, fmt = sys.argv[1], int(sys.argv[2])
def track(events):
    return b'MTrk' + struct.pack('>I', len(events)) + events
tempo = b'\x00\xff\x51\x03\x07\xa1\x20' + b'\x83\x60\xff\x51\x03\x03\xd0\x90'
notes = b'\x00\x90\x3c\x64' + b'\x87\x40\x80\x3c\x00'
end = b'\x00\xff\x2f\x00'
if fmt == 0:
    # One track: tempo at 0, note on at 0, tempo at 480, note off at 960.
    body = b'\x00\xff\x51\x03\x07\xa1\x20' + b'\x00\x90\x3c\x64' + b'\x83\x60\xff\x51\x03\x03\xd0\x90' + b'\x83\x60\x80\x3c\x00' + end
    tracks = [track(body)]
else:
    tracks = [track(tempo + end), track(notes + end)]
header = b'MThd' + struct.pack('>IHHH', 6, fmt, len(tracks), 480)
open(path, 'wb').write(header + b''.join(tracks))
)PY";
  std::string scriptPath = path + ".py";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before python starts.
  std::ofstream(scriptPath) << script;
  std::string command = "python3 '" + scriptPath + "' '" + path + "' " + std::to_string(format);
  // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes on.
  ASSERT_EQ(system(command.c_str()), 0);
}

}  // namespace

// Both formats describe the same music, so the same length is expected of each.
TEST(DevEngine, RenderPlaysFormatsZeroAndOneWithTheirTempoChanges) {
  TempFolder folder;
  for (int format : {0, 1}) {
    std::string midi = folder.path + "/song" + std::to_string(format) + ".mid";
    std::string wav = folder.path + "/song" + std::to_string(format) + ".wav";
    WriteMidi(midi, format);
    ChildRun run = Execute(Dev("render --midi '" + midi + "' --out '" + wav + "' --rate 8000 --tail 0.5 --block 100"));
    ASSERT_EQ(run.status, 0) << format;
    std::vector<uint8_t> bytes = ReadFile(wav);
    // The checks below index into the header, so a shorter file has to stop the test here.
    ASSERT_GE(bytes.size(), 58u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[20], 3);                  // IEEE float
    EXPECT_EQ(bytes[22], 2);                  // stereo
    EXPECT_EQ(Le32(bytes, 24), 8000u);        // sample rate
    EXPECT_EQ(bytes[34], 32);                 // bits per sample
    // 0.75 s of music and 0.5 s of tail at 8000 Hz.
    EXPECT_EQ(Le32(bytes, 54), 10000u * 8) << format;
    // 10000 frames of two 4-byte samples follow the 58 header bytes, with nothing after them. Had
    // the tempo change been missed, the note would last 1 s and the file would hold 12000 frames.
    EXPECT_EQ(bytes.size(), 58u + 10000u * 8);
  }
}

TEST(DevEngine, RenderIsTheSameOnEveryVariant) {
  TempFolder folder;
  std::string midi = folder.path + "/song.mid";
  WriteMidi(midi, 1);
  std::string reference;
  ChildRun variants = Execute(Dev("variants"));
  ASSERT_EQ(variants.status, 0);
  size_t at = 0;
  int rendered = 0;
  // Each match ends a line of the form "name supported". The space in the search text keeps a word
  // that merely ends in "supported" from matching.
  while ((at = variants.out.find(" supported\n", at)) != std::string::npos) {
    // Finds the line break before the name, or none on the first line. In "a supported\nb
    // supported\n" the second match is at 13 and the break at 11, so the name is the one character
    // at 12.
    size_t start = variants.out.rfind('\n', at);
    std::string name = variants.out.substr(start == std::string::npos ? 0 : start + 1,
                                           at - (start == std::string::npos ? 0 : start + 1));
    // Steps past this match; the search would otherwise find it again without end.
    at++;
    std::string wav = folder.path + "/" + name + ".wav";
    ASSERT_EQ(Execute(Dev("render --midi '" + midi + "' --out '" + wav + "' --variant " + name +
                          " --set FltCut=0.4 --set DlyEnbl=1")).status, 0) << name;
    std::vector<uint8_t> bytes = ReadFile(wav);
    std::string text(bytes.begin(), bytes.end());
    // The first variant rendered becomes the reference, and each later one must equal it byte for
    // byte.
    if (reference.empty()) reference = text;
    // Compared inside EXPECT_TRUE so that a failure prints the variant's name and not two whole
    // audio files.
    EXPECT_TRUE(text == reference) << name;
    rendered++;
  }
  // Fails the test if no line matched, in which case the loop would have compared nothing.
  EXPECT_GE(rendered, 1);
  EXPECT_NE(variants.out.find("selected: "), std::string::npos);
}

TEST(DevEngine, RenderRefusesBadInputAndKeepsAnExistingOutput) {
  TempFolder folder;
  std::string good = folder.path + "/good.mid", bad = folder.path + "/bad.mid", wav = folder.path + "/out.wav";
  WriteMidi(good, 1);
  std::vector<uint8_t> bytes = ReadFile(good);
  {
    std::ofstream truncated(bad, std::ios::binary);
    // Dropping six bytes removes the four-byte end-of-track event and the last two bytes of the
    // note off, so the track is shorter than its header says.
    truncated.write((const char *)bytes.data(), (std::streamsize)bytes.size() - 6);
  }
  { std::ofstream existing(wav); existing << "keep"; }
  // Each command has one thing wrong with it; the last one names no output at all.
  const std::string cases[] = {
      "render --midi '" + bad + "' --out '" + wav + "'",
      "render --midi '" + folder.path + "/missing.mid' --out '" + wav + "'",
      "render --midi '" + good + "' --out '" + wav + "' --variant pentium",
      "render --midi '" + good + "' --out '" + wav + "' --rate 0",
      "render --midi '" + good + "' --out '" + wav + "' --set NoSuchParameter=1",
      "render --midi '" + good + "' --out '" + wav + "' --tempo -5",
      "render --midi '" + good + "'",
  };
  // The code must be exactly 1, so neither a crash (-1) nor a program that was not found (127)
  // counts as a refusal.
  for (const std::string &arguments : cases) EXPECT_EQ(Execute(Dev(arguments)).status, 1) << arguments;
  // Read once after all the cases, since an overwrite by any one of them would still show here.
  std::vector<uint8_t> kept = ReadFile(wav);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
  EXPECT_EQ(Execute(Dev("render --midi '" + good + "' --out '" + folder.path + "/no/such/dir/out.wav'")).status, 1);
}

TEST(DevEngine, ParamsAndFormat) {
  ChildRun params = Execute(Dev("params"));
  ASSERT_EQ(params.status, 0);
  // The rows are compared as text, tabs included. A value such as 0.479999989 is 0.48 held in a
  // float and printed to nine digits, so it has to be spelled that way here.
  EXPECT_NE(params.out.find("16\tOscillator 3 Coarse Pitch\tOsc3Coar\t8\t0.5\t0.342465758\t1\t0\t73\n"),
            std::string::npos);
  EXPECT_NE(params.out.find("113\tDelay Time\tDlyTime\t5\t0.479999989\t0.479999989\t0\t112\t16\n"),
            std::string::npos);
  struct Case {
    const char *arguments, *expected;
  } cases[] = {
      {"format MaxPoly 0 --set MstMono=1", "1 voice\n"},
      {"format LFO1Rate 0.5925926 --set LFO1Sync=0", "12.33Hz\n"},
      {"format RvbMix 0.13", "13%\n"},
  };
  // The output must match whole, line break included. Two of the rows set another parameter first,
  // because the text for a value can depend on it.
  for (const Case &row : cases) {
    ChildRun run = Execute(Dev(row.arguments));
    EXPECT_EQ(run.status, 0) << row.arguments;
    EXPECT_EQ(run.out, row.expected) << row.arguments;
  }
  // An unknown parameter name and a value that is not a number are both refused.
  EXPECT_EQ(Execute(Dev("format Nope 0.5")).status, 1);
  EXPECT_EQ(Execute(Dev("format MstVol loud")).status, 1);
}

TEST(DevEngine, RenderTakesAPatchFileAndRefusesABrokenOne) {
  TempFolder folder;
  std::string midi = folder.File("song.mid"), wav = folder.File("out.wav");
  WriteMidi(midi, 1);
  // Patch files made with python: the header, a name, 4000 values, the reserved word and a sample
  // reference; then the same with a wrong magic, a newer version and a missing reference.
  const char *script = R"PY(
import struct, sys
folder = sys.argv[1]
def patch(magic, version, reference):
    values = struct.pack('<4000f', *([0.5] * 4000))
    return struct.pack('<QQ', magic, version) + b'bass'.ljust(100, b'\0') + values + b'\0' * 4 + reference
good = 0xcd4e45aee0664b82
ref = b'\x01' + struct.pack('<Q', 0x93BDEE399AF80BD6)
open(folder + '/good.synthpatch', 'wb').write(patch(good, 23, ref))
open(folder + '/magic.synthpatch', 'wb').write(patch(good + 1, 23, ref))
open(folder + '/version.synthpatch', 'wb').write(patch(good, 24, ref))
open(folder + '/short.synthpatch', 'wb').write(patch(good, 23, b''))
)PY";
  folder.Write("patches.py", script);
  ASSERT_EQ(system(("python3 '" + folder.File("patches.py") + "' '" + folder.path + "'").c_str()), 0);
  // Ends inside an open quote, which each command below closes after adding its file name.
  std::string base = "render --midi '" + midi + "' --out '" + wav + "' --patch '" + folder.path;
  // The intact patch has to load, which shows that the refusals below come from the one thing
  // changed in each file and not from the layout they share.
  EXPECT_EQ(Execute(Dev(base + "/good.synthpatch'")).status, 0);
  // The script writes no file called "missing", so that name tests a patch that does not exist.
  for (const char *name : {"magic", "version", "short", "missing"}) {
    EXPECT_EQ(Execute(Dev(base + "/" + name + ".synthpatch'")).status, 1) << name;
  }
}

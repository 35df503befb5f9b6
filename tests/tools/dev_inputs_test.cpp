// tamsine-dev on inputs a user should not give it: every refusal is one line on standard error and
// exit code 1, nothing waits on a FIFO or reads a device without end, and no render outgrows an hour.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/dev_child.h"
#include "tests/support/temp_folder.h"

namespace {

// Writes a Standard MIDI File with python: one track of the given event bytes (hex), or no track.
void WriteMidi(const TempFolder &folder, const std::string &name, const char *division, const char *events) {
  std::string script = "import struct, sys\n"
                       "events = bytes.fromhex(sys.argv[2])\n"
                       "tracks = [b'MTrk' + struct.pack('>I', len(events)) + events] if events else []\n"
                       "open(sys.argv[1], 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, len(tracks), " +
                       std::string(division) + ") + b''.join(tracks))\n";
  folder.Write("midi.py", script);
  std::string command = "python3 '" + folder.File("midi.py") + "' '" + folder.File(name) + "' '" + events + "'";
  ASSERT_EQ(system(command.c_str()), 0);
}

// Standard error without the line the engine prints by design when an instance starts.
std::string Refusal(const std::string &errors) {
  std::string kept = errors;
  size_t at = kept.find("cpu features: ");
  if (at != std::string::npos) kept.erase(at, kept.find('\n', at) + 1 - at);
  return kept;
}

bool OneLine(const std::string &errors) {
  std::string refusal = Refusal(errors);
  return refusal.rfind("tamsine-dev: ", 0) == 0 && refusal.find('\n') == refusal.size() - 1;
}

// A note from 0 to 0.5 s at 120 beats per minute.
const char kNote[] = "00903c64" "8340803c00" "00ff2f00";

}  // namespace

TEST(DevInputs, RenderRefusesMoreThanAnHourOfAudio) {
  TempFolder folder;
  WriteMidi(folder, "note.mid", "480", kNote);
  // The slowest tempo and the longest delta time at one tick per beat: centuries.
  WriteMidi(folder, "slow.mid", "1", "00ff5103ffffff" "8fffff7f903c64" "00ff2f00");
  folder.Write("out.wav", "keep");
  const std::string note = "--midi '" + folder.File("note.mid") + "' --out '" + folder.File("out.wav") + "'";
  struct Case {
    const char *name;
    std::string arguments;
    const char *says;
  } cases[] = {
      {"extreme tempo", "--midi '" + folder.File("slow.mid") + "' --out '" + folder.File("out.wav") + "'",
       "at most 3600 s"},
      {"an hour of tail past the note", note + " --tail 3600", "at most 3600 s"},
      {"more than a WAV file holds", note + " --rate 1000000 --tail 3000", "more than a WAV file holds"},
  };
  for (const Case &c : cases) {
    DevChildRun run = RunDevChild("render " + c.arguments, folder);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(OneLine(run.errors)) << c.name << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.name << ": " << run.errors;
    EXPECT_EQ(folder.Read("out.wav"), "keep") << c.name;
  }
}

TEST(DevInputs, RenderRepeatsItselfAndPlaysAFileWithoutTracks) {
  TempFolder folder;
  WriteMidi(folder, "note.mid", "480", kNote);
  WriteMidi(folder, "empty.mid", "480", "");
  for (const char *out : {"a.wav", "b.wav"}) {
    ASSERT_EQ(RunDevChild("render --midi '" + folder.File("note.mid") + "' --out '" + folder.File(out) + "'", folder)
                  .status,
              0);
  }
  EXPECT_GT(folder.Read("a.wav").size(), 58u + 48000 * 8 * 2);
  EXPECT_TRUE(folder.Read("a.wav") == folder.Read("b.wav")) << "the default sample must be in place from the start";
  // The tail alone: one second.
  DevChildRun run =
      RunDevChild("render --midi '" + folder.File("empty.mid") + "' --out '" + folder.File("c.wav") + "' --tail 1", folder);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(folder.Read("c.wav").size(), 58u + 48000 * 8);
}

// A FIFO (no writer), a device without end, a folder and a missing file: "cannot read", at once.
TEST(DevInputs, OnlyRegularFilesAreRead) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(folder.File("folder").c_str(), 0755), 0);
  const std::string out = "'" + folder.File("out") + "'";
  for (const std::string &path : {folder.File("fifo"), std::string("/dev/zero"), folder.File("folder"),
                                 folder.File("missing")}) {
    const std::string in = "'" + path + "'";
    // patch-dump and sample-import say a missing file with the program's own message.
    const std::pair<std::string, bool> commands[] = {
        {"render --midi " + in + " --out " + out, false},
        {"script " + in, false},
        {"vector " + in + " Root --width 4 --height 4 --out " + out, false},
        {"png " + in + " " + out, false},
        {"ui-parse " + in, false},
        {"patch-dump " + in, true},
        {"sample-import " + in + " --library '" + folder.File("folder") + "'", true},
    };
    for (const auto &[command, ownMessage] : commands) {
      DevChildRun run = RunDevChild(command, folder);
      EXPECT_EQ(run.status, 1) << command;
      EXPECT_TRUE(OneLine(run.errors)) << command << ": " << run.errors;
      if (ownMessage && path == folder.File("missing")) continue;
      std::string expected = "tamsine-dev: cannot read '" + path + "'";
      EXPECT_EQ(Refusal(run.errors).rfind(expected, 0), 0u) << command << ": " << run.errors;
    }
  }
}

TEST(DevInputs, FailuresAreNotReportedAsSuccess) {
  TempFolder folder;
  folder.Write("file", "not a folder");
  // A root frame that holds itself.
  folder.Write("cycle.ini", "[1]\nname=Root\ntype=FRAME\nchildren=1\nwidth=4\nheight=4\n");
  struct Case {
    std::string arguments;
    const char *says;
  } cases[] = {
      {"sample-list --library '" + folder.File("missing") + "'", "cannot read the library folder"},
      {"sample-list --library '" + folder.File("file") + "'", "cannot read the library folder"},
      {"vector '" + folder.File("cycle.ini") + "' Root --width 4 --height 4 --out '" + folder.File("a.pam") + "'",
       "was not rendered: a node refers back to a node that holds it"},
      {"format MstVol nan", "from 0 to 1"},
      {"format MstVol -1", "from 0 to 1"},
      {"format MstVol 1.5", "from 0 to 1"},
      {"text Hi --style bold --out '" + folder.File("a.pam") + "'", "--style is 0, 1 or 2"},
      {"text Hi --style 3 --out '" + folder.File("a.pam") + "'", "--style is 0, 1 or 2"},
      {"text Hi --style 1 --scale 2x --out '" + folder.File("a.pam") + "'", "--scale is 1 to 1000"},
  };
  for (const Case &c : cases) {
    DevChildRun run = RunDevChild(c.arguments, folder);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_TRUE(OneLine(run.errors)) << c.arguments << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.arguments << ": " << run.errors;
  }
  EXPECT_EQ(RunDevChild("format MstVol 1", folder).status, 0);
}

// A run stopped by a signal removes its private home: sample-list is held on a full pipe that nobody
// reads, then stopped.
TEST(DevInputs, AStoppedRunLeavesNoHomeFolder) {
  TempFolder folder;
  mkdir(folder.File("library").c_str(), 0755);
  std::string index;
  for (int i = 1; i <= 800; i++) {
    char section[64];
    snprintf(section, sizeof section, "[%016X]\ncategory=sample\nsubcategory=0\nname=", i);
    index += section + std::to_string(i) + std::string(180, 'x') + "\n";
  }
  folder.Write("library/index.ini", index);
  mkdir(folder.File("tmp").c_str(), 0755);
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  std::string library = folder.File("library"), temporary = "TMPDIR=" + folder.File("tmp");
  char *const arguments[] = {(char *)"tamsine-dev", (char *)"sample-list", (char *)"--library", library.data(), nullptr};
  char *const environment[] = {temporary.data(), nullptr};
  pid_t child = fork();
  if (child == 0) {
    dup2(output[1], 1);
    close(output[0]);
    execve(TAMSINE_BINARY_DIR "/tools/tamsine-dev", arguments, environment);
    _exit(127);
  }
  close(output[1]);
  // The home is made before the list is written; the list fills the pipe and the child waits.
  bool made = false;
  for (int i = 0; i < 600 && !made; i++, usleep(10000)) {
    for (const auto &entry : std::filesystem::directory_iterator(folder.File("tmp"))) made = entry.exists();
  }
  usleep(100000);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  close(output[0]);
  EXPECT_TRUE(made);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(std::filesystem::is_empty(folder.File("tmp")));
}

TEST(DevInputs, HelpSaysWhatEachArgumentIs) {
  TempFolder folder;
  for (const char *asked : {"help", "--help"}) {
    DevChildRun run = RunDevChild(asked, folder);
    EXPECT_EQ(run.status, 0) << asked;
    for (const char *shown : {"render --midi FILE.mid", "Arguments:", "--style N is 0", "Examples:", "cpu features"}) {
      EXPECT_NE(run.out.find(shown), std::string::npos) << asked << " shows " << shown;
    }
  }
  DevChildRun bare = RunDevChild("", folder);
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.errors.find("Arguments:"), std::string::npos);
  EXPECT_TRUE(OneLine(RunDevChild("no-such-command", folder).errors));
}

// patch-write goes through the program's save: a FIFO or a device stays as it is, a long name saves.
TEST(DevInputs, PatchWriteReplacesOnlyRegularFiles) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0644), 0);
  DevChildRun run = RunDevChild("patch-write '" + folder.File("fifo") + "'", folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("could not be accessed"), std::string::npos) << run.errors;
  EXPECT_TRUE(std::filesystem::is_fifo(folder.File("fifo")));
  std::string name = std::string(240, 'p') + ".synthpatch";
  EXPECT_EQ(RunDevChild("patch-write '" + folder.File(name) + "'", folder).status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.File(name)));
}

// A line break in a patch's name is escaped, so the name stays on the first line of patch-dump.
TEST(DevInputs, PatchDumpKeepsANameOnItsLine) {
  TempFolder folder;
  std::string patch = "'" + folder.File("a.synthpatch") + "'";
  ASSERT_EQ(RunDevChild("patch-write " + patch + " --name \"$(printf 'two\\nlines')\"", folder).status, 0);
  DevChildRun run = RunDevChild("patch-dump " + patch, folder);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "two\\x0Alines\n");
}

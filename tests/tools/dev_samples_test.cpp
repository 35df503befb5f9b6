// tamsine-dev's sample library commands, run as a child process the way scripts use them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"

namespace {

// Imports sounds into a fresh library folder through the command line and checks what the tool
// prints and lists. Sox makes the input files, and Dev runs one command and returns its exit
// status and both streams. The id that an import prints is the key to the later check, since the
// list row is looked up by it. The steps of a test share one library, so importing the same file
// again is refused because the first import succeeded.
struct DevRun {
  int status;
  std::string out, err;
};

DevRun Dev(const TempFolder &folder, const std::string &arguments) {
  std::string command = std::string(TAMSINE_DEV) + " " + arguments + " >" + folder.File("out") + " 2>" +
                        folder.File("err");
  int status = system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.Read("out"), folder.Read("err")};
}

}  // namespace

TEST(DevSamples, ImportListAndRefuse) {
  TempFolder folder, library;
  // The quotes are part of the string, since the file name has a space and goes into shell
  // commands.
  std::string wav = std::string("'").append(folder.File("Soft Bell.wav")).append("'");
  ASSERT_TRUE(SoxRun("-n -r 44100 -c 2 -b 16 -t wavpcm " + wav + " synth 0.3 sine 500"));

  DevRun imported = Dev(folder, "sample-import " + wav + " --library " + library.path + " --root 64 --subcategory 3");
  ASSERT_EQ(imported.status, 0) << imported.err;
  // 16 characters of id and a newline.
  ASSERT_EQ(imported.out.size(), 17u);
  std::string id = imported.out.substr(0, 16);

  DevRun table = Dev(folder, "sample-import " + wav + " --library " + library.path + " --wavetable --name Table");
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(table.err,
            "tamsine-dev: The wavetable contains an unsupported wavetable frame size. 64 to 8192 samples is the "
            "supported range.\n");

  DevRun again = Dev(folder, "sample-import " + wav + " --library " + library.path + " --root 64");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "tamsine-dev: The sample has already been imported into the library.\n");

  DevRun list = Dev(folder, "sample-list --library " + library.path);
  ASSERT_EQ(list.status, 0) << list.err;
  // The row holds the id, the subcategory 3 from the import and a name taken from the file name,
  // as no --name was given.
  EXPECT_NE(list.out.find(id + "\t1\t3\tSoft Bell\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("93BDEE399AF80BD6\t1\t"), std::string::npos) << "factory samples are listed too";

  DevRun pack = Dev(folder, "pack-list");
  ASSERT_EQ(pack.status, 0);
  EXPECT_NE(pack.out.find("store/93BDEE399AF80BD6.dat\t"), std::string::npos);
  size_t index = pack.out.find("\nstore/index.ini\t");
  ASSERT_NE(index, std::string::npos);
  // The search starts at the index row, so a tutorials row that came before it would not count.
  EXPECT_NE(pack.out.find("\ntutorials/", index), std::string::npos) << "the tutorials follow the index row";
}

TEST(DevSamples, ImportsAnSFZInstrumentBesideItsSamples) {
  TempFolder folder, library;
  ASSERT_TRUE(SoxRun("-n -r 44100 -c 1 -b 16 -t wavpcm " + folder.File("low.wav") + " synth 0.1 sine 220"));
  ASSERT_TRUE(SoxRun("-n -r 44100 -c 1 -b 16 -t wavpcm " + folder.File("high.wav") + " synth 0.1 sine 880"));
  // Key 59 and below belong to one file, 60 and above to the other.
  folder.Write("Keys.sfz", "<region> sample=low.wav hikey=59\n<region> sample=high.wav lokey=60\n");

  DevRun imported = Dev(folder, "sample-import " + folder.File("Keys.sfz") + " --library " + library.path);
  ASSERT_EQ(imported.status, 0) << imported.err;
  ASSERT_EQ(imported.out.size(), 17u);
  DevRun list = Dev(folder, "sample-list --library " + library.path);
  // With no --subcategory given, that column is 0.
  EXPECT_NE(list.out.find(imported.out.substr(0, 16) + "\t1\t0\tKeys\n"), std::string::npos) << list.out;

  folder.Write("Broken.sfz", "<region> sample=missing.wav\n");
  DevRun refused = Dev(folder, "sample-import " + folder.File("Broken.sfz") + " --library " + library.path);
  EXPECT_EQ(refused.status, 1);
  // The import script logs each region on standard error first; the refusal is the last line.
  const std::string refusal = "tamsine-dev: A wave file referenced in the sfz file could not be loaded.\n";
  // Both sizes are unsigned, so a shorter text would wrap the subtraction below and make substr
  // throw.
  ASSERT_GE(refused.err.size(), refusal.size());
  EXPECT_EQ(refused.err.substr(refused.err.size() - refusal.size()), refusal) << refused.err;
}

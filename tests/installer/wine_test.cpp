// The Windows installer itself, under wine, through the driver program (driver.cpp), which reads and
// clicks the dialogs' controls by identifier. Each test runs one driver script and compares what it
// printed.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/payload.h"
#include "installer/payload_files.h"
#include "tests/support/temp_folder.h"

namespace {

// Wine maps drive Z: to the root of the Unix file system, so "/a/b" becomes "Z:\a\b".
std::string WindowsPath(const std::string &unix) {
  std::string out = "Z:";
  for (char c : unix) out += c == '/' ? '\\' : c;
  return out;
}

// Runs the driver with the steps; returns what it printed. Wine sets the folder variables of a process
// tree from the registry when its first program starts, so the driver's "folders" step takes effect
// from the next run on: SetFolders runs it on its own.
std::string Drive(const std::vector<std::string> &steps) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    // The driver's standard output becomes the pipe; standard error is left alone, so complaints
    // still reach the test's own output.
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // A prefix set by the caller is kept; otherwise the tests use one of their own under the home
    // folder rather than wine's default.
    if (!getenv("WINEPREFIX")) setenv("WINEPREFIX", (std::string(getenv("HOME")) + "/tamsine-wine").c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // Turns off wine's .NET and HTML components, whose absence could otherwise bring up an
    // installation prompt in a new prefix.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    std::vector<const char *> argv = {TAMSINE_WINE, TAMSINE_INSTALLER_DRIVER};
    for (const std::string &s : steps) argv.push_back(s.c_str());
    argv.push_back(nullptr);
    execv(TAMSINE_WINE, const_cast<char **>(argv.data()));
    // Reached only if wine could not be started. The child must leave here and not return into the
    // test program's code.
    _exit(127);
  }
  // While the parent held a write end of its own, reading could not reach the end of the pipe.
  close(pipeEnds[1]);
  // Read until the driver has ended: wine's services, which it may start, inherit the pipe and live on.
  std::string out;
  char chunk[4096];
  bool ended = false;
  for (;;) {
    pollfd p = {pipeEnds[0], POLLIN, 0};
    // While the driver runs, waits up to 100 ms for output, then checks whether it has ended.
    // Afterwards it polls without waiting, so what is still in the pipe is read before the loop
    // stops.
    if (poll(&p, 1, ended ? 0 : 100) > 0) {
      const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
      if (n <= 0) break;
      out.append(chunk, size_t(n));
      continue;
    }
    if (ended) break;
    int status = 0;
    ended = waitpid(child, &status, WNOHANG) == child;
  }
  close(pipeEnds[0]);
  // Wine writes CR LF on the console of a Windows program.
  std::string clean;
  for (char c : out)
    if (c != '\r') clean += c;
  return clean;
}

// Splits at line feeds and leaves out an unfinished last line: "a\nb" gives just "a". The driver
// ends each line it prints with one.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

void SetFolders(const std::string &common, const std::string &common86) { Drive({"folders", common, common86}); }

// Compares whole lines, so a row that merely begins or ends like the expected one does not pass.
bool Has(const std::string &output, const std::string &line) {
  for (const std::string &l : Lines(output))
    if (l == line) return true;
  return false;
}

// Builds the line the driver's "file" step prints for a correctly installed payload. The format
// must stay the same as the one in driver.cpp.
std::string FileLine(int entry) {
  const std::vector<uint8_t> file = PayloadTestFile(entry);
  char line[64];
  snprintf(line, sizeof line, "file: %zu %08x", file.size(), PayloadChecksum(file.data(), file.size()));
  return line;
}

const std::string kInstaller = WindowsPath(TAMSINE_INSTALLER_EXE);
// The doubled backslashes are meant: the driver prints a line break inside a message as the
// visible characters \r\n.
const char kSuccess[] = "message: Tamsine | The installation finished successfully.\\r\\nPlease scan for new plugins in your DAW.";
const char kInaccessible[] =
    "message: Error | The installation folder was inaccessible. Tamsine could not be installed.";
const char kUninstalled[] = "message: Tamsine | Tamsine has been uninstalled from your computer.";
// The driver replaces the {appdata} and {startmenu} tokens, since only a program under wine knows
// these folders.
const char kProgram[] = "{appdata}\\VarnuAudioPlugins\\Tamsine Standalone.exe";
const char kLink[] = "{startmenu}\\Programs\\Tamsine Standalone.lnk";

// Through the agreement to the components dialog, its controls listed.
std::vector<std::string> ToComponents(std::vector<std::string> steps) {
  // Control 1 is Agree on the first dialog; the second "dialog" waits for a window other than the
  // first. The given steps come before the start, so registry values and removed files are in
  // place when the installer looks.
  for (const char *s : {"start", kInstaller.c_str(), "dialog", "click", "1", "dialog", "list"}) steps.push_back(s);
  return steps;
}

// Appends steps to a script and returns the longer one; calls can be nested.
std::vector<std::string> Then(std::vector<std::string> steps, const std::vector<std::string> &more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Control 2 is Cancel. The "dialog: none" that follows comes from the process having ended, not
// from a wait that ran out, and the exit code shows that cancelling is no failure.
TEST(InstallerWine, TheAgreementComesFirstAndCancelInstallsNothing) {
  const std::string out = Drive({"start", kInstaller, "dialog", "list", "click", "2", "dialog", "exit"});
  EXPECT_TRUE(Has(out, "dialog: agreement")) << out;
  EXPECT_TRUE(Has(out, "3000 Static enabled \"Tamsine Synthesizer Installer\"")) << out;
  EXPECT_TRUE(Has(out, "0 Static enabled \"To install Tamsine, you need to agree to the end-user license agreement.\""))
      << out;
  EXPECT_NE(out.find("0 Edit enabled \"TAMSINE SYNTHESIZER END-USER LICENSE AGREEMENT\\r\\n\\r\\nPlease read"),
            std::string::npos)
      << out;
  EXPECT_TRUE(Has(out, "1 Button enabled \"&Agree\"")) << out;
  EXPECT_TRUE(Has(out, "dialog: none")) << "Cancel ends the installer\n" << out;
  EXPECT_TRUE(Has(out, "exit: 0")) << out;
}

TEST(InstallerWine, AvailabilityFollowsTheFolderVariablesAndTheHostsRegistryValue) {
  TempFolder host;
  mkdir((host.path + "/FL Studio").c_str(), 0755);
  const std::string hostProgram = WindowsPath(host.path + "/FL Studio/FL64.exe");
  // Lengths on either side of the limit: 3 + 236 = 239 characters are accepted as a folder and 3 +
  // 237 = 240 are not.
  const std::string l239 = "C:\\" + std::string(236, 'a'), l240 = "C:\\" + std::string(237, 'a');
  // The order of the cases matters. A case without "folders" keeps the registry values of the case
  // before it, so the last four run with the 240-character folders and look at the FL Studio row
  // alone.
  const struct {
    const char *what;
    std::vector<std::string> setup;
    std::vector<std::string> rows;  // the check boxes and target lines, in order
  } kCases[] = {
      {"no variables, no host value", {"folders", "", "", "flstudio-none"},
       {"1000 Button disabled unchecked \"CLAP (64-bit)\"", "0 Static enabled \"(not available)\"",
        "1001 Button disabled unchecked \"CLAP (32-bit)\"", "0 Static enabled \"(not available)\"",
        "1002 Button disabled unchecked \"FL Studio native\"", "0 Static enabled \"(not available)\"",
        "1003 Button enabled checked \"Standalone application\"", "1 Button enabled \"&Install\""}},
      {"one character and 239, host value present", {"folders", "C", l239, "flstudio", hostProgram},
       {"1000 Button enabled checked \"CLAP (64-bit)\"", "0 Static enabled \"Target: C\\CLAP\"",
        "1001 Button enabled checked \"CLAP (32-bit)\"", "0 Static enabled \"Target: " + l239 + "\\CLAP\"",
        "1002 Button enabled checked \"FL Studio native\"",
        "0 Static enabled \"Target: " + WindowsPath(host.path) + "\\FL Studio\\Plugins\\Fruity\\Generators\\Tamsine\""}},
      {"240 characters", {"folders", l240, l240, "flstudio-none"},
       {"1000 Button disabled unchecked \"CLAP (64-bit)\"", "0 Static enabled \"(not available)\"",
        "1001 Button disabled unchecked \"CLAP (32-bit)\"", "0 Static enabled \"(not available)\""}},
      {"host value climbs", {"flstudio", WindowsPath(host.path) + "\\FL Studio\\..\\FL Studio\\FL64.exe"},
       {"1002 Button disabled unchecked \"FL Studio native\""}},
      {"host value relative", {"flstudio", "FL Studio\\FL64.exe"}, {"1002 Button disabled unchecked \"FL Studio native\""}},
      {"host folder missing", {"flstudio", WindowsPath(host.path) + "\\Nowhere\\FL64.exe"},
       {"1002 Button disabled unchecked \"FL Studio native\""}},
      {"host value not text", {"flstudio-number"}, {"1002 Button disabled unchecked \"FL Studio native\""}},
  };
  for (size_t i = 0; i < std::size(kCases); i++) {
    SCOPED_TRACE(kCases[i].what);
    const std::vector<std::string> &setup = kCases[i].setup;
    // The folder values need a driver run of their own, because they take effect for programs
    // started in the next one. The word and its two values, three entries, are then left out of
    // the steps for the main run.
    if (!setup.empty() && setup[0] == "folders") SetFolders(setup[1], setup[2]);
    const std::vector<std::string> host(setup.begin() + (!setup.empty() && setup[0] == "folders" ? 3 : 0), setup.end());
    const std::string run = Drive(Then(ToComponents(host), {"click", "2", "exit"}));
    // The target lines share ID 0 and often the same text, so only their position tells them
    // apart. Each search starts at the row found before, which ties a target line to the check box
    // above it.
    size_t at = 0;
    for (const std::string &row : kCases[i].rows) {
      const size_t found = run.find(row + "\n", at);
      EXPECT_NE(found, std::string::npos) << row << "\n" << run;
      if (found != std::string::npos) at = found;
    }
    EXPECT_TRUE(Has(run, "exit: 0")) << run;
  }
}

// The empty 32-bit folder and the missing host value leave two boxes available, 1000 and 1003,
// both checked at first. Clicking both leaves nothing selected, and one more click on 1003 selects
// it again.
TEST(InstallerWine, CheckBoxesDecideWhetherInstallIsEnabled) {
  SetFolders("C:\\Common", "");
  const std::string out = Drive(Then(ToComponents({"flstudio-none"}),
                                     {"click", "1000", "click", "1003", "list", "click", "1", "click", "1003", "list",
                                      "click", "2", "exit"}));
  const std::vector<std::string> lines = Lines(out);
  std::vector<std::string> install;
  for (const std::string &l : lines)
    if (l.rfind("1 Button", 0) == 0) install.push_back(l);
  ASSERT_EQ(install.size(), 3u) << out;
  EXPECT_EQ(install[0], "1 Button enabled \"&Install\"");
  EXPECT_EQ(install[1], "1 Button disabled \"&Install\"") << "nothing selected";
  EXPECT_EQ(install[2], "1 Button enabled \"&Install\"") << "one selected again";
  EXPECT_TRUE(Has(out, "exit: 0")) << "the click on the disabled Install did nothing\n" << out;
}

// Both CLAP boxes are available and are unchecked by the clicks, which leaves the standalone
// program. The "close" comes after Install, so the success message also shows that closing the
// window then has no effect.
TEST(InstallerWine, AStandaloneOnlyInstallWritesTheProgramAndItsShortcut) {
  SetFolders("C:\\Common", "C:\\Common86");
  const std::string out =
      Drive(Then(ToComponents({"flstudio-none", "rm", kProgram, "rm", kLink}),
                 {"click", "1000", "click", "1001", "click", "1", "close", "message", "exit", "file", kProgram,
                  "shortcut", kLink, "file", "C:\\Common\\CLAP\\Tamsine.clap"}));
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 5u) << out;
  // The last five lines belong to the steps message, exit, file, shortcut and file. Counting from
  // the end keeps the listing before them out of the way.
  EXPECT_EQ(lines[lines.size() - 5], kSuccess) << "closing the window did not end the install\n" << out;
  EXPECT_EQ(lines[lines.size() - 4], "exit: 0") << out;
  EXPECT_EQ(lines[lines.size() - 3], FileLine(4)) << out;
  EXPECT_NE(lines[lines.size() - 2].find("\\VarnuAudioPlugins\\Tamsine Standalone.exe | The standalone version of Tamsine."),
            std::string::npos)
      << out;
  EXPECT_EQ(lines[lines.size() - 1], "file: missing") << "the unchecked CLAP file was not written";
}

// The 32-bit folder of 3 + 300 characters is too long to be used, and the standalone program is
// unchecked. What remains is the 64-bit CLAP file and the FL Studio plug-in, and these must
// install without the others.
TEST(InstallerWine, PlugInsInstallWhenOnlyTheirOwnFoldersAreUsable) {
  TempFolder root;
  mkdir((root.path + "/FL").c_str(), 0755);
  const std::string common = WindowsPath(root.path + "/Common Files");
  SetFolders(common, "C:\\" + std::string(300, 'x'));
  const std::string out = Drive(Then(ToComponents({"flstudio", WindowsPath(root.path + "/FL/FL64.exe")}),
      {"click", "1003", "click", "1", "message", "exit"}));
  EXPECT_TRUE(Has(out, "1001 Button disabled unchecked \"CLAP (32-bit)\"")) << out;
  EXPECT_TRUE(Has(out, kSuccess)) << out;
  EXPECT_TRUE(Has(out, "exit: 0")) << out;
  const struct {
    const char *path;
    int entry;
  } kFiles[] = {{"/Common Files/CLAP/Tamsine.clap", 0},
                {"/FL/Plugins/Fruity/Generators/Tamsine/Tamsine_x64.dll", 2},
                {"/FL/Plugins/Fruity/Generators/Tamsine/Tamsine.dll", 3}};
  for (const auto &f : kFiles) {
    const std::vector<uint8_t> want = PayloadTestFile(f.entry);
    // The path is given relative to the temporary folder, so its leading slash is skipped.
    const std::string got = root.Read(f.path + 1);
    EXPECT_TRUE(std::vector<uint8_t>(got.begin(), got.end()) == want) << f.path;
  }
}

// The CLAP file comes before the standalone program in the install, so a failure on the first must
// keep the second from being written. The "rm" step makes sure that a missing program is the
// result of this run.
TEST(InstallerWine, AnInaccessibleTargetStopsTheInstallAndExitsWithAFailure) {
  // Tests run as root, which file permissions do not stop: a file stands where the CLAP folder should be.
  TempFolder root;
  mkdir((root.path + "/Common Files").c_str(), 0755);
  root.Write("Common Files/CLAP", "not a folder");
  SetFolders(WindowsPath(root.path + "/Common Files"), "");
  const std::string out = Drive(Then(ToComponents({"flstudio-none", "rm", kProgram}),
      {"click", "1", "message", "exit", "file", kProgram}));
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 3u) << out;
  // The last three lines belong to message, exit and file. The failure message takes the place of
  // the success message; it does not come in addition to it.
  EXPECT_EQ(lines[lines.size() - 3], kInaccessible) << out;
  EXPECT_EQ(lines[lines.size() - 2], "exit: 1") << "no success message, and the failure shows in the exit code";
  EXPECT_EQ(lines[lines.size() - 1], "file: missing") << "the standalone program, a later target, was skipped";
  EXPECT_EQ(root.Read("Common Files/CLAP"), "not a folder");
}

// The damage is in the file installed last. A check made file by file would have written the CLAP
// file before finding it, so that file's absence shows that the checks come before the first
// write.
TEST(InstallerWine, ADamagedInstallerWritesNoFileAtAll) {
  // A copy of the installer with one byte changed in the last file's payload.
  TempFolder root;
  std::ifstream in(TAMSINE_INSTALLER_EXE, std::ios::binary);
  std::string exe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Bytes from the middle of the file, which no other file shares (payload_files.cpp).
  const std::vector<uint8_t> file = PayloadTestFile(4);
  // Takes 32 bytes that start 16384 + 2048 = 18432 bytes before the end of the payload.
  const std::string own(file.end() - 16384 - 2048, file.end() - 16384 - 2048 + 32);
  const size_t at = exe.find(own);
  ASSERT_NE(at, std::string::npos);
  // A second match would leave it open which copy the installer reads, and the change might then
  // damage nothing that matters.
  ASSERT_EQ(exe.find(own, at + 1), std::string::npos);
  exe[at] ^= 0x20;
  root.Write("damaged.exe", exe);
  SetFolders(WindowsPath(root.path + "/Common Files"), "");
  const std::string out = Drive({"flstudio-none", "rm", kProgram, "start", WindowsPath(root.File("damaged.exe")), "dialog",
                                 "click", "1", "dialog", "click", "1", "message", "exit", "file", kProgram});
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 3u) << out;
  EXPECT_EQ(lines[lines.size() - 3], "message: Error | The installer has been corrupted. Please download Tamsine again.")
      << out;
  EXPECT_EQ(lines[lines.size() - 2], "exit: 1") << out;
  EXPECT_EQ(lines[lines.size() - 1], "file: missing") << out;
  struct stat st;
  EXPECT_NE(stat((root.path + "/Common Files/CLAP/Tamsine.clap").c_str(), &st), 0)
      << "the intact CLAP file, installed first, was not written either";
}

// Goes through three states on the same folders: nothing installed, a full install followed by an
// uninstall, and a target that cannot be deleted. Each part relies on what the one before it left
// behind.
TEST(InstallerWine, UninstallRemovesWhatWasInstalledAndIsQuietWhenNothingIs) {
  TempFolder root;
  const std::string common = WindowsPath(root.path + "/Common Files");
  SetFolders(common, "");
  // The program and the shortcut are removed first, and the CLAP folder is a new temporary one, so
  // the uninstall finds nothing. It must still report success and exit with 0.
  const std::string nothing = Drive(Then(ToComponents({"flstudio-none", "rm", kProgram, "rm", kLink}),
                                         {"click", "2000", "message", "exit"}));
  EXPECT_TRUE(Has(nothing, kUninstalled)) << nothing;
  EXPECT_TRUE(Has(nothing, "exit: 0")) << nothing;

  // One driver run starts the installer twice. The host value removed by the run before is still
  // absent, so no setup steps are needed. The "file" step between the two shows that the program
  // was really there before it was uninstalled.
  const std::string out = Drive(Then(Then(ToComponents({}),
                                          {"click", "1", "message", "exit", "file", kProgram}),
                                     Then(ToComponents({}), {"click", "2000", "message", "exit", "file", kProgram,
                                                             "shortcut", kLink})));
  EXPECT_TRUE(Has(out, FileLine(4))) << out;
  EXPECT_TRUE(Has(out, kUninstalled)) << out;
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 3u) << out;
  // These lines come from the second installer; the first one's exit and file lines stand further
  // up.
  EXPECT_EQ(lines[lines.size() - 3], "exit: 0") << out;
  EXPECT_EQ(lines[lines.size() - 2], "file: missing") << out;
  EXPECT_EQ(lines[lines.size() - 1], "shortcut: none") << out;
  struct stat st;
  EXPECT_NE(stat((root.path + "/Common Files/CLAP/Tamsine.clap").c_str(), &st), 0);

  // What cannot be removed (a folder stands under the plug-in's name) is reported, not called a success.
  mkdir((root.path + "/Common Files/CLAP/Tamsine.clap").c_str(), 0755);
  const std::string stuck = Drive(Then(ToComponents({}), {"click", "2000", "message", "exit"}));
  EXPECT_TRUE(Has(stuck, "message: Tamsine | Tamsine could not be removed completely. These files are still "
                         "there:\\r\\n" + common + "\\CLAP\\Tamsine.clap"))
      << stuck;
  EXPECT_TRUE(Has(stuck, "exit: 1")) << stuck;
}

}  // namespace

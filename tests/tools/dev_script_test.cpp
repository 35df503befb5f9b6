// tamsine-dev script and formula, run as child processes.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

// Runs the tool under popen and checks its exit status and the one stream that the redirection
// lets through to the pipe. A test picks the stream to keep by the redirection it passes to
// Execute.
struct ChildRun {
  int status;
  std::string output;
};

// Runs the command with the given redirections and collects what reaches the pipe.
ChildRun Execute(const std::string &arguments, const char *redirect) {
  ChildRun run = {-1, ""};
  // popen catches standard output, so the order in "2>&1 >/dev/null" matters: standard error takes
  // over the pipe first, and only then is standard output thrown away.
  std::string command = std::string("'") + TAMSINE_BINARY_DIR + "/tools/tamsine-dev' " + arguments + " " + redirect;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
  // Comes after the read loop has met the end of the output; it waits for the child and returns
  // its wait status.
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DevScript, LogWritesToStandardError) {
  TempFolder folder;
  folder.Write("ok.script", "void Start() { for int i = 0; i < 2; i += 1 { Log(\"line %i%\"); } }\n");
  ChildRun run = Execute("script '" + folder.File("ok.script") + "'", "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "line 0\033[0;m\nline 1\033[0;m\n");
}

TEST(DevScript, FailingScriptExitsWithOne) {
  TempFolder folder;
  folder.Write("bad.script", "void Start() { int z = 0; int x = 1 / z; }\n");
  ChildRun run = Execute("script '" + folder.File("bad.script") + "'", "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Attempted division by zero.\n"), std::string::npos);
  EXPECT_EQ(Execute("script '" + folder.File("missing.script") + "'", "2>/dev/null").status, 1);
}

TEST(DevFormula, PrintsTheValue) {
  ChildRun run = Execute("formula '2*pi'", "2>/dev/null");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "6.2831853071795862\n");
  // A formula that breaks off prints 0.
  EXPECT_EQ(Execute("formula '1 +'", "2>/dev/null").output, "0\n");
}

}  // namespace

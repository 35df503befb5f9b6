// Runs tamsine-dev as a child process, as scripts run it: standard input from /dev/null, standard
// output and standard error collected through files in the test's folder. A child that hangs is
// stopped after a minute (exit code 124), so a fault that waits fails its test instead of the suite.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

struct DevChildRun {
  int status;  // the exit code, or -1 when the child did not exit (a signal)
  std::string out, errors;
};

inline DevChildRun RunDevChild(const std::string &arguments, const TempFolder &folder) {
  std::string command = std::string("timeout 60 '") + TAMSINE_BINARY_DIR + "/tools/tamsine-dev' " + arguments + " </dev/null >'" +
                        folder.File(".stdout") + "' 2>'" + folder.File(".stderr") + "'";
  int status = system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.Read(".stdout"), folder.Read(".stderr")};
}

// PATH for one test: a fresh folder of stand-in programs first, then the system's own folders.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

struct StandInPath {
  TempFolder folder;
  std::string saved = getenv("PATH") ? getenv("PATH") : "";

  StandInPath() { setenv("PATH", (folder.path + ":/usr/bin:/bin").c_str(), 1); }
  ~StandInPath() { setenv("PATH", saved.c_str(), 1); }

  // A shell script named `program` with `body` after its first line.
  void Add(const std::string &program, const std::string &body) const {
    folder.Write(program, "#!/bin/sh\n" + body);
    chmod(folder.File(program).c_str(), 0755);
  }
  // Only the stand-ins are found.
  void Only() const { setenv("PATH", folder.path.c_str(), 1); }
};

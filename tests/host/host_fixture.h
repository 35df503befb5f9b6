// The standalone host over the scripted devices (fake_devices.h): its start-up run in a child process
// with HOME on a folder of its own (the host's values are the program's), or once in this process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "host/standalone_host.h"
#include "tests/host/fake_devices.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wide.h"

// Runs `body` in a child process whose HOME holds a settings file of `settings` (the lines of section
// "Tamsine"); returns what the body returned, or a note of how the child ended.
inline std::string RunInChild(const std::string &settings, const std::function<std::string()> &body) {
  TempFolder home;
  std::filesystem::create_directories(home.File(".config"));
  home.Write(".config/VarnuAudioPlugins.ini", "[Tamsine]\n" + settings);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    setenv("HOME", home.path.c_str(), 1);
    std::string result = body();
    ssize_t written = write(pipeEnds[1], result.data(), result.size());
    _exit(written == (ssize_t)result.size() ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string result;
  char chunk[512];
  ssize_t got;
  while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0) result.append(chunk, (size_t)got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (child ended with status " + std::to_string(status) + ")";
  return result;
}

// The host started once in this process, over the scripted devices as they stand when it is first called.
inline void StartHostOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StandaloneHostStartUp(StandaloneHostPreInitialise);
}

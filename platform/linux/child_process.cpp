#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char **environ;

namespace {

// Children started without waiting end on their own; those that have ended are collected here, so
// that none stays behind as a zombie for long. Only our own are asked about: other children of the
// program are waited for by whoever started them.
pid_t unwaited[32];

void ReapFinishedChildren() {
  for (pid_t &pid : unwaited) {
    int status;
    if (pid > 0 && waitpid(pid, &status, WNOHANG) != 0) pid = 0;
  }
}

void RememberUnwaited(pid_t started) {
  for (pid_t &pid : unwaited) {
    if (pid == 0) {
      pid = started;
      return;
    }
  }
}

bool Spawn(const char *const *argv, int output, pid_t *pid) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
  int failed = posix_spawnp(pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0;
}

}  // namespace

bool ChildRunCapture(const char *const *argv, char *buffer, size_t capacity, size_t *length) {
  *length = 0;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  pid_t pid;
  bool started = Spawn(argv, pipeEnds[1], &pid);
  close(pipeEnds[1]);
  if (!started) {
    close(pipeEnds[0]);
    return false;
  }
  char spill[4096];
  for (;;) {
    char *into = *length < capacity ? buffer + *length : spill;
    size_t room = *length < capacity ? capacity - *length : sizeof spill;
    ssize_t got = read(pipeEnds[0], into, room);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (into != spill) *length += static_cast<size_t>(got);
  }
  close(pipeEnds[0]);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // posix_spawnp reports a program it could not find only through the child's exit status 127.
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 127 && *length == 0);
}

bool ChildStart(const char *const *argv) {
  ReapFinishedChildren();
  pid_t pid;
  if (!Spawn(argv, -1, &pid)) return false;
  RememberUnwaited(pid);
  return true;
}

#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char **environ;

namespace {

// Children started without waiting end on their own; those that have ended are collected by
// ChildReapFinished. Only our own are asked about: other children of the program are waited for by
// whoever started them.
pid_t *unwaited;
size_t unwaitedCount, unwaitedCapacity;

bool RememberUnwaited(pid_t started) {
  if (unwaitedCount == unwaitedCapacity) {
    size_t wanted = unwaitedCapacity ? unwaitedCapacity * 2 : 16;
    pid_t *grown = static_cast<pid_t *>(realloc(unwaited, wanted * sizeof(pid_t)));
    if (!grown) return false;
    unwaited = grown;
    unwaitedCapacity = wanted;
  }
  unwaited[unwaitedCount++] = started;
  return true;
}

bool Spawn(const char *const *argv, const char *folder, int output, pid_t *pid) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
  if (folder) posix_spawn_file_actions_addchdir_np(&actions, folder);
  // A process group of its own, so that giving up on a child ends whatever it started too.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  int failed = posix_spawnp(pid, argv[0], &actions, &attributes, const_cast<char *const *>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0;
}

// Takes what the pipe holds now; false at its end (or on an error).
bool Drain(int pipe, ChildRun *run) {
  char spill[4096];
  for (;;) {
    char *into = run->length < run->capacity ? run->output + run->length : spill;
    size_t room = run->length < run->capacity ? run->capacity - run->length : sizeof spill;
    ssize_t got = read(pipe, into, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    if (got <= 0) return false;
    if (into == spill) {
      run->overflowed = true;
    } else {
      run->length += static_cast<size_t>(got);
    }
  }
}

// Reads the child's output until its end, serving the watched input and asking about cancellation
// meanwhile; a cancelled child is killed with its process group.
void ReadUntilEnd(int pipe, pid_t pid, ChildRun *run) {
  const ChildWait *wait = run->wait;
  for (;;) {
    pollfd watched[2] = {{pipe, POLLIN, 0}, {-1, POLLIN, 0}};
    if (wait && wait->watched) watched[1].fd = wait->watched(wait->user);
    int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, wait && wait->cancelled ? 50 : -1);
    if (ready < 0 && errno != EINTR) return;
    if (watched[0].revents && !Drain(pipe, run)) return;
    if (watched[1].fd >= 0 && watched[1].revents && wait->serve) wait->serve(wait->user);
    if (wait && wait->cancelled && wait->cancelled(wait->user)) {
      kill(-pid, SIGKILL);
      return;
    }
  }
}

}  // namespace

bool ChildRunWait(ChildRun *run) {
  run->length = 0;
  run->overflowed = false;
  run->status = -1;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  pid_t pid;
  bool started = Spawn(run->argv, run->folder, pipeEnds[1], &pid);
  close(pipeEnds[1]);
  if (!started) {
    close(pipeEnds[0]);
    return false;
  }
  fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  ReadUntilEnd(pipeEnds[0], pid, run);
  close(pipeEnds[0]);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // posix_spawnp may report a program it could not run only through the child's exit status 127.
  if (run->status == 127 && run->length == 0 && !run->overflowed) {
    run->status = -1;
    return false;
  }
  return true;
}

bool ChildRunCapture(const char *const *argv, char *buffer, size_t capacity, size_t *length) {
  ChildRun run = {};
  run.argv = argv;
  run.output = buffer;
  run.capacity = capacity;
  bool started = ChildRunWait(&run);
  *length = run.length;
  return started;
}

bool ChildStart(const char *const *argv) {
  ChildReapFinished();
  pid_t pid;
  if (!Spawn(argv, nullptr, -1, &pid)) return false;
  if (!RememberUnwaited(pid)) {
    // Without room to remember it, it is waited for now rather than left behind.
    int status;
    waitpid(pid, &status, 0);
  }
  return true;
}

void ChildReapFinished() {
  size_t kept = 0;
  for (size_t i = 0; i < unwaitedCount; i++) {
    int status;
    if (waitpid(unwaited[i], &status, WNOHANG) == 0) unwaited[kept++] = unwaited[i];
  }
  unwaitedCount = kept;
}

size_t ChildUnreapedCount() { return unwaitedCount; }

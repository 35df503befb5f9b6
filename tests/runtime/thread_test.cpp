/*
 * Runs a function on a real thread and follows a Thread from unstarted through started and joined
 * to freed, after which it can be started again. The Gate on the test's stack is shared with the
 * running function: the test opens it to let the function end, and the function counts its runs
 * there. It must therefore stay alive until the join.
 */
#include "runtime/thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

struct Gate {
  std::atomic<bool> open{false};
  std::atomic<int> runs{0};
};

void WaitForGate(void *user) {
  Gate *gate = static_cast<Gate *>(user);
  // Spinning holds the thread inside the function, so a join attempt made before the gate opens is
  // sure to find it running.
  while (!gate->open.load()) {
  }
  gate->runs++;
}

}  // namespace

TEST(Thread, TryJoinWaitsForNothingThenJoinsOnce) {
  Gate gate;
  Thread thread = {};
  EXPECT_FALSE(ThreadIsStarted(&thread));
  ASSERT_TRUE(ThreadStart(&thread, WaitForGate, &gate));
  EXPECT_TRUE(ThreadIsStarted(&thread));
  EXPECT_FALSE(ThreadTryJoin(&thread));  // must return at once while the function runs
  gate.open = true;
  while (!ThreadTryJoin(&thread)) {
  }
  EXPECT_TRUE(thread.joined);
  // Joining again after a successful join must return at once and leave the count at 1.
  EXPECT_TRUE(ThreadTryJoin(&thread));
  ThreadJoin(&thread);
  EXPECT_EQ(gate.runs, 1);
  ThreadFree(&thread);
  EXPECT_FALSE(ThreadIsStarted(&thread));
  EXPECT_EQ(thread.argument, nullptr);
}

TEST(Thread, ReusedAfterFree) {
  Gate gate;
  gate.open = true;
  Thread thread = {};
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(ThreadStart(&thread, WaitForGate, &gate));
    ThreadJoin(&thread);
    EXPECT_TRUE(ThreadTryJoin(&thread));
    ThreadFree(&thread);
  }
  EXPECT_EQ(gate.runs, 3);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMSINE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAMSINE_SANITIZED 1
#endif
#endif

// A fresh child process whose address space is nearly used up cannot map a thread's stack (a process
// that ran threads before could reuse a cached one): the start must say so and leave the Thread
// unstarted.
TEST(Thread, AFailedStartIsReported) {
#ifdef TAMSINE_SANITIZED
  GTEST_SKIP() << "sanitizers reserve the address space this test limits";
#else
  if (getenv("TAMSINE_THREAD_CHILD")) {
    long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%ld", &pages) != 1) _exit(2);
    fclose(statm);
    struct rlimit limit;
    // The limit is the space already mapped plus 1 MiB: 2000 pages of 4096 bytes give 8192000 +
    // 1048576 bytes. A thread stack of several MiB can't fit in that.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    Gate gate;
    gate.open = true;
    Thread thread = {};
    bool started = ThreadStart(&thread, WaitForGate, &gate);
    _exit(!started && !ThreadIsStarted(&thread) && !thread.argument ? 0 : 1);
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The variable tells the re-executed test binary to take the child branch above. Exit codes 2 to
  // 4 mark a failed setup and 1 a wrong result, so the parent's check for 0 tells them apart.
  if (child == 0) {
    setenv("TAMSINE_THREAD_CHILD", "1", 1);
    execl("/proc/self/exe", "thread_child", "--gtest_filter=Thread.AFailedStartIsReported", nullptr);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

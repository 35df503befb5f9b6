#include "runtime/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Gate {
  std::atomic<bool> open{false};
  std::atomic<int> runs{0};
};

void WaitForGate(void *user) {
  Gate *gate = static_cast<Gate *>(user);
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

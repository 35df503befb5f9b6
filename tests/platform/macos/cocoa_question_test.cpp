#include "platform/macos/cocoa_question.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "tests/support/wide.h"

namespace {

// The main thread's run loop, reduced to a queue of hand-overs that the test runs when it chooses.
struct MainLoop {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<CocoaWorkerQuestion *> queue;
  std::vector<std::string> asked;
  bool answer = true;

  static void Post(CocoaWorkerQuestion *question, void *context) {
    MainLoop *loop = static_cast<MainLoop *>(context);
    std::lock_guard<std::mutex> lock(loop->mutex);
    loop->queue.push_back(question);
    loop->posted.notify_all();
  }
  static bool Ask(void *context, const WideChar *text) {
    MainLoop *loop = static_cast<MainLoop *>(context);
    loop->asked.push_back(Narrow(text));
    return loop->answer;
  }
  CocoaWorkerQuestion *WaitForPost() {
    std::unique_lock<std::mutex> lock(mutex);
    posted.wait(lock, [this] { return !queue.empty(); });
    CocoaWorkerQuestion *question = queue.front();
    queue.pop_front();
    return question;
  }
};

TEST(CocoaWorkerQuestionThread, TheWorkerWaitsForTheMainThreadsAnswer) {
  CocoaWorkerQuestion *question = CocoaWorkerQuestionNew();
  MainLoop loop;
  for (bool answer : {true, false}) {
    loop.answer = answer;
    std::atomic<int> result{-1};
    std::thread worker([&] {
      WidePointer text = Wide("Replace the bank \"Pads\"?");
      result = CocoaWorkerQuestionAsk(question, text.get(), MainLoop::Post, &loop);
    });
    CocoaWorkerQuestionRun(loop.WaitForPost(), MainLoop::Ask, &loop);
    worker.join();
    EXPECT_EQ(result.load(), answer ? 1 : 0);
  }
  EXPECT_EQ(loop.asked, (std::vector<std::string>{"Replace the bank \"Pads\"?", "Replace the bank \"Pads\"?"}));
  CocoaWorkerQuestionRelease(question);
}

// The instance is destroyed while its worker waits: the worker is answered "No" and can be joined,
// the hand-over that runs afterwards asks nothing, and no memory is left or used after its release.
TEST(CocoaWorkerQuestionThread, CancellingAnswersAWaitingWorkerNo) {
  CocoaWorkerQuestion *question = CocoaWorkerQuestionNew();
  MainLoop loop;
  std::atomic<int> first{-1}, later{-1};
  std::thread worker([&] {
    first = CocoaWorkerQuestionAsk(question, U"Overwrite?", MainLoop::Post, &loop);
    later = CocoaWorkerQuestionAsk(question, U"And this one?", MainLoop::Post, &loop);
  });
  CocoaWorkerQuestion *handedOver = loop.WaitForPost();
  CocoaWorkerQuestionCancel(question);
  CocoaWorkerQuestionRelease(question);  // the window is gone
  worker.join();
  CocoaWorkerQuestionRun(handedOver, MainLoop::Ask, &loop);
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(later.load(), 0);
  EXPECT_TRUE(loop.asked.empty());
  EXPECT_TRUE(loop.queue.empty());
}

}  // namespace

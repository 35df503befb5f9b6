// The refresh tick, and the patch-step requests that the MIDI thread sets while the editor takes them.
#include <atomic>
#include <thread>

#include "editor/frame.h"
#include "tests/editor/editor_fixture.h"

namespace {

using EditorRequests = EditorFixture;

// The MIDI side sets a request byte from 0 to 1 again and again, each time once the editor has
// stepped for the last one (the previous-patch byte first, then the next-patch byte); every setting
// gives exactly one step.
TEST_F(EditorRequests, EachRequestSetFromAnotherThreadStepsOnce) {
  constexpr int kRequests = 10000;
  std::atomic<int> steps{0};
  std::thread midi([&] {
    for (int i = 0; i < kRequests; i++) {
      std::atomic<uint8_t> &request = i < kRequests / 2 ? ui->priorPatchRequest : ui->nextPatchRequest;
      while (steps.load() < i) std::this_thread::yield();
      request.store(1);
    }
  });
  while (steps.load() < kRequests) {
    if (EditorPollPatchRequests(ui)) steps++;
    std::this_thread::yield();
  }
  midi.join();
  EXPECT_EQ(steps.load(), kRequests);
  EXPECT_EQ(ui->priorPatchRequest.load(), 0);
  EXPECT_EQ(ui->nextPatchRequest.load(), 0);
}

TEST_F(EditorRequests, ATakenRequestIsNotTakenAgain) {
  ui->status.idle = 1;
  ui->priorPatchRequest.store(1);
  EXPECT_TRUE(EditorTimerTick(ui));
  EXPECT_EQ(ui->priorPatchRequest.load(), 0);
  EXPECT_FALSE(EditorTimerTick(ui));
  ui->nextPatchRequest.store(1);
  EXPECT_TRUE(EditorPollPatchRequests(ui));
  EXPECT_FALSE(EditorPollPatchRequests(ui));
}

TEST_F(EditorRequests, ABusyEngineGetsPartialPaintsFromTheTick) {
  std::fill(headless.pixels.begin(), headless.pixels.end(), 0xFF123456u);
  ui->status.idle = 0;
  EXPECT_TRUE(EditorTimerTick(ui));
  EXPECT_EQ(headless.Pixel(5, 5), 0xFF123456u) << "partial: the background stays";
  ui->status.idle = 1;
  EXPECT_FALSE(EditorTimerTick(ui));
}

// The sample slot shows the sample's state: when the loader changes it, the tick paints in full, idle
// or not, and once.
TEST_F(EditorRequests, AChangedSampleStatusGetsAFullPaint) {
  ui->status.idle = 1;
  EditorTimerTick(ui);
  for (int32_t state : {SAMPLE_STATUS_LOADING, SAMPLE_STATUS_READY}) {
    std::fill(headless.pixels.begin(), headless.pixels.end(), 0xFF123456u);
    ui->status.sampleStatus = state;
    EXPECT_TRUE(EditorTimerTick(ui)) << "status " << state;
    EXPECT_NE(headless.Pixel(5, 5), 0xFF123456u) << "a full paint covers the background";
    EXPECT_FALSE(EditorTimerTick(ui)) << "status " << state << " again";
  }
}

}  // namespace

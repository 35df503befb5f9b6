// The editor's window on the X server that scripts/test starts (DISPLAY): what the editor paints is
// what the window shows, pixel for pixel.
#include <gtest/gtest.h>

#include "platform/linux/x11_window.h"

#include <X11/Xutil.h>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include "editor/frame.h"
#include "tests/platform/linux/x11_fixture.h"

namespace {

class X11WindowTest : public X11Fixture {
 protected:
  // What the window shows once the image is put, as canvas pixels without alpha. Other tests' windows
  // may lie over ours on the shared server: with the server grabbed ours is raised, put and read back
  // before any other client can draw.
  std::vector<uint32_t> Shown() {
    XGrabServer(window->display);
    XRaiseWindow(window->display, window->window);
    X11WindowPut(window);
    XSync(window->display, False);
    XImage *image = XGetImage(window->display, window->window, 0, 0, window->width, window->height, AllPlanes, ZPixmap);
    std::vector<uint32_t> shown;
    if (image) {
      for (uint32_t y = 0; y < window->height; y++) {
        for (uint32_t x = 0; x < window->width; x++) shown.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
      }
      XDestroyImage(image);
    }
    XUngrabServer(window->display);
    XFlush(window->display);
    return shown;
  }
  std::vector<uint32_t> Canvas() const {
    std::vector<uint32_t> canvas(window->pixels, window->pixels + window->width * window->height);
    for (uint32_t &pixel : canvas) pixel &= 0xFFFFFF;
    return canvas;
  }
};

TEST_F(X11WindowTest, ShowsTheCanvasPixelForPixel) {
  EXPECT_EQ(headless.ui->editor.canvas.pixels, window->pixels);
  EditorPaint(&headless.ui->synth, &headless.ui->editor, headless.ui, false);
  X11WindowPut(window);
  std::vector<uint32_t> canvas = Canvas();
  EXPECT_GT(std::set<uint32_t>(canvas.begin(), canvas.end()).size(), 50u) << "the editor painted nothing";
  std::vector<uint32_t> shown = Shown();
  EXPECT_TRUE(shown == canvas);
  // TAMSINE_X11_SHOT names a file for a picture of what the window showed, to look at.
  if (const char *shot = getenv("TAMSINE_X11_SHOT")) {
    FILE *file = fopen(shot, "wb");
    fprintf(file, "P6\n%u %u\n255\n", window->width, window->height);
    for (uint32_t pixel : shown) {
      unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                              static_cast<unsigned char>(pixel)};
      fwrite(rgb, 1, 3, file);
    }
    fclose(file);
  }
  // Red stays red: the canvas is in the image's channel order.
  window->pixels[0] = 0xFFFF0000;
  X11WindowPut(window);
  EXPECT_EQ(Shown()[0], 0xFF0000u);
}

TEST_F(X11WindowTest, HasItsTitleAndAFixedSize) {
  char *name = nullptr;
  XFetchName(window->display, window->window, &name);
  EXPECT_STREQ(name, "Tamsine");
  XFree(name);
  XSizeHints hints = {};
  long supplied;
  XGetWMNormalHints(window->display, window->window, &hints, &supplied);
  EXPECT_EQ(hints.min_width, static_cast<int>(window->width));
  EXPECT_EQ(hints.max_height, static_cast<int>(window->height));
  EXPECT_EQ(window->width, static_cast<uint32_t>(uiState.designWidth));
}

TEST_F(X11WindowTest, AChangedScaleResizesTheWindowAndItsCanvas) {
  uiState.scale = 125;
  X11WindowResize(headless.ui);
  XSync(window->display, False);
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  XGetGeometry(window->display, window->window, &root, &x, &y, &width, &height, &border, &depth);
  EXPECT_EQ(width, static_cast<unsigned>(uiState.designWidth * 125 / 100));
  EXPECT_EQ(height, window->height);
  EXPECT_EQ(headless.ui->editor.canvas.width, width);
  EXPECT_TRUE(Shown() == Canvas());
}

TEST_F(X11WindowTest, TheLargestScaleFitsTheScreen) {
  Screen *screen = DefaultScreenOfDisplay(window->display);
  int expected = std::min(HeightOfScreen(screen) * 100 / uiState.designHeight,
                          WidthOfScreen(screen) * 100 / uiState.designWidth);
  EXPECT_EQ(X11WindowMaximumScale(headless.ui), std::max(expected, 100));
}

// A run of exposures paints once, at its last (count 0).
TEST_F(X11WindowTest, ARunOfExposuresPaintsAtItsLast) {
  // Other tests' windows come and go over ours on the shared server and now and then expose it for
  // real, which rightly paints: a run counts when it went as expected in one of three tries, which a
  // window that paints before the last exposure never does.
  auto painted = [&](int count) {
    headless.ui->editor.dirty = 1;
    XEvent event = {};
    event.xexpose.type = Expose;
    event.xexpose.window = window->window;
    event.xexpose.width = 10;
    event.xexpose.height = 10;
    event.xexpose.count = count;
    EXPECT_NE(XSendEvent(window->display, window->window, False, ExposureMask, &event), 0);
    XSync(window->display, False);
    X11ProcessPendingEvents(headless.ui);
    return headless.ui->editor.dirty == 0;
  };
  std::string runs;
  for (int attempt = 0; attempt < 3; attempt++) {
    XSync(window->display, False);
    X11ProcessPendingEvents(headless.ui);
    std::string run;
    for (int count : {2, 1, 0}) run += painted(count) ? 'P' : '-';
    if (run == "--P") return;
    runs += run + " ";
  }
  ADD_FAILURE() << "paints after exposures with counts 2, 1, 0 in each try (P painted): " << runs;
}

// Input that never lets the loop's poll time out (an event every 2 ms from another connection) still
// lets the refresh tick run: it takes the patch-step request that MIDI input leaves for it.
TEST_F(X11WindowTest, TheTimerTicksWhileInputKeepsComing) {
  std::atomic<bool> sending{true};
  std::atomic<int> sent{0};
  Window target = window->window;
  std::thread sender([&sending, &sent, target] {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "TAMSINE_TEST_NOTHING", False);
    event.xclient.format = 32;
    while (sending.load()) {
      XSendEvent(display, target, False, NoEventMask, &event);
      XFlush(display);
      sent++;
      usleep(2000);
    }
    XCloseDisplay(display);
  });
  usleep(20000);  // the first events are on their way before the loop starts
  headless.ui->nextPatchRequest = 1;
  X11Loop loop = {0, nullptr, nullptr, nullptr};  // the real clock, no MIDI input
  timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  double elapsed = 0;
  int passes = 0, sentBefore = sent.load();
  while (headless.ui->nextPatchRequest.load() && elapsed < 5) {
    X11LoopPass(headless.ui, &loop);
    passes++;
    clock_gettime(CLOCK_MONOTONIC, &now);
    elapsed = static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
  }
  int sentDuring = sent.load() - sentBefore;
  sending = false;
  sender.join();
  EXPECT_EQ(headless.ui->nextPatchRequest.load(), 0) << "no tick in " << passes << " passes over " << elapsed << " s";
  // A loaded machine may take the whole interval in one pass; the events sent meanwhile show the input
  // kept coming all the same.
  EXPECT_GT(sentDuring, 1) << "the input did not keep coming";
}

TEST_F(X11WindowTest, TheWindowManagersCloseRequestEndsTheProgram) {
  // The child runs the test again from the start, with an X connection of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        XEvent close = {};
        close.xclient.type = ClientMessage;
        close.xclient.window = window->window;
        close.xclient.message_type = window->protocols;
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(window->deleteWindow);
        XSendEvent(window->display, window->window, False, NoEventMask, &close);
        XSync(window->display, False);
        X11ProcessPendingEvents(headless.ui);
        fprintf(stderr, "still running\n");
        exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(X11Display, ThatCannotBeOpenedIsOneLineAndNoWindow) {
  MyPlugin *ui = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(X11WindowOpen(ui, ":4711", &mutex));
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "Tamsine: the X display \":4711\" could not be opened.\n");
  EXPECT_EQ(ui->window, nullptr);
  free(ui);
}

}  // namespace

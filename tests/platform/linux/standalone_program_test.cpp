// The built Linux program, started as a child process on the X server that scripts/test starts
// (DISPLAY) with a fresh home folder: it maps its editor window and ends cleanly when the window is
// closed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Top-level windows named "Tamsine" that are mapped; returns the first, or 0.
Window FindProgramWindow(Display *display) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; i++) {
    char *name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) && name && std::string(name) == "Tamsine" &&
        XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
      found = children[i];
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

class StandaloneProgramTest : public ::testing::Test {
 protected:
  std::string home;
  pid_t child = -1;
  Display *display = nullptr;

  void SetUp() override {
    char folder[] = "/tmp/tamsine-program.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    std::string documents = home + "/Documents";
    ASSERT_EQ(mkdir(documents.c_str(), 0700), 0);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server on DISPLAY";
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DOCUMENTS", documents.c_str(), 1);
      execl(TAMSINE_PROGRAM, TAMSINE_PROGRAM, static_cast<char *>(nullptr));
      _exit(127);
    }
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (display) XCloseDisplay(display);
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  // Polls for the child's exit for up to `tenths` tenths of a second; true when it exited.
  bool WaitForExit(int tenths, int *status) {
    for (int i = 0; i < tenths; i++) {
      if (waitpid(child, status, WNOHANG) == child) {
        child = -1;
        return true;
      }
      usleep(100000);
    }
    return false;
  }
};

TEST_F(StandaloneProgramTest, MapsItsEditorWindowAndEndsWhenTheWindowIsClosed) {
  Window window = 0;
  int status = 0;
  for (int i = 0; i < 150 && !window; i++) {
    ASSERT_FALSE(WaitForExit(1, &status)) << "the program ended before showing its window, status " << status;
    window = FindProgramWindow(display);
  }
  ASSERT_NE(window, 0u) << "no mapped window named Tamsine within 15 s";

  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  EXPECT_EQ(attributes.width, 1104);
  EXPECT_EQ(attributes.height, 696);

  XEvent message = {};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  ASSERT_NE(XSendEvent(display, window, False, NoEventMask, &message), 0);
  XFlush(display);

  ASSERT_TRUE(WaitForExit(300, &status)) << "the program did not end within 30 s of the window closing";
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

// The macOS program as built against GNUstep here, started from its bundle as a child process on an X
// server of its own (the test runs under xvfb-run): its window shows the real editor exactly as the
// headless editor paints it (tamsine-dev paint), at backing scale 1 and 2, a click reaches the element
// under it, and closing the window ends the program. GNUstep's "GSScaleFactor" default gives its
// windows two device pixels per point, which the layer takes as the backing scale factor.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/x11_close_request.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
};

// tamsine-dev paint's PAM file (RGB_ALPHA).
Picture ReadPam(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Picture picture;
  size_t end = data.find("ENDHDR\n");
  if (end == std::string::npos || sscanf(data.c_str(), "P7\nWIDTH %d\nHEIGHT %d", &picture.width, &picture.height) != 2) {
    return {};
  }
  const unsigned char *pixels = reinterpret_cast<const unsigned char *>(data.data()) + end + 7;
  if (data.size() - end - 7 < size_t(picture.width) * picture.height * 4) return {};
  for (int i = 0; i < picture.width * picture.height; i++) {
    picture.rgb.push_back(uint32_t(pixels[i * 4]) << 16 | pixels[i * 4 + 1] << 8 | pixels[i * 4 + 2]);
  }
  return picture;
}

// Writes a picture as PPM, to look at.
void WritePpm(const Picture &picture, const std::string &path) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return;
  fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
  for (uint32_t p : picture.rgb) {
    unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    fwrite(rgb, 1, 3, file);
  }
  fclose(file);
}

// Mapped top-level windows of exactly this size (GNUstep's windows carry no name without a window
// manager, and its icon window is small).
Window FindWindowOfSize(Display *display, int width, int height) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; i++) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.width == width && attributes.height == height) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

class MacProgramTest : public ::testing::Test {
 protected:
  std::string home;
  pid_t child = -1;
  Display *display = nullptr;
  Window window = 0;

  void SetUp() override {
    char folder[] = "/tmp/tamsine-mac-program.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    // The user folders are set and exist, as after a first setup, so that the program opens on the main
    // page and its first instance can write the patch database there (the settings file where the core
    // built here keeps it).
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/Samples");
    std::filesystem::create_directories(home + "/Patches");
    std::ofstream(home + "/.config/VarnuAudioPlugins.ini")
        << "[Tamsine]\nUserContentStore=" << home << "/Samples\nUserPatches=" << home << "/Patches\n";
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server on DISPLAY";
    // A window listed by XQueryTree may be gone by the time its attributes are asked for (GNUstep's
    // short-lived windows): that request then fails and is skipped instead of ending the test.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (display) XCloseDisplay(display);
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  // Starts the program from its bundle and waits (up to 20 s) for its window of the given size.
  void Start(int scale, const std::string &program = TAMSINE_PROGRAM) {
    Launch(scale, program);
    int status = 0;
    for (int i = 0; i < 200 && !window; i++) {
      ASSERT_FALSE(WaitForExit(1, &status)) << "the program ended before showing its window, status " << status;
      window = FindWindowOfSize(display, 1104 * scale, 696 * scale);
    }
    ASSERT_NE(window, 0u) << "no window of " << 1104 * scale << "x" << 696 * scale << " within 20 s";
  }

  void Launch(int scale, const std::string &program) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("HOME", home.c_str(), 1);
      std::string factor = std::to_string(scale);
      execl(program.c_str(), program.c_str(), "-GSScaleFactor", factor.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
  }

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

  Picture Screen() {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    Picture picture;
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < picture.height; y++) {
      for (int x = 0; x < picture.width; x++) picture.rgb.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return picture;
  }

  // The headless editor's picture at `scale` % after the events of `events` (tamsine-dev paint).
  Picture Painted(int scale, const std::string &events) {
    std::string eventFile = home + "/events.txt", out = home + "/painted.pam";
    std::ofstream(eventFile) << events;
    std::string command = std::string(TAMSINE_DEV) + " paint --scale " + std::to_string(scale) + " --events '" +
                          eventFile + "' --out '" + out + "' >/dev/null 2>&1";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return ReadPam(out);
  }

  void MoveTo(int x, int y) {
    int rootX = 0, rootY = 0;
    Window ignored;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
  }
  void Press(int x, int y) {
    MoveTo(x, y);
    XTestFakeButtonEvent(display, 1, True, 60);
    XSync(display, False);
  }
  void Release() {
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
  }

  // As a hand would, at a window pixel: move there, press, release a moment later.
  void Click(int x, int y) {
    int rootX = 0, rootY = 0;
    Window ignored;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XTestFakeButtonEvent(display, 1, True, 60);
    XTestFakeButtonEvent(display, 1, False, 80);
    XSync(display, False);
  }

  // Waits until the window shows `expected` (up to `tenths` tenths of a second); the number of
  // differing pixels then.
  size_t DifferenceAfterWaiting(const Picture &expected, const char *shotName, int tenths = 100) {
    size_t differing = SIZE_MAX;
    for (int i = 0; i < tenths && differing; i++) {
      usleep(100000);
      Picture shown = Screen();
      differing = Difference(shown, expected);
      if (const char *folder = getenv("TAMSINE_SCREENSHOTS")) {
        WritePpm(shown, std::string(folder) + "/" + shotName);
        WritePpm(expected, std::string(folder) + "/expected-" + shotName);
      }
    }
    return differing;
  }

  static size_t Difference(const Picture &shown, const Picture &expected) {
    if (shown.width != expected.width || shown.height != expected.height) return SIZE_MAX;
    size_t differing = 0;
    for (size_t p = 0; p < shown.rgb.size(); p++) differing += shown.rgb[p] != expected.rgb[p];
    return differing;
  }

  void CloseAndExpectExit() {
    ASSERT_TRUE(X11SendCloseRequest(display, window));
    int status = 0;
    ASSERT_TRUE(WaitForExit(100, &status)) << "the program did not end within 10 s of the window closing";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
};

// The "Mono" switch of the voice panel, in window pixels at 100 %, and a spot of the background.
constexpr int kMono[2] = {85, 637}, kBackground[2] = {560, 20};
// Oscillator 1's pitch dial.
constexpr int kDial[2] = {111, 148};

class MacProgramScaleTest : public MacProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(MacProgramScaleTest, ShowsTheEditorAndTakesAClickAtItsBackingScale) {
  int scale = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(scale));
  EXPECT_EQ(DifferenceAfterWaiting(Painted(100 * scale, ""), "shown.ppm"), 0u)
      << "the window does not show the editor's picture at " << 100 * scale << " %";

  // Without a window manager GNUstep drops the release of a press that comes just after the pointer
  // entered the window, so the pointer comes in first. On a loaded machine it has still been seen to
  // lose a release that came soon after its press, so the switch is released, as a hand would, once
  // the window shows it pressed.
  MoveTo(kBackground[0] * scale, kBackground[1] * scale);
  usleep(500000);
  Press(kMono[0] * scale, kMono[1] * scale);
  std::string background = std::to_string(kBackground[0] * scale) + " " + std::to_string(kBackground[1] * scale);
  std::string mono = std::to_string(kMono[0] * scale) + " " + std::to_string(kMono[1] * scale);
  std::string events = "move " + background + "\nmove " + mono + "\npress " + mono + " left\n";
  EXPECT_EQ(DifferenceAfterWaiting(Painted(100 * scale, events), "pressed.ppm"), 0u)
      << "the press did not change the editor as it changes the headless one";
  Release();
  events += "release " + mono + " left\n";
  EXPECT_EQ(DifferenceAfterWaiting(Painted(100 * scale, events), "clicked.ppm"), 0u)
      << "the click did not change the editor as it changes the headless one";

  // A dial dragged upwards by 40 points: the press locks the pointer, and each motion turns the dial
  // by its distance in points (not pixels, so that it counts while the pointer is held). The headless
  // editor's locked drag takes each move from the press position, so it gets four moves of 10 there.
  int x = kDial[0] * scale, y = kDial[1] * scale;
  Press(x, y);
  events += "move " + std::to_string(x) + " " + std::to_string(y) + "\npress " + std::to_string(x) + " " +
            std::to_string(y) + " left\n";
  for (int step = 1; step <= 4; step++) {
    usleep(50000);
    MoveTo(x, y - step * 10 * scale);
    events += "move " + std::to_string(x) + " " + std::to_string(y - 10) + "\n";
  }
  usleep(100000);
  Release();
  events += "release " + std::to_string(x) + " " + std::to_string(y - 40 * scale) + " left\n";
  EXPECT_EQ(DifferenceAfterWaiting(Painted(100 * scale, events), "dragged.ppm"), 0u)
      << "the drag did not turn the dial as it turns the headless one";
  CloseAndExpectExit();
}

INSTANTIATE_TEST_SUITE_P(BackingScale, MacProgramScaleTest, ::testing::Values(1, 2));

// A bundle whose pack file is cut short: the program says why in an alert instead of reading past the
// file's end, shows no editor, and ends with status 1 once the alert is answered.
TEST_F(MacProgramTest, ABundleWithAShortPackSaysSoAndEnds) {
  namespace fs = std::filesystem;
  fs::path built = fs::path(TAMSINE_PROGRAM).parent_path(), bundle = fs::path(home) / "Tamsine.app";
  fs::create_directories(bundle / "Resources");
  fs::copy_file(built / "Tamsine", bundle / "Tamsine");
  fs::copy_file(built / "Resources" / "Info-gnustep.plist", bundle / "Resources" / "Info-gnustep.plist");
  std::ifstream pack(built / "Resources" / "respack.dat", std::ios::binary);
  std::string start(4096, '\0');
  pack.read(start.data(), static_cast<std::streamsize>(start.size()));
  std::ofstream(bundle / "Resources" / "respack.dat", std::ios::binary) << start;

  ASSERT_NO_FATAL_FAILURE(Launch(1, (bundle / "Tamsine").string()));
  // The alert is the one window larger than GNUstep's icon.
  Window alert = 0;
  int status = 0;
  for (int i = 0; i < 200 && !alert; i++) {
    ASSERT_FALSE(WaitForExit(1, &status)) << "the program ended without saying why, status " << status;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, root, &root, &parent, &children, &count);
    for (unsigned c = 0; c < count; c++) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[c], &attributes) && attributes.map_state == IsViewable &&
          attributes.width > 128) {
        alert = children[c];
      }
    }
    if (children) XFree(children);
  }
  ASSERT_NE(alert, 0u) << "no alert within 20 s";
  EXPECT_EQ(FindWindowOfSize(display, 1104, 696), 0u) << "the editor was shown over a pack it cannot read";
  usleep(300000);
  // Its one button, "OK", is at its lower right; the alert's first click (on its text) takes the
  // release that GNUstep drops without a window manager.
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, alert, &attributes));
  window = alert;
  Click(attributes.width / 2, 20);
  usleep(300000);
  Click(attributes.width - 45, attributes.height - 21);
  ASSERT_TRUE(WaitForExit(100, &status)) << "the program did not end within 10 s of the alert's answer";
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

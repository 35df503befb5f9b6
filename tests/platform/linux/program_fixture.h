// The built Linux program as a child process on the X server and sound server that scripts/test starts
// (DISPLAY, XDG_RUNTIME_DIR), with a fresh home folder whose settings name a null sink of the test's
// own as the output: what the tests of the program look at (its window's pixels, the sink's monitor)
// and drive (XTest input). Every wait polls with a time-out; nothing waits a fixed time as proof.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Pixels as 0xRRGGBB.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;

  bool operator==(const Picture &other) const {
    return width == other.width && height == other.height && pixels == other.pixels;
  }
  size_t DifferingPixels(const Picture &other) const {
    if (width != other.width || height != other.height) return SIZE_MAX;
    size_t count = 0;
    for (size_t i = 0; i < pixels.size(); i++) count += pixels[i] != other.pixels[i];
    return count;
  }
  // A binary PPM, to look at.
  void Write(const std::string &path) const {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t pixel : pixels) {
      char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
      file.write(rgb, 3);
    }
  }
};

inline double SecondsNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// A PAM of tamsine-dev paint (RGB_ALPHA).
inline bool ReadPam(const std::string &path, Picture *picture) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  uint32_t depth = 0;
  while (std::getline(file, line) && line != "ENDHDR") {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "WIDTH") words >> picture->width;
    if (key == "HEIGHT") words >> picture->height;
    if (key == "DEPTH") words >> depth;
  }
  if (depth != 4 || !picture->width || !picture->height) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(picture->width) * picture->height * 4);
  file.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) return false;
  picture->pixels.resize(bytes.size() / 4);
  for (size_t i = 0; i < picture->pixels.size(); i++) {
    picture->pixels[i] = static_cast<uint32_t>(bytes[4 * i]) << 16 | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                         bytes[4 * i + 2];
  }
  return true;
}

// Starts a program with extra environment entries, its standard output on a pipe whose reading end
// goes to `output`, standard input and error on /dev/null; the child's id, or -1.
inline pid_t StartProgram(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
                          int *output) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], 1);
    close(ends[0]);
    close(ends[1]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    for (const std::string &entry : environment) putenv(strdup(entry.c_str()));
    std::vector<char *> argv;
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  *output = ends[0];
  if (child < 0) close(ends[0]);
  return child;
}

// Runs a program to its end; its standard output, and its exit status in `status`.
inline std::string RunProgram(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
                              int *status) {
  int fd;
  pid_t child = StartProgram(arguments, environment, &fd);
  *status = -1;
  if (child < 0) return "";
  std::string output;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) output.append(chunk, static_cast<size_t>(got));
  close(fd);
  waitpid(child, status, 0);
  return output;
}

// Mono float samples of a sink's monitor at 48 kHz, read from parec as they come.
struct MonitorRecorder {
  pid_t child = -1;
  int fd = -1;
  std::vector<float> samples;
  std::string pending;

  bool Start(const std::string &sink) {
    child = StartProgram({"parec", "--latency-msec=20", "--device=" + sink + ".monitor", "--format=float32le",
                          "--rate=48000", "--channels=1", "--raw"},
                         {}, &fd);
    return child > 0;
  }
  // Reads what has come within `seconds`.
  void Read(double seconds) {
    pollfd watched = {fd, POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(seconds * 1000)) <= 0) return;
    char chunk[16384];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return;
    pending.append(chunk, static_cast<size_t>(got));
    size_t whole = pending.size() / 4;
    size_t at = samples.size();
    samples.resize(at + whole);
    memcpy(samples.data() + at, pending.data(), whole * 4);
    pending.erase(0, whole * 4);
  }
  void Stop() {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      child = -1;
    }
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~MonitorRecorder() { Stop(); }
};

inline double Rms(const float *samples, size_t count) {
  double energy = 0;
  for (size_t i = 0; i < count; i++) energy += static_cast<double>(samples[i]) * samples[i];
  return count ? std::sqrt(energy / count) : 0;
}

// The pitch of a steady tone in Hz by autocorrelation: the shortest lag whose correlation comes within
// 10 % of the strongest (so that a lag of two periods is not taken for one), refined between samples.
inline double PitchOf(const float *samples, size_t count, double rate) {
  size_t shortest = static_cast<size_t>(rate / 2000), longest = static_cast<size_t>(rate / 50);
  if (count < 2 * longest) return 0;
  size_t span = count - longest;
  std::vector<double> correlation(longest + 2, 0);
  double best = 0;
  for (size_t lag = shortest; lag <= longest + 1; lag++) {
    double sum = 0;
    for (size_t i = 0; i < span; i++) sum += static_cast<double>(samples[i]) * samples[i + lag];
    correlation[lag] = sum;
    if (lag <= longest) best = std::max(best, sum);
  }
  for (size_t lag = shortest + 1; lag <= longest; lag++) {
    double c = correlation[lag];
    if (c >= 0.9 * best && c >= correlation[lag - 1] && c >= correlation[lag + 1]) {
      double before = correlation[lag - 1], after = correlation[lag + 1];
      double bend = before - 2 * c + after;
      double offset = bend != 0 ? 0.5 * (before - after) / bend : 0;
      return rate / (static_cast<double>(lag) + offset);
    }
  }
  return 0;
}

class ProgramTest : public ::testing::Test {
 protected:
  std::string home, referenceHome, sink;
  std::string sinkModule;
  pid_t child = -1;
  Display *display = nullptr;
  Window window = 0;
  std::vector<KeySym> keysDown;
  bool buttonDown = false;

  static int IgnoreXError(Display *, XErrorEvent *) { return 0; }

  void SetUp() override {
    XSetErrorHandler(IgnoreXError);
    char folder[] = "/tmp/tamsine-program.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    referenceHome = home + "/reference";
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server on DISPLAY";
    // A sink of this test's own, so that what its monitor hears is this program's alone.
    sink = "tamsine_program_" + std::to_string(getpid());
    int status = 0;
    sinkModule = RunProgram({"pactl", "load-module", "module-null-sink", "sink_name=" + sink,
                             "sink_properties=device.description=" + sink},
                            {}, &status);
    while (!sinkModule.empty() && sinkModule.back() == '\n') sinkModule.pop_back();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no sound server (pactl load-module failed)";
  }

  void TearDown() override {
    Stop();
    if (display) {
      // The X server is shared: what this test held or moved goes back as it was.
      for (KeySym symbol : std::vector<KeySym>(keysDown)) Key(symbol, false);
      if (buttonDown) Button(false);
      XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
      XCloseDisplay(display);
    }
    if (!sinkModule.empty()) {
      int status;
      RunProgram({"pactl", "unload-module", sinkModule}, {}, &status);
    }
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  void Stop() {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      child = -1;
    }
  }

  // The settings of the program's home (and of the reference painter's): the scale, content folders
  // already chosen (no first-setup page) and this test's sink as the output.
  void WriteSettings(const std::string &folder, int scale) {
    std::filesystem::create_directories(folder + "/.config");
    std::filesystem::create_directories(folder + "/Documents");
    std::ofstream settings(folder + "/.config/VarnuAudioPlugins.ini");
    settings << "[Tamsine]\nUIScale=" << scale << "\nUserContentStore=" << folder << "/library\nUserPatches=" << folder
             << "/patches\nStandaloneDoneFirstSetup=1\nStandaloneHostAudioOutputDevice=" << sink << "\n";
  }

  // Starts the program at `scale` % and waits (at most 20 s) for its window to be mapped.
  void Start(int scale) {
    WriteSettings(home, scale);
    WriteSettings(referenceHome, scale);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DOCUMENTS", (home + "/Documents").c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl(TAMSINE_PROGRAM, TAMSINE_PROGRAM, static_cast<char *>(nullptr));
      _exit(127);
    }
    double end = SecondsNow() + 20;
    while (!window && SecondsNow() < end) {
      int status = 0;
      ASSERT_NE(waitpid(child, &status, WNOHANG), child) << "the program ended before showing its window, status "
                                                         << status;
      window = FindWindow();
      if (!window) usleep(50000);
    }
    ASSERT_NE(window, 0u) << "no mapped window named Tamsine within 20 s";
  }

  // The first mapped top-level window named "Tamsine".
  Window FindWindow() {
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

  Picture Screenshot() {
    Picture picture;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return picture;
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (uint32_t y = 0; y < picture.height; y++) {
      for (uint32_t x = 0; x < picture.width; x++) {
        picture.pixels[static_cast<size_t>(y) * picture.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
      }
    }
    XDestroyImage(image);
    return picture;
  }

  // The editor as tamsine-dev paints it with the same settings at `scale` %, after `events`; its
  // standard output (the located elements, the parameters) in `output`.
  Picture Reference(int scale, const std::string &events, std::string *output = nullptr, bool params = false) {
    std::string eventFile = home + "/events.txt";
    // First the engine runs a while and the tick sees the patch's sample loaded, as in the program,
    // whose output plays from the start.
    std::ofstream(eventFile) << "render 400\ntick 1\n" << events;
    std::string out = home + "/reference.pam";
    std::vector<std::string> arguments = {TAMSINE_DEV, "paint", "--out", out, "--scale", std::to_string(scale),
                                          "--events", eventFile};
    if (params) arguments.push_back("--params");
    int status = 0;
    std::string printed =
        RunProgram(arguments, {"HOME=" + referenceHome, "TAMSINE_DEV_KEEP_HOME=1",
                               "XDG_DOCUMENTS=" + referenceHome + "/Documents"},
                   &status);
    if (output) *output = printed;
    Picture picture;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadPam(out, &picture)) << "tamsine-dev paint failed";
    return picture;
  }

  // Polls the window (at most `seconds`) until it shows `wanted`; the last screenshot in `shown`.
  bool WaitForPicture(const Picture &wanted, double seconds, Picture *shown) {
    double end = SecondsNow() + seconds;
    do {
      *shown = Screenshot();
      if (*shown == wanted) return true;
      usleep(20000);
    } while (SecondsNow() < end);
    return false;
  }

  // Where a located element's middle is in root coordinates ("element: KIND X Y W H" in window pixels).
  bool ElementMiddle(const std::string &located, int *x, int *y) {
    std::istringstream words(located.substr(located.find("element:") + 8));
    std::string kind;
    int left = 0, top = 0, width = 0, height = 0;
    if (!(words >> kind >> left >> top >> width >> height)) return false;
    Window unused;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), left + width / 2, top + height / 2, x, y,
                          &unused);
    return true;
  }

  void Motion(int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
  }
  void Button(bool pressed) {
    buttonDown = pressed;
    XTestFakeButtonEvent(display, 1, pressed, CurrentTime);
    XSync(display, False);
  }
  void Key(KeySym symbol, bool pressed) {
    std::erase(keysDown, symbol);
    if (pressed) keysDown.push_back(symbol);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), pressed, CurrentTime);
    XSync(display, False);
  }
};

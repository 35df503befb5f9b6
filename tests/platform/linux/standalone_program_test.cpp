// The built Linux program end to end (program_fixture.h): its window shows the editor as the editor
// paints it at each scale, XTest clicks and drags change parameters, a key of the computer keyboard
// plays a note that the sound server's null sink hears, and the window's close request ends it.
#include "tests/platform/linux/program_fixture.h"
#include "tests/support/x11_close_request.h"

namespace {

// The pictures of each comparison go to TAMSINE_PROGRAM_SHOTS (a folder) when it is set, to look at.
void KeepPictures(const std::string &name, const Picture &shown, const Picture &wanted) {
  const char *folder = getenv("TAMSINE_PROGRAM_SHOTS");
  if (!folder) return;
  shown.Write(std::string(folder) + "/" + name + "-shown.ppm");
  wanted.Write(std::string(folder) + "/" + name + "-wanted.ppm");
}

using StandaloneProgramTest = ProgramTest;

TEST_F(StandaloneProgramTest, ShowsTheEditorsCanvasPixelForPixelAtEachScale) {
  for (int scale : {100, 150, 200}) {
    SCOPED_TRACE("at " + std::to_string(scale) + " %");
    Start(scale);
    if (HasFatalFailure()) return;
    Picture wanted = Reference(scale, "");
    ASSERT_EQ(wanted.width, 1104u * scale / 100);
    ASSERT_EQ(wanted.height, 696u * scale / 100);
    Picture shown;
    bool same = WaitForPicture(wanted, 15, &shown);
    KeepPictures("scale" + std::to_string(scale), shown, wanted);
    EXPECT_TRUE(same) << shown.DifferingPixels(wanted) << " pixels differ (" << shown.width << " x " << shown.height
                      << " shown)";
    Stop();
    window = 0;
  }
}

TEST_F(StandaloneProgramTest, AClickOnAToggleAndADragOnADialChangeTheParameterAndRepaint) {
  Start(100);
  if (HasFatalFailure()) return;
  std::string located;
  Picture before = Reference(100, "locate Oscillator 1 Invert\nlocate Oscillator 1 Volume\n", &located);
  Picture shown;
  ASSERT_TRUE(WaitForPicture(before, 15, &shown)) << shown.DifferingPixels(before) << " pixels differ at the start";
  std::istringstream lines(located);
  std::vector<std::string> elements;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("element:", 0) == 0) elements.push_back(line);
  }
  ASSERT_EQ(elements.size(), 2u) << located;
  const std::string &toggleLine = elements[0], &dialLine = elements[1];
  int toggleX, toggleY, dialX, dialY;
  ASSERT_TRUE(ElementMiddle(toggleLine, &toggleX, &toggleY)) << located;
  ASSERT_TRUE(ElementMiddle(dialLine, &dialX, &dialY)) << located;

  // The toggle, clicked where the editor has it.
  Motion(toggleX, toggleY);
  Button(true);
  Button(false);
  std::string events = "move " + std::to_string(toggleX) + " " + std::to_string(toggleY) + "\npress " +
                       std::to_string(toggleX) + " " + std::to_string(toggleY) + "\nrelease " +
                       std::to_string(toggleX) + " " + std::to_string(toggleY) + "\n";
  std::string parameters;
  Picture toggled = Reference(100, events, &parameters, true);
  EXPECT_NE(parameters.find("Osc1Inv 1\n"), std::string::npos) << "the reference click did not switch it on";
  EXPECT_NE(toggled, before);
  bool same = WaitForPicture(toggled, 10, &shown);
  KeepPictures("toggle", shown, toggled);
  EXPECT_TRUE(same) << shown.DifferingPixels(toggled) << " pixels differ from the toggle switched on";

  // The dial, dragged 40 pixels up in four motions. tamsine-dev holds a locked pointer at the press
  // position, so each of its motions is the step from there.
  Motion(dialX, dialY);
  Button(true);
  std::string dragEvents = events + "move " + std::to_string(dialX) + " " + std::to_string(dialY) + "\npress " +
                           std::to_string(dialX) + " " + std::to_string(dialY) + "\n";
  for (int step = 1; step <= 4; step++) {
    Motion(dialX, dialY - 10 * step);
    dragEvents += "move " + std::to_string(dialX) + " " + std::to_string(dialY - 10) + "\n";
  }
  Button(false);
  dragEvents += "release " + std::to_string(dialX) + " " + std::to_string(dialY - 10) + "\n";
  std::string dragged;
  Picture turned = Reference(100, dragEvents, &dragged, true);
  size_t at = dragged.find("Osc1Vol ");
  ASSERT_NE(at, std::string::npos);
  std::string initial;
  Reference(100, "", &initial, true);
  EXPECT_NE(dragged.substr(at, dragged.find('\n', at) - at),
            initial.substr(initial.find("Osc1Vol "), initial.find('\n', initial.find("Osc1Vol ")) - initial.find("Osc1Vol ")))
      << "the reference drag did not turn the dial";
  same = WaitForPicture(turned, 10, &shown);
  KeepPictures("dial", shown, turned);
  EXPECT_TRUE(same) << shown.DifferingPixels(turned) << " pixels differ from the dial turned";
}

// The key "q" plays middle C (261.63 Hz) on the test's sink; the window losing the focus while the key
// is held ends the note (its release never comes).
TEST_F(StandaloneProgramTest, AKeyOfTheComputerKeyboardPlaysANoteUntilTheFocusGoes) {
  Start(100);
  if (HasFatalFailure()) return;
  MonitorRecorder monitor;
  ASSERT_TRUE(monitor.Start(sink));
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  Key(XK_q, true);

  // Sound: a quarter second of it, after its first tenth.
  constexpr size_t kWindow = 12000, kSkip = 4800;
  double end = SecondsNow() + 15;
  size_t soundFrom = SIZE_MAX;
  while (SecondsNow() < end) {
    monitor.Read(0.1);
    size_t blocks = monitor.samples.size() / 480;
    for (size_t b = soundFrom == SIZE_MAX ? 0 : blocks; b < blocks && soundFrom == SIZE_MAX; b++) {
      if (Rms(monitor.samples.data() + b * 480, 480) > 0.01) soundFrom = b * 480;
    }
    if (soundFrom != SIZE_MAX && monitor.samples.size() >= soundFrom + kSkip + kWindow) break;
  }
  ASSERT_NE(soundFrom, SIZE_MAX) << "nothing reached the sink within 15 s of the key";
  ASSERT_GE(monitor.samples.size(), soundFrom + kSkip + kWindow) << "the note stopped within a third of a second";
  const float *note = monitor.samples.data() + soundFrom + kSkip;
  double pitch = PitchOf(note, kWindow, 48000);
  RecordProperty("pitch", std::to_string(pitch));
  EXPECT_NEAR(pitch, 261.63, 261.63 * 0.01);
  EXPECT_GT(Rms(note, kWindow), 0.02);

  // The focus goes elsewhere with the key still down (to no window: the key's events, repeats too, go
  // nowhere, as when another program takes them): the note ends (after its release) and the sink falls
  // silent.
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
  size_t focusGone = monitor.samples.size();
  end = SecondsNow() + 15;
  bool silent = false;
  while (!silent && SecondsNow() < end) {
    monitor.Read(0.1);
    size_t count = monitor.samples.size();
    silent = count >= focusGone + 9600 && Rms(monitor.samples.data() + count - 9600, 9600) < 1e-4;
  }
  EXPECT_TRUE(silent) << "the note still sounded 15 s after the window lost the focus";
}

TEST_F(StandaloneProgramTest, EndsWithStatusZeroWhenTheWindowIsClosed) {
  Start(100);
  if (HasFatalFailure()) return;
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  EXPECT_EQ(attributes.width, 1104);
  EXPECT_EQ(attributes.height, 696);

  ASSERT_TRUE(X11SendCloseRequest(display, window));

  int status = 0;
  double end = SecondsNow() + 30;
  bool ended = false;
  while (!ended && SecondsNow() < end) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(20000);
  }
  ASSERT_TRUE(ended) << "the program did not end within 30 s of the window closing";
  child = -1;
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

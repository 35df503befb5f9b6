// tamsine-dev paint, run as a child process: the editor painted at a scale, menus answered from the
// event file and printed, elements located, and the parameters after the events.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Runs the paint command through the shell in a temporary folder and collects its exit code, its
// printed lines and the size of the picture it wrote. The events go in as a text file and take
// effect in order, so a "menu" answer stands before the right release that opens the menu. Each
// run is a new process that keeps nothing from the one before. Tests that need an element's
// position therefore locate it in a first run and repeat the options and events in the next.
struct PaintRun {
  int exitCode;
  std::string output;
  int width = 0, height = 0;
  size_t pixelBytes = 0;
};

PaintRun Paint(const TempFolder &folder, const std::string &events, const std::string &options) {
  folder.Write("events", events);
  // The shell splits this string, so the folder's path must hold no spaces, while options may
  // carry several arguments.
  std::string command = std::string(TAMSINE_BINARY_DIR "/tools/tamsine-dev paint --out ") + folder.File("out.pam") +
                        " --events " + folder.File("events") + " " + options + " >" + folder.File("stdout") +
                        " 2>/dev/null";
  int status = system(command.c_str());
  // system returns a wait status, not an exit code. A shell that did not exit normally gives -1,
  // which no expected code equals.
  PaintRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.Read("stdout")};
  std::string pam = folder.Read("out.pam");
  size_t end = pam.find("ENDHDR\n");
  if (end != std::string::npos && sscanf(pam.c_str(), "P7\nWIDTH %d\nHEIGHT %d\n", &run.width, &run.height) == 2) {
    // The pixels start after the seven characters of "ENDHDR\n". Without a complete header all
    // three sizes stay 0.
    run.pixelBytes = pam.size() - end - 7;
  }
  return run;
}

TEST(PaintCommand, PaintsTheWindowAtItsScale) {
  TempFolder folder;
  PaintRun run = Paint(folder, "", "--scale 200");
  ASSERT_EQ(run.exitCode, 0);
  // Twice the 1104 by 696 pixels of scale 100.
  EXPECT_EQ(run.width, 2208);
  EXPECT_EQ(run.height, 1392);
  EXPECT_EQ(run.pixelBytes, (size_t)run.width * run.height * 4);
}

TEST(PaintCommand, AnswersTheBackgroundMenuAndPrintsIt) {
  TempFolder folder;
  // The second right release opens the menu again only to show that the first choice moved the
  // mark to the effects page.
  PaintRun run = Paint(folder, "menu Effects page\nrelease 3 690 right\nrelease 3 690 right\n", "");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "menu: *Main page | Effects page | --- | Panic\nmenu: Main page | *Effects page | --- | Panic\n");
}

TEST(PaintCommand, LocatesAnElementByItsParameterAndResetsItFromItsMenu) {
  TempFolder folder;
  PaintRun run = Paint(folder, "locate Master Volume\nlocate No Such Thing\n", "--set MstVol=0.1 --params");
  ASSERT_EQ(run.exitCode, 0);
  int x, y, w, h;
  // The %*s skips a word without counting it, so four conversions mean that all four numbers were
  // read.
  ASSERT_EQ(sscanf(run.output.c_str(), "element: %*s %d %d %d %d", &x, &y, &w, &h), 4) << run.output;
  // An unknown name is reported in the output and does not change the exit code.
  EXPECT_NE(run.output.find("element: none\n"), std::string::npos);
  // Nine significant digits show the float nearest to 0.1. The leading line break ties the match
  // to the start of a line.
  EXPECT_NE(run.output.find("\nMstVol 0.100000001\n"), std::string::npos);

  // A right click in the middle of the dial opens its context menu; "Reset" restores the default.
  std::string events = "menu Reset\nrelease " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2) + " right\n";
  run = Paint(folder, events, "--set MstVol=0.1 --params");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("menu: Reset | Copy | Paste\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nMstVol 0.649999976\n"), std::string::npos);
  EXPECT_NE(run.output.find("patch: init\n"), std::string::npos);
}

// From pixel to parameter: a drag of 50 pixels up at scale 100 (a quarter of the range), one wheel step
// (0.0144) and the menu's Reset.
TEST(PaintCommand, DragsWheelsAndResetsADial) {
  TempFolder folder;
  PaintRun run = Paint(folder, "locate Master Volume\n", "");
  int x, y, w, h;
  // Fatal on failure, since the coordinates below would be uninitialised.
  ASSERT_EQ(sscanf(run.output.c_str(), "element: %*s %d %d %d %d", &x, &y, &w, &h), 4) << run.output;
  std::string cx = std::to_string(x + w / 2), cy = std::to_string(y + h / 2);
  // Rows count downwards, so moving up means a smaller y.
  std::string up = std::to_string(y + h / 2 - 50);
  std::string drag = "press " + cx + " " + cy + " left\nmove " + cx + " " + up + "\nrelease " + cx + " " + up + " left\n";
  run = Paint(folder, drag, "--set MstVol=0.1 --params");
  ASSERT_EQ(run.exitCode, 0);
  // The drag adds 0.25 to the starting 0.1; a full range would take 200 pixels.
  EXPECT_NE(run.output.find("MstVol 0.349999994\n"), std::string::npos) << run.output;
  // The process starts from 0.1 again, so the drag is repeated before the wheel step: 0.35 +
  // 0.0144 = 0.3644.
  run = Paint(folder, drag + "wheel " + cx + " " + cy + " 1\n", "--set MstVol=0.1 --params");
  EXPECT_NE(run.output.find("MstVol 0.364399999\n"), std::string::npos) << run.output;
  run = Paint(folder, drag + "menu Reset\nrelease " + cx + " " + cy + " right\n", "--set MstVol=0.1 --params");
  EXPECT_NE(run.output.find("\nMstVol 0.649999976\n"), std::string::npos) << run.output;
}

TEST(PaintCommand, RefusesAnUnknownEvent) {
  TempFolder folder;
  // The code is 1, an orderly refusal; a crash would give another value.
  EXPECT_EQ(Paint(folder, "jump 1 2\n", "").exitCode, 1);
}

}  // namespace

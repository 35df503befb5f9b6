// tamsine-dev's graphics commands, run as child processes: png decodes into a PAM file, text draws
// with the font pack; both exit 1 with one line on standard error when they fail.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/ui/png_fixtures.h"

namespace {

// Runs the built tamsine-dev binary through the shell and judges it by exit status, standard error
// and the files it leaves. RunDev sends standard error to a file in the test's own TempFolder and
// returns its text with the exit code. ReadPAM then splits an image that png or text wrote into
// header and pixels, while the ui-parse tests send standard output to a second file and compare
// its text. These files are overwritten by the next run in the same folder, so read them before
// starting another.
struct DevRun {
  int exitCode;
  std::string errors;
};

// The arguments go into a shell command line as they stand, so callers quote words with spaces
// themselves and may add redirections of their own.
DevRun RunDev(const std::string &arguments, const TempFolder &folder) {
  std::string command = std::string(TAMSINE_BINARY_DIR "/tools/tamsine-dev ") + arguments + " 2>" + folder.File("stderr");
  int status = system(command.c_str());
  // A status that is not a normal exit becomes -1, which matches neither the 0 nor the 1 the tests
  // expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.Read("stderr")};
}

struct PAM {
  bool ok = false;
  int width = 0, height = 0;
  std::string header, pixels;
};

PAM ReadPAM(const std::string &bytes) {
  PAM pam;
  size_t end = bytes.find("ENDHDR\n");
  if (end == std::string::npos) return pam;
  // 7 is the length of "ENDHDR\n": the header keeps its terminator and the pixels start at the
  // byte after it.
  pam.header = bytes.substr(0, end + 7);
  if (sscanf(pam.header.c_str(), "P7\nWIDTH %d\nHEIGHT %d\n", &pam.width, &pam.height) != 2) return pam;
  pam.pixels = bytes.substr(end + 7);
  // Demands exactly four bytes a pixel, so 2 by 1 needs 8; a missing or an extra byte leaves ok
  // false.
  pam.ok = pam.pixels.size() == (size_t)pam.width * pam.height * 4;
  return pam;
}

TEST(DevPNG, WritesNonPremultipliedRGBA) {
  TempFolder folder;
  // Two RGBA pixels: half-transparent red, then opaque green.
  Bytes file = MakePNG(IHDRData(2, 1, 8, 6), {PNGChunk("IDAT", Zlib({0, 255, 0, 0, 128, 0, 255, 0, 255}))});
  folder.Write("in.png", std::string(file.begin(), file.end()));
  DevRun run = RunDev("png " + folder.File("in.png") + " " + folder.File("out.pam"), folder);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  PAM pam = ReadPAM(folder.Read("out.pam"));
  ASSERT_TRUE(pam.ok);
  EXPECT_EQ(pam.header, "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
  // The length is given because the pixels contain zero bytes, at which a plain C string would
  // end. Red stays 0xFF beside alpha 0x80; premultiplied it would be about half that.
  EXPECT_EQ(pam.pixels, std::string("\xFF\x00\x00\x80\x00\xFF\x00\xFF", 8));
}

TEST(DevPNG, RefusalsExitWithOneLine) {
  TempFolder folder;
  // The eight-byte PNG signature is intact, so the refusal has to come from what follows: four
  // bytes, too few for a chunk.
  folder.Write("bad.png", "\x89PNG\r\n\x1a\nrest");
  const std::string cases[] = {"png " + folder.File("bad.png") + " " + folder.File("out.pam"),
                               "png " + folder.File("missing.png") + " " + folder.File("out.pam"), "png"};
  for (const std::string &arguments : cases) {
    DevRun run = RunDev(arguments, folder);
    EXPECT_EQ(run.exitCode, 1) << arguments;
    EXPECT_EQ(run.errors.rfind("tamsine-dev: ", 0), 0u) << arguments;
    // The first newline is also the last character, hence one line. Empty output would pass here,
    // npos on both sides, and is caught by the prefix check above.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << arguments;
  }
}

TEST(DevText, DrawsOnATransparentCanvasJustLargeEnough) {
  TempFolder folder;
  ASSERT_EQ(RunDev("text 'Hello there' --style 2 --out " + folder.File("a.pam"), folder).exitCode, 0);
  ASSERT_EQ(RunDev("text 'Hello there' --style 2 --scale 200 --out " + folder.File("b.pam"), folder).exitCode, 0);
  PAM small = ReadPAM(folder.Read("a.pam")), large = ReadPAM(folder.Read("b.pam"));
  ASSERT_TRUE(small.ok);
  ASSERT_TRUE(large.ok);
  EXPECT_EQ(small.height, 20);  // the 11-pixel size's text height
  EXPECT_EQ(large.height, 38);  // the 22-pixel size's
  // The tolerance is a fifth of the small width: 50 would allow 90 to 110.
  EXPECT_NEAR(large.width, 2 * small.width, small.width / 5);
  bool transparent = false, ink = false;
  // Starts at 3 and steps by 4 to read only the alpha bytes.
  for (size_t i = 3; i < small.pixels.size(); i += 4) {
    transparent |= small.pixels[i] == 0;
    // Without the cast a signed char would read 0xFF as -1 and no ink would be found.
    ink |= (uint8_t)small.pixels[i] > 200;
  }
  EXPECT_TRUE(transparent);
  EXPECT_TRUE(ink);

  EXPECT_EQ(RunDev("text Hello --style 2", folder).exitCode, 1);
  EXPECT_EQ(RunDev("text Hello --out " + folder.File("c.pam"), folder).exitCode, 1);
}

}  // namespace

TEST(DevUIParse, PrintsTheTreeOrTheDiagnostics) {
  TempFolder folder;
  // In the expected output the first number is the depth, so the toggle inside the null prints 1.
  // Its x is evaluated before printing: 170*(2-1)+50 gives 220.
  struct Case {
    const char *name, *text, *arguments;
    int exitCode;
    const char *output;  // standard output, or standard error when the command fails
  } cases[] = {
      {"tree in order with depths",
       "dial: x=10 y=20 w=40 h=40 param='Master Volume' small;\n"
       "null: x=0 y=0 w=100 h=100 { toggle: x=170*(2-1)+50 y=5 w=10 h=10 hc_label='On' bipolar; }\n",
       "", 0,
       "0 dial 'Master Volume' 10 20 40 40 x=10 y=20 w=40 h=40 param='Master Volume' small\n"
       "0 null '-' 0 0 100 100 x=0 y=0 w=100 h=100\n"
       "1 toggle 'On' 220 5 10 10 x=220 y=5 w=10 h=10 hc_label=On bipolar\n"},
      {"another section", "null: x=1;\n[about]\nnull: x='-5' y=0;\n", " --section about", 0,
       "0 null '-' -5 0 0 0 x=-5 y=0\n"},
      {"a bare negative number", "null: x=-5;", "", 1, "UIInterfaceFileParseKeyValuePairs: Expected string for value.\n"},
      {"an unknown parameter", "dial: param='No Such';", "", 1, "Error: param 'No Such' not found.\n"},
  };
  for (const Case &c : cases) {
    folder.Write("ui.def", c.text);
    // The case's arguments follow the path directly, which is why they begin with a space.
    DevRun run = RunDev("ui-parse " + folder.File("ui.def") + c.arguments + " >" + folder.File("stdout"), folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(c.exitCode ? run.errors : folder.Read("stdout"), c.output) << c.name;
  }
}

TEST(DevUIParse, BuiltinDefinitionBuildsItsSectionsWithoutDiagnostics) {
  TempFolder folder;
  const struct {
    const char *arguments, *element;
  } cases[] = {{"", "0 button_patch_menu '-' "}, {" --section about", "0 link_audio_website "}};
  for (const auto &c : cases) {
    DevRun run = RunDev(std::string("ui-parse --builtin") + c.arguments + " >" + folder.File("stdout"), folder);
    EXPECT_EQ(run.exitCode, 0) << c.arguments;
    EXPECT_EQ(run.errors, "") << c.arguments;
    EXPECT_NE(folder.Read("stdout").find(c.element), std::string::npos) << c.arguments;
  }
}

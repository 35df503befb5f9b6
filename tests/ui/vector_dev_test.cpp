// tamsine-dev vector, run as the child process scripts use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/ui/vector_support.h"

namespace {

int RunVector(const std::string &arguments) {
  std::string command = std::string(TAMSINE_BINARY_DIR "/tools/tamsine-dev vector ") + arguments + " 2>/dev/null";
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VectorDev, RendersANodeIntoAFrameOfTheGivenSize) {
  TempFolder folder;
  folder.Write("dial.ini", VectorTestRoot(6, 4, "2") +
                               VectorTestSection("2", VectorTestPairs{{"type", "RECTANGLE"}, {"fills", "9"},
                                                                      {"topLeftRadius", "0"}, {"topRightRadius", "0"},
                                                                      {"bottomLeftRadius", "0"}, {"bottomRightRadius", "0"},
                                                                      {"opacity", "$O"}} +
                                                          VectorTestBox(0, 0, 6, 4)) +
                               VectorTestSolid("9", "1,0.5,0"));
  std::string document = folder.File("dial.ini"), out = folder.File("dial.pam");
  ASSERT_EQ(RunVector(document + " Root --width 8 --height 3 --set O=1 --out " + out), 0);
  std::string pam = folder.Read("dial.pam");
  const std::string header = "P7\nWIDTH 8\nHEIGHT 3\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  ASSERT_EQ(pam.size(), header.size() + 8 * 3 * 4);
  EXPECT_EQ(pam.substr(0, header.size()), header);
  EXPECT_EQ(pam.substr(header.size(), 4), std::string("\xFF\x7F\x00\xFF", 4));  // rendered
  EXPECT_EQ(pam.substr(header.size() + 7 * 4, 4), std::string("\0\0\0\0", 4));  // beyond the image

  EXPECT_EQ(RunVector(document + " Missing --width 8 --height 3 --out " + out), 1);
  EXPECT_EQ(RunVector(document + " Root --width 8 --out " + out), 1);
  EXPECT_EQ(RunVector(document + " Root --width 8 --height 3 --set NOEQUALS --out " + out), 1);
  EXPECT_EQ(RunVector(folder.File("absent.ini") + " Root --width 8 --height 3 --out " + out), 1);
}

}  // namespace

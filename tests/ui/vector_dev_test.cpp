// tamsine-dev vector, run as the child process scripts use.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/ui/vector_support.h"

namespace {

int RunDev(const std::string &arguments) {
  std::string command = std::string(TAMSINE_BINARY_DIR) + "/tools/tamsine-dev " + arguments + " 2>/dev/null";
  return WEXITSTATUS(system(command.c_str()));
}

TEST(VectorDev, RendersANodeIntoAFrameOfTheGivenSize) {
  std::string directory = testing::TempDir();
  std::string document = directory + "/vector_dev.ini", out = directory + "/vector_dev.pam";
  std::ofstream(document) << VectorTestRoot(6, 4, "2") +
                                 VectorTestSection("2", VectorTestPairs{{"type", "RECTANGLE"}, {"fills", "9"},
                                                                        {"topLeftRadius", "0"}, {"topRightRadius", "0"},
                                                                        {"bottomLeftRadius", "0"}, {"bottomRightRadius", "0"},
                                                                        {"opacity", "$O"}} +
                                                            VectorTestBox(0, 0, 6, 4)) +
                                 VectorTestSolid("9", "1,0.5,0");
  ASSERT_EQ(RunDev("vector " + document + " Root --width 8 --height 3 --set O=1 --out " + out), 0);
  std::ifstream file(out, std::ios::binary);
  std::string pam((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string header = "P7\nWIDTH 8\nHEIGHT 3\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  ASSERT_EQ(pam.size(), header.size() + 8 * 3 * 4);
  EXPECT_EQ(pam.substr(0, header.size()), header);
  EXPECT_EQ(pam.substr(header.size(), 4), std::string("\xFF\x7F\x00\xFF", 4));     // rendered
  EXPECT_EQ(pam.substr(header.size() + 7 * 4, 4), std::string("\0\0\0\0", 4));     // beyond the image

  EXPECT_EQ(RunDev("vector " + document + " Missing --width 8 --height 3 --out " + out), 1);
  EXPECT_EQ(RunDev("vector " + document + " Root --width 8 --out " + out), 1);
  EXPECT_EQ(RunDev("vector " + directory + "/absent.ini Root --width 8 --height 3 --out " + out), 1);
}

}  // namespace

// Reports quote the script's own text: its control bytes are shown escaped, so that a script file
// cannot drive the terminal of whoever runs it. The reports' colour codes stay.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/run_support.h"

TEST(ScriptEscapedReports, ControlBytesOfTheSourceAreShownEscaped) {
  struct Case {
    const char *name;
    std::string source, expected;
  } cases[] = {
      {"an unexpected character", "void Start() {\n  int x = 1; \033\n}\n",
       "\033[0;33mError on line 2 of '__input__':\033[0m\nUnexpected character '\\x1B'.\n>>   int x = 1; \\x1B\n"},
      {"a source line echoed", "void Start() { // \033]0;owned\007\n  int x = y;\n}\n",
       "\033[0;33mError on line 2 of '__input__':\033[0m\nCould not find identifier 'y' inside its scope.\n"
       ">>   int x = y;\n"},
      {"a logged string", "void Start() { Log(\"a\033[2Jb\\rc\"); }\n", Logged("a\\x1B[2Jb\\x0Dc")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunScript(c.source).output, c.expected);
  }
}

TEST(ScriptEscapedReports, RuntimeErrorsEchoTheLineEscaped) {
  RunResult run = RunScript("void Start() {\n  int[] l = []; l[3] = 1; // \033[5m\n}\n");
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output.substr(0, RuntimeHeading(2).size()), RuntimeHeading(2));
  EXPECT_NE(run.output.find(">>   int[] l = []; l[3] = 1; // \\x1B[5m\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\033[5m"), std::string::npos);
}

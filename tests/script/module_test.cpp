/*
 * Compiles an empty Start and expects success without any message text.
 */
#include "tests/script/compile_support.h"

TEST(ScriptModule, BaseLibraryCompilesWithoutDiagnostics) {
  CompileResult result = CompileScript("void Start() {}\n");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.messages, "");
}

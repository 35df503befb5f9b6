/*
 * Compiles the import script, given by pointer and length, with the names of five host functions
 * supplied, and requires success without a single message.
 */
#include "script/sfz_import.h"

#include "tests/script/compile_support.h"

TEST(SFZImportScript, CompilesAgainstTheImportHostFunctions) {
  CompileResult result =
      CompileScript(std::string(kScriptSFZImport, kScriptSFZImportLength), false,
                    {"SampleDatabaseGetDataToImport", "SampleDatabaseSetErrorMessage", "SampleDatabaseImportSampleZone",
                     "SampleDatabaseIsSamplePresent", "SampleDatabaseGetFirstSubFolder"});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.messages, "");
}

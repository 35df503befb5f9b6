// The definition parser's reports quote the definition's text with its control bytes escaped.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/element_fixture.h"
#include "ui/ui_definition.h"

using UIDefinitionEscape = ElementFixture;

TEST_F(UIDefinitionEscape, ReportsShowControlBytesEscaped) {
  // C++ reads \033 as octal, so the byte is 0x1B and is reported as \x1B with two upper-case
  // digits; \007 becomes \x07 and \r becomes \x0D.
  struct Case {
    std::string text, errors;
  } cases[] = {
      {"dial: x=1 \033;", "UIParseToken: Invalid character '\\x1B'.\n"},
      {"dial: param='Vol\033]0;x\007';", "Error: param 'Vol\\x1B]0;x\\x07' not found.\n"},
      {"dial: 'a\rb' :;",
       "UIInterfaceFileParseKeyValuePairs: Expected string for key. Got ':' (1). Previous token was 'a\\x0Db'.\n"},
  };
  for (const Case &c : cases) {
    // Capturing must begin before Build, which parses the text and writes the reports.
    testing::internal::CaptureStderr();
    Build(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
  }
}

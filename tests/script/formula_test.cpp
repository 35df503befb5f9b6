// Formulas typed where the user enters a number, and the time prompt that evaluates them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/parameters.h"
#include "script/formula.h"

namespace {

// Evaluates formula texts and compares the resulting numbers, directly, with clamping, and through
// the parse function of a display kind. A formula that fails to compile or has no finite result
// yields 0, or the lower bound when clamped. Where mistakes are expected, stderr is captured to
// keep the test output quiet.
struct FormulaCase {
  const char *formula;
  double value;
};

// round takes halves away from zero, mod keeps the sign of its first operand, and frac measures up
// from the next lower integer: -1.25 - (-2) = 0.75.
const FormulaCase kFormulaCases[] = {
    {"2*pi", 6.283185307179586},
    {"1/3", 0.3333333333333333},
    {"7 % 2", 0},  // there is no remainder operator
    {"mod(7, 2)", 1},
    {"mod(-7, 2)", -1},
    {"", 0},
    {"1 +", 0},
    {"1/0", 0},
    {"log(0)", 0},
    {"sqrt(-1)", 0},
    {"max(1, 2)", 2},
    {"min(1, 2)", 1},
    {"round(2.5)", 3},
    {"round(-2.5)", -3},
    {"frac(-1.25)", 0.75},
    {"pow(2, 10)", 1024},
    {"x + 1", 1},
    {"FloatClamp(5, 0, 2)", 2},
    {"3 if 1 < 2 else 4", 3},
    {"0x10", 0},
    {"unknown(1)", 0},
    // Text that closes the wrapping function and declares functions of its own never runs.
    {"0;}void Initialise(){while true;}float f(){return 0", 0},
    {"1; }\nvoid Initialise() { _SetOutput(5); }\nfloat g() { return 1", 0},
    {"1;", 0},
};

class Formulas : public testing::TestWithParam<FormulaCase> {};

TEST_P(Formulas, Value) {
  testing::internal::CaptureStderr();
  // The second argument is the value of x, so "x + 1" gives 1.
  double value = ExpressionEvaluate(GetParam().formula, 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(value, GetParam().value) << GetParam().formula;
}

INSTANTIATE_TEST_SUITE_P(Table, Formulas, testing::ValuesIn(kFormulaCases));

TEST(Formula, ReportsMistakesOnTheFormulaLine) {
  testing::internal::CaptureStderr();
  ExpressionEvaluate("1 +* 2", 0);
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(output.rfind("\033[0;33mError on line 3 of '__input__':\033[0m\n", 0), 0u) << output;
}

TEST(Formula, InputAndClamping) {
  EXPECT_EQ(ExpressionEvaluate("x * 2", 21), 42);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExpressionEvaluateClamped("nonsense", 30, 300), 30);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ExpressionEvaluateClamped("1000", 30, 300), 300);
  EXPECT_EQ(ExpressionEvaluateClamped("120.5", 30, 300), 120.5);
}

TEST(Formula, TimePromptParsesSeconds) {
  const DisplayKind *time = &displayKinds[2];
  // Stops here on null, because the pointer is called below.
  ASSERT_NE(time->parse, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(time->parse(nullptr, "100"), 1.0f);
  // 16 already gives the full 1.0, yet 1 gives 0.5, so the scale is not linear.
  EXPECT_EQ(time->parse(nullptr, "16"), 1.0f);
  EXPECT_EQ(time->parse(nullptr, "1"), 0.5f);
  EXPECT_EQ(time->parse(nullptr, "0.5 * 2"), 0.5f);
  EXPECT_EQ(time->parse(nullptr, "-3"), 0.0f);
  EXPECT_EQ(time->parse(nullptr, "not a formula"), 0.0f);
  testing::internal::GetCapturedStderr();
}

}  // namespace

// The formula evaluator: a number typed by the user may be any expression of the script language. The
// text is wrapped in a fixed preamble that declares 23 host functions, as the body of a function of x
// (the input) and pi, and run with numbers-are-floats on. Every failure gives 0.
#pragma once

#include <cstdint>

// The preamble, with "%s" where the formula goes, and its host functions' names.
constexpr uint32_t kFormulaHostCount = 23;
extern const char kFormulaPreamble[];
extern const char *const kFormulaHostNames[kFormulaHostCount];

double ExpressionEvaluate(const char *formula, double input);
// With input 0; NaN or a value below low gives low, above high gives high.
double ExpressionEvaluateClamped(const char *formula, double low, double high);

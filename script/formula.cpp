// Formula evaluator and its host functions.
#include "script/formula.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "script/ast.h"
#include "script/diagnostics.h"
#include "script/host.h"
#include "script/module.h"
#include "script/parser.h"
#include "script/tokenizer.h"

// "%s" marks where the formula goes, on the preamble's third line.
const char kFormulaPreamble[] =
    "void _SetOutput(float y) #extcall; float _GetInput() #extcall; float pow(float x, float y) #extcall;"
    "float mod(float x, float y) #extcall;float acos(float x) #extcall;float asin(float x) #extcall;"
    "float atan(float x) #extcall;float cos(float x) #extcall;float cosh(float x) #extcall;"
    "float sin(float x) #extcall;float sinh(float x) #extcall;float tan(float x) #extcall;"
    "float tanh(float x) #extcall;float abs(float x) #extcall;float ceil(float x) #extcall;"
    "float floor(float x) #extcall;float frac(float x) #extcall;float round(float x) #extcall;"
    "float max(float x, float y) #extcall;float min(float x, float y) #extcall;float exp(float x) #extcall;"
    "float log(float x) #extcall;float sqrt(float x) #extcall;float _Evaluate(float x, float pi) { return "
    "\n\n%s\n\n; }void Start() { _SetOutput(_Evaluate(_GetInput(), 2*asin(1))); }";

// The order is that of kFunctions, not of the preamble: one index must give a name and its
// function in both arrays. A new function needs an entry in each, a declaration in the preamble
// and a higher kFormulaHostCount.
const char *const kFormulaHostNames[kFormulaHostCount] = {
    "_GetInput", "_SetOutput", "max", "min", "pow", "mod", "acos", "asin", "atan", "cos", "cosh", "sin",
    "sinh", "tan", "tanh", "abs", "ceil", "floor", "frac", "round", "exp", "log", "sqrt"};

namespace {

// A formula cannot run for long or use much memory: it is typed into the editor.
const ScriptRunLimits kFormulaLimits = {20000000ull, 64ull << 20};

// Carry the input and the result between ExpressionEvaluate and the host functions, which receive
// only the context. They are shared by all evaluations, so one must end before the next begins.
double formulaInput, formulaOutput;

// Shared body of the one-argument functions. When the argument cannot be read, false is passed on
// and stops the run.
bool One(ExecutionContext *context, double (*function)(double)) {
  double x;
  if (!ScriptParametersRead(context, "F", &x)) return false;
  ScriptReturnFloat(context, function(x));
  return true;
}

bool Two(ExecutionContext *context, double (*function)(double, double)) {
  double x, y;
  if (!ScriptParametersRead(context, "FF", &x, &y)) return false;
  ScriptReturnFloat(context, function(x, y));
  return true;
}

// A comparison with NaN is false, so y is the result then: Max(NaN, 1) is 1 but Max(1, NaN) is
// NaN. Min behaves the same way.
double Max(double x, double y) { return x > y ? x : y; }
double Min(double x, double y) { return x < y ? x : y; }
// Not negative for negative input: Frac(-1.25) is -1.25 - (-2) = 0.75.
double Frac(double x) { return x - floor(x); }

bool GetInput(ExecutionContext *context) {
  ScriptReturnFloat(context, formulaInput);
  return true;
}

bool SetOutput(ExecutionContext *context) {
  double y;
  if (!ScriptParametersRead(context, "F", &y)) return false;
  // Infinity and NaN become 0, so log(0) as a formula yields 0.
  formulaOutput = isfinite(y) ? y : 0;
  return true;
}

// A host function pointer carries no extra data, so each math function needs a wrapper of its own.
#define ONE(name, function) \
  bool name(ExecutionContext *context) { return One(context, function); }
#define TWO(name, function) \
  bool name(ExecutionContext *context) { return Two(context, function); }
// HostMod takes the sign of its first operand, as fmod does: mod(-7, 3) is -1. HostRound takes
// halves away from zero: round(-2.5) is -3.
TWO(HostMax, Max)
TWO(HostMin, Min)
TWO(HostPow, pow)
TWO(HostMod, fmod)
ONE(HostAcos, acos)
ONE(HostAsin, asin)
ONE(HostAtan, atan)
ONE(HostCos, cos)
ONE(HostCosh, cosh)
ONE(HostSin, sin)
ONE(HostSinh, sinh)
ONE(HostTan, tan)
ONE(HostTanh, tanh)
ONE(HostAbs, fabs)
ONE(HostCeil, ceil)
ONE(HostFloor, floor)
ONE(HostFrac, Frac)
ONE(HostRound, round)
ONE(HostExp, exp)
ONE(HostLog, log)
ONE(HostSqrt, sqrt)

const ScriptHostFunction kFunctions[kFormulaHostCount] = {
    GetInput, SetOutput, HostMax,  HostMin,  HostPow,   HostMod,   HostAcos, HostAsin, HostAtan, HostCos, HostCosh, HostSin,
    HostSinh, HostTan,   HostTanh, HostAbs,  HostCeil,  HostFloor, HostFrac, HostRound, HostExp, HostLog, HostSqrt};

// Whether the text on its own is exactly one expression, so that nothing can close the wrapping
// function and add declarations of its own.
bool IsOneExpression(const char *formula) {
  ExecutionContext context;
  ScriptCompileBegin(&context, nullptr, nullptr, 0, true);
  ScriptModule module = {};
  module.name = "__input__";
  module.source = formula;
  module.sourceLength = strlen(formula);
  Tokenizer tokenizer = TokenizerMake(&module);
  // Silent, because ExpressionEvaluate compiles a refused text again inside the preamble and
  // reports its mistakes there.
  scriptCompile.suppressErrors = 1;
  ASTNode *expression = ParseExpression(&tokenizer, false, 0);
  // The expression must reach the end of the text: "1) + (2" stops at the closing bracket and is
  // refused. The error flag is tested again because peeking reads a token and can set it.
  bool one = expression && !tokenizer.error && TokenPeek(&tokenizer).kind == T_EOF && !tokenizer.error;
  scriptCompile.suppressErrors = 0;
  ScriptCompileEnd(&context);
  return one;
}

}  // namespace

double ExpressionEvaluate(const char *formula, double input) {
  size_t length = strlen(formula);
  // The 4000 extra bytes have to hold the preamble and the terminator; snprintf would cut off a
  // longer one.
  char *source = (char *)calloc(1, length + 4000);
  if (!source) return 0;
  snprintf(source, length + 4000, kFormulaPreamble, formula);
  formulaInput = input;
  formulaOutput = 0;
  double value = 0;
  if (IsOneExpression(formula)) {
    // A nonzero result means failure, and then value stays 0 even if _SetOutput was already
    // called.
    if (!ScriptExecuteLimited(source, kFunctions, kFormulaHostNames, kFormulaHostCount, 1, &kFormulaLimits)) {
      value = formulaOutput;
    }
  } else {
    // Compile only, so the text's own mistakes are reported on its line; nothing of it runs.
    ExecutionContext context;
    ScriptCompileBegin(&context, kFormulaHostNames, kFunctions, kFormulaHostCount, true);
    bool compiled = ScriptCompileInput(&context, source, strlen(source));
    ScriptCompileEnd(&context);
    // A text that closes _Evaluate and opens another function may compile without any report, so
    // the refusal needs a message of its own.
    if (compiled) ScriptErrorGeneral("The formula is not a single expression.\n");
  }
  free(source);
  return value;
}

double ExpressionEvaluateClamped(const char *formula, double low, double high) {
  double value = ExpressionEvaluate(formula, 0);
  // The first test is true only for NaN. A failed formula arrives as 0 and is clamped like any
  // number: with limits 1 and 10 it gives 1.
  if (value != value || value < low) return low;
  if (value > high) return high;
  return value;
}

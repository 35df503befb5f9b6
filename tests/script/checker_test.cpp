// Type checker: what the language accepts, and the message for what it refuses.
#include <string>

#include "script/formula.h"
#include "tests/script/compile_support.h"

namespace {

// Compiles short script sources and checks both the verdict and the text the compiler prints to
// stderr; the compiled scripts are not run. Refused sources sit in a table that feeds a
// parameterized test, which pairs a source with the line and message of its first report. Accepted
// sources sit in a plain list that one test loops over, and they must compile without printing
// anything. The last two tests wrap formulas in script code and compile them with number literals
// read as floats. CompileScript begins and ends a context of its own for each source.
struct TypeErrorCase {
  // Becomes the last part of the gtest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char *name;
  // A complete script. The "\n" escapes matter, because they decide which line the error is
  // reported on.
  const char *source;
  int line;
  // Compared character by character, including the final newline. Type mismatches add a second
  // line with both types, the expected or left-hand one first: int a = "x" gives 'int' vs 'str'.
  const char *message;  // the text between the heading and the source echo
};

// Several rows are the refused half of a pair whose accepted half is in kWellTyped. E e = 1 fails
// here while E e = 0 passes there, and a while true loop counts as the end of a function until it
// contains a break. In ChainedAssignment the order 'void' vs 'int' shows the grouping: a = b is
// taken first and has type void, and that result is then the target of = 1. A new row needs a
// source whose first report is the one being tested, because later reports are not compared.
const TypeErrorCase kTypeErrors[] = {
    {"UsedBeforeDeclared", "void F() {\n x = 1;\n int x;\n}", 2,
     "The identifier 'x' is used before it is declared in this scope.\n"},
    {"OwnInitializer", "void F() { int x = x; }", 1, "The identifier 'x' is used before it is declared in this scope.\n"},
    {"Undeclared", "void F() { y = 1; }", 1, "Could not find identifier 'y' inside its scope.\n"},
    {"NotAVariable", "struct S { int a; };\nvoid F() { int x = S; }", 2,
     "The identifier \"S\" did not resolve to a variable, function or constant.\n"},
    {"ChainedAssignment", "void F() { int a; int b; a = b = 1; }", 1,
     "The type of the variable being assigned does not match the expression.\n'void' vs 'int'\n"},
    {"AssignMismatch", "void F() { int a = \"x\"; }", 1,
     "The type of the variable being assigned does not match the expression.\n'int' vs 'str'\n"},
    {"InttypeFromOne", "inttype E { A = 1; };\nvoid F() { E e = 1; }", 2,
     "The type of the variable being assigned does not match the expression.\n'E' vs 'int'\n"},
    {"ErrVoidFromValue", "err[void] F() { return 1; }", 1,
     "The type of the expression does not match the return type of the function.\n'err[void]' vs 'int'\n"},
    {"BinaryMismatch", "void F() { int a = 1 + 1.0; }", 1,
     "The expression on the left and right side of a binary operator must have the same type.\n'int' vs 'float'\n"},
    {"CompareErrors", "void F(err[int] a, err[int] b) { bool c = a == b; }", 1, "These types cannot be compared.\n"},
    {"AndOnInts", "void F() { bool c = 1 && 2; }", 1, "This operator expects boolean expressions.\n"},
    {"AddBools", "void F() { bool c = true + false; }", 1, "The add operator expects integers, floats or strings.\n"},
    {"SubtractStrings", "void F() { str c = \"a\" - \"b\"; }", 1, "This operator expects either integers or floats.\n"},
    {"NotOnInt", "void F() { bool c = !1; }", 1, "Expected a bool for the logical not '!' operator.\n"},
    {"NegateString", "void F() { str c = -\"a\"; }", 1, "Expected a int or float for the unary negate '-' operator.\n"},
    {"BitNotBool", "void F() { bool c = ~true; }", 1, "Expected a int or float for the bitwise not '~' operator.\n"},
    {"CommaOutsideAssignment", "void F() { int a; int b; a, b; }", 1,
     "A comma separated list of expressions can only be used to assign a tuple return value to variables.\n"},
    {"CallNotFunction", "void F() { int a; a(); }", 1, "The expression being called is not a function.\n"},
    {"TooFewArguments", "void G(int a, int b) {}\nvoid F() { G(1); }", 2,
     "The function 'G' takes 2 arguments, but only 1 was passed.\n"},
    {"TooManyArguments", "void G(int a) {}\nvoid F() { G(1, 2, 3); }", 2,
     "The function 'G' takes 1 argument, but 3 were passed.\n"},
    {"PointerArguments", "functype void P();\nvoid F(P p) { p(1); }", 2,
     "The function pointer takes 0 arguments, but 1 was passed.\n"},
    {"ArgumentType", "void G(int a, str b) {}\nvoid F() { G(1, 2); }", 2,
     "The types for argument 2 do not match.\n'str' vs 'int'\n"},
    {"BaseLibraryArguments", "void F() { str s = StringTrim(1); }", 1,
     "The types for argument 1 do not match.\n'str' vs 'int'\n"},
    {"MissingField", "struct S { int a; };\nvoid F(S s) { int b = s.b; }", 2, "The field 'b' is not in the struct 'S'.\n"},
    {"DotOnInt", "void F(int a) { int b = a.b; }", 1,
     "This expression is not a struct or an imported module. You cannot use the '.' operator on it.\n"},
    {"MapIndex", "void F(int[str] m) { int b = m[1]; }", 1, "The index must be a string.\n"},
    {"ListIndex", "void F(int[] l) { int b = l[\"a\"]; }", 1, "The index must be a integer.\n"},
    {"IndexInt", "void F(int a) { int b = a[0]; }", 1, "The expression being indexed must be a string, list or map.\n"},
    {"InterpolateError", "void F(err[int] e) { str s = \"%e%\"; }", 1, "The expression cannot be converted to a string.\n"},
    {"TernaryCondition", "void F() { int a = 1 if 2 else 3; }", 1, "Expected a bool for the ternary operator condition.\n"},
    {"TernaryValues", "void F() { int a = 1 if true else \"x\"; }", 1,
     "The types of the values of the ternary operator must match.\n"},
    {"NewInt", "void F() { int a = new int; }", 1,
     "This type is not a struct, map, list or error. 'new' is used to create new instances of structs, maps, lists "
     "and errors.\n"},
    {"NewErrorCode", "err[int] F() { return new err[int] 5; }", 1, "The error message should be a string.\n"},
    {"AwaitInt", "void F() { int a = await 5; }", 1, "Expected a list of task IDs to wait on.\n"},
    {"ListItems", "void F() { int[] a = [1, \"x\"]; }", 1,
     "The type of this item is different to the ones before it in the list.\n"},
    {"EmptyInitializer", "void F() { anytype a = []; }", 1,
     "Empty initializers are not allowed in this context. Instead, put 'new T[]' where 'T' is the item type.\n"},
    {"StructKey", "struct S { int a; };\nvoid F() { S s = [1 = 2]; }", 2,
     "Keys in a struct initializer must be identifiers.\n"},
    {"StructFieldMissing", "struct S { int a; };\nvoid F() { S s = [b = 2]; }", 2,
     "The field \"b\" was not found in the structure \"S\".\n"},
    {"StructFieldTwice", "struct S { int a; };\nvoid F() { S s = [a = 1, a = 2]; }", 2,
     "Structure initializer contain the field \"a\" more than once.\n"},
    {"StructFieldType", "struct S { int a; };\nvoid F() { S s = [a = \"x\"]; }", 2,
     "The structure initializer value for \"a\" does not match the field's type.\n"},
    {"MapKeys", "void F() { int[int] m = [true = 1]; }", 1,
     "The keys in the map initializer must be either integers or strings.\n"},
    {"MapKeyTypes", "void F() { int[int] m = [1 = 1, \"a\" = 2]; }", 1,
     "The type of this key is different to the ones before it in the initializer.\n"},
    {"MapValueTypes", "void F() { int[int] m = [1 = 1, 2 = \"a\"]; }", 1,
     "The type of this value is different to the ones before it in the initializer.\n"},
    {"InttypeConstant", "int g;\ninttype E { A = g; };", 2, "The expression is not a constant integer.\n"},
    {"OperationOnBool", "void F(bool b) { b:len(); }", 1, "This type does not have any ':' operations.\n"},
    {"UnknownOperation", "void F(str s) { s:size(); }", 1, "This type does not have an operation called 'size'.\n"},
    {"OperationCount", "void F(str s) { s:slice(1); }", 1, "Incorrect number of arguments for the operation 'slice'.\n"},
    {"OperationFirstType", "void F(int[] l) { l:add(\"x\"); }", 1,
     "Incorrect first argument type for the operation 'add'.\n"},
    {"OperationSecondType", "void F(int[] l) { l:insert(1, \"x\"); }", 1,
     "Incorrect second argument type for the operation 'insert'.\n"},
    {"FindFloats", "void F(float[] l) { int i = l:find(1.0); }", 1, "The 'find' operation cannot be used with floats.\n"},
    {"FindAndDeleteFloats", "void F(float[] l) { l:find_and_delete(1.0); }", 1,
     "The 'find_and_delete' operation cannot be used with floats.\n"},
    {"DefaultVoid", "void F(err[void] e) { e:default(); }", 1,
     "The 'default' operation cannot be used with error values of type void.\n"},
    {"DiscardVoid", "functype void P();\nvoid F(P p) { p:discard(); }", 2,
     "The return value cannot be discarded from a function that already returns void.\n"},
    {"DiscardTuple", "functype tuple[int, int] P();\nvoid F(P p) { p:discard(); }", 2,
     "The discard operation cannot be used on a function returning a tuple.\n"},
    {"AssertNotBool", "functype int P();\nvoid F(P p) { p:assert(); }", 2,
     "The return value of the function must be a bool to assert it.\n"},
    {"DiscardArguments", "functype int P();\nvoid F(P p) { p:discard(1); }", 2,
     "This operation does not take any arguments.\n"},
    {"CurryNothing", "functype int P(int a);\nvoid F(P p) { p:curry(); }", 2, ":curry() needs an argument.\n"},
    {"CurryTwo", "functype int P(int a);\nvoid F(P p) { p:curry(1, 2); }", 2,
     "You can only curry one argument at a time.\n"},
    {"CurryNoArguments", "functype int P();\nvoid F(P p) { p:curry(1); }", 2,
     "The function pointer doesn't take any arguments.\n"},
    {"CurryType", "functype int P(int a);\nvoid F(P p) { p:curry(\"x\"); }", 2,
     "The curried argument does not match the type of the first argument.\n"},
    {"AsyncArguments", "functype void P(int a);\nvoid F(P p) { int t = p:async(); }", 2,
     "The function pointer should take no arguments. Use ':curry(...)' to set them before ':async()'.\n"},
    {"AsyncResult", "functype int P();\nvoid F(P p) { int t = p:async(); }", 2,
     "The function pointer should not return anything. Use ':discard()' or ':assert()' before ':async()'.\n"},
    {"GetCount", "void F(int[str] m) { m:get(); }", 1, ":get() takes exactly one argument, the key.\n"},
    {"GetKey", "void F(int[str] m) { m:get(1); }", 1, "Invalid key type for the map.\n"},
    {"GroupNotTuple", "int G() { return 1; }\nvoid F() { int a, int b = G(); }", 2,
     "You can only use '=' in the declaration group with a function that returns a tuple.\n"},
    {"GroupItemType", "tuple[int, str] G() { return 1, \"\"; }\nvoid F() { int a, int b = G(); }", 2,
     "The type of value 2 in the tuple does not match the declaration type.\n"},
    {"GroupCount", "tuple[int, int, int] G() { return 1, 2, 3; }\nvoid F() { int a, int b = G(); }", 2,
     "The number of declarations in the group does not match the number of values in the tuple.\n"},
    {"IfCondition", "void F() { if 1 { } }", 1,
     "The expression used for the condition must evaluate to a boolean or error value.\n"},
    {"IfErrorNotError", "void F() { if int x in 5 { } }", 1,
     "The expression used for the condition must evaluate to a error type.\n"},
    {"IfErrorType", "void F(err[str] e) { if int x in e { } }", 1,
     "The variable declaration type must match the error value.\n"},
    {"WhileCondition", "void F(err[int] e) { while e { } }", 1,
     "The expression used for the condition must evaluate to a boolean.\n"},
    {"ForInCollection", "void F() { for int x in 5 { } }", 1,
     "The expression on the right of 'in' must be a list or string.\n"},
    {"ForInString", "void F() { for int c in \"ab\" { } }", 1,
     "The variable on the left of 'in' must be a 'str' when iterating over a string.\n"},
    {"ForInList", "void F(str[] l) { for int c in l { } }", 1,
     "The variable on the left of 'in' must match the type of the items in the list on the right.\n"},
    {"ReturnValueFromVoid", "void F() { return 1; }", 1,
     "The function does not return a value ('void'), but the return statement has a return value.\n"},
    {"ReturnNothing", "int F() { return; }", 1,
     "The function returns a value, but the return statement does not specify a return value.\n"},
    {"ReturnNothingFromErrVoid", "err[void] F() { return; }", 1,
     "The function returns a value, but the return statement does not specify a return value.\n"},
    {"ReturnTuple", "tuple[int, str] F() { return 1, 2; }", 1,
     "The type of the expression does not match the declared return type of the function.\n"},
    {"ReterrInPlainFunction", "void F(err[int] e) { reterr e; }", 1,
     "'reterr' can only be used in functions that return an error value.\n"},
    {"ReterrValue", "err[int] F() { reterr 1; return 1; }", 1, "The expression must be an error value.\n"},
    {"AssertInt", "void F() { assert 1; }", 1, "The asserted expression must evaluate to a boolean or error value.\n"},
    {"IfWithoutElse", "int F(bool b) {\n if b { return 1; }\n}", 2,
     "This function returns a value, so this if statement needs an else block which ends with a return statement.\n"},
    {"EmptyBody", "int F() {\n}", 1, "This block needs to end with a return statement.\n"},
    {"WhileWithBreak", "int F() { while true { break; } }", 1, "This block needs to end with a return statement.\n"},
    {"NumberLiteral", "void F() { int a = 1e5; }", 1,
     "The digits ABCDEF cannot be used with the hexadecimal prefix, \"0x\".\n"},
};

// Adds no state of its own; it exists to tie the row type to the test, so that gtest runs and
// reports each row as a separate test.
class TypeErrorTable : public testing::TestWithParam<TypeErrorCase> {};

// Runs once for each row of kTypeErrors.
TEST_P(TypeErrorTable, Refuses) {
  const TypeErrorCase &c = GetParam();
  // The defaults matter here: number literals without a point stay integers, which rows such as
  // BinaryMismatch ('int' vs 'float') depend on, and no host functions are offered.
  CompileResult result = CompileScript(c.source);
  // EXPECT rather than ASSERT, so that a source accepted by mistake still reaches the comparison
  // below and shows what was printed.
  EXPECT_FALSE(result.ok);
  // A report is a heading, the message and then an echo of the source line that starts with ">> ".
  // Cutting at the first ">> " leaves the heading and message of the first report, so the table
  // need not repeat the source line. If there is no echo, find returns npos and substr keeps the
  // whole text, which is then compared in full. A message that itself contained ">> " would be cut
  // short.
  EXPECT_EQ(result.messages.substr(0, result.messages.find(">> ")), ErrorHeading(c.line) + c.message);
}

// The lambda names the tests after the rows, giving Script/TypeErrorTable.Refuses/Undeclared
// instead of a running number. That keeps a test's name stable when rows are inserted above it.
INSTANTIATE_TEST_SUITE_P(Script, TypeErrorTable, testing::ValuesIn(kTypeErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// Sources that sit just inside the rules. A derived type is accepted where its base is expected
// (H2 for H), and an E2 variable takes the constant A of E. A function returning err[float] may
// return a plain float. An empty initializer works when the target type is known, as in S t = [],
// though not for anytype. Currying P(int, str) with one int leaves a function that takes a str,
// which matches Q. The sources must get through code building as well as type checking, so results
// such as that of l:find(1) are stored in a variable: left unused, they would be refused.
const char *const kWellTyped[] = {
    "void F() { int x = 0; }",
    "inttype E { A = 1; };\nvoid F() { E e = 0; e = A; bool b = e == A; }",
    "inttype E { A = 1; };\ninttype E2 : E { B = 2; };\nvoid F() { E2 e = A; bool b = e == B; }",
    "handletype H;\nhandletype H2 : H;\nvoid G(H h) {}\nvoid F(H2 h) { G(h); }",
    "err[float] F() { return 1.5; }",
    "err[void] F() { return #success; }",
    "void F(int[] l) { str s = \"%l% and %1.5% %true%\"; }",
    "void F(anytype a) { anytype b = 1; b = \"s\"; int c = a:cast(int); }",
    "tuple[str, int] T() { return \"a\", 1; }\nvoid F() { str s; int i; s, i = T(); }",
    "int F() { while true { } }",
    "int F(bool b) { if b { return 1; } else if !b { return 2; } else { assert false; } }",
    "int F(err[int] e) { if int x in e { return x; } else { return 0; } }",
    "void F() { str s; int n = s:len(); }",
    "void F(int[] l) { int i = l:find(1); l:find_and_delete(2); }",
    "void F(str[] l) { int i = l:find(\"a\"); l:insert(\"b\", 0); l:insert_many(0, 2); l:delete_many(0, 1); }",
    "void F(int[str] m) { m:delete(\"a\"); bool b = m:has(\"a\"); err[int] e = m:get(\"a\"); int v = e:default(1); }",
    "functype int P(int a, str b);\nfunctype int Q(str b);\nvoid F(P p) { Q q = p:curry(1); }",
    "void F() { int[] ids = [1, 2]; int id = await ids; }",
    "void G() {}\nvoid F() { int t = G:async(); }",
    "struct S { int a; S next; };\nvoid F() { S s = new S; s.next = [a = 2]; s.next.a = 3; S t = []; }",
    "void F(float x) { float y = x * 2.0 / 3.0 - -x; int i = y:truncate(); float z = i:float(); str c = 65:str(); }",
    "void F() { int[][] l = [[1], [2, 3]]; str[str] m = [\"a\" = \"b\"]; int[int] n = [1 = 0, 2 = 5]; }",
    "void F(int[] l) { bool b = null == l; b = l != null; }",
};

TEST(ScriptChecker, AcceptsWellTypedPrograms) {
  for (const char *source : kWellTyped) {
    // The cases share one test and have no names, so the source text itself is attached to a
    // failure to show which one broke.
    SCOPED_TRACE(source);
    CompileResult result = CompileScript(source);
    EXPECT_TRUE(result.ok);
    // Stricter than ok alone: anything written to stderr fails the case, even when the compile
    // succeeds.
    EXPECT_EQ(result.messages, "");
  }
}

// Shows that the float-literal switch is what makes formula code type-check: the same source is
// compiled with it on and then off.
TEST(ScriptChecker, FormulaPreambleWithFloatLiterals) {
  const char *preamble =
      "void _SetOutput(float y) #extcall; float _GetInput() #extcall; float asin(float x) #extcall;"
      "float _Evaluate(float x, float pi) { return \n\n2*pi+0\n\n; }"
      "void Start() { _SetOutput(_Evaluate(_GetInput(), 2*asin(1))); }";
  // Must contain the name of each #extcall function above, or the compile stops with "No such
  // external function". Names are enough, because nothing is called.
  std::vector<const char *> hosts = {"_SetOutput", "_GetInput", "asin"};
  // With the switch on, the literals 2, 0 and 1 are floats, so 2*pi multiplies two floats and asin
  // receives the float it declares.
  CompileResult result = CompileScript(preamble, true, hosts);
  EXPECT_TRUE(result.ok) << result.messages;
  result = CompileScript(preamble, false, hosts);  // with integer literals the call does not type-check
  EXPECT_FALSE(result.ok);
}

// The formula evaluator's preamble with a formula on its third line, compiled as a formula run is.
TEST(ScriptChecker, FormulasInThePreamble) {
  const std::string whole = kFormulaPreamble;
  // The "%s" marks the place of the formula; this is the script text in front of it.
  const std::string preamble = whole.substr(0, whole.find("%s"));
  // The + 2 steps over the two characters of "%s", which would otherwise be compiled as script
  // text.
  const std::string ending = whole.substr(whole.find("%s") + 2);
  // Copies the host name pointers out of the array by its count. Without them the #extcall
  // declarations in the template would be refused.
  const std::vector<const char *> hosts(kFormulaHostNames, kFormulaHostNames + kFormulaHostCount);
  // Pins the length of the template, with 2 added back for the marker. An edit that changes the
  // length fails here, which is a reminder to recheck the line numbers expected below.
  EXPECT_EQ(preamble.size() + ending.size() + 2, 816u);
  struct Formula {
    const char *text;
    // The line is counted in the whole compiled text, not within the formula.
    int errorLine;  // 0: compiles
  };
  const Formula formulas[] = {{"2*pi", 0},   {"1/3", 0},  {"max(1, 2) + round(-2.5)", 0}, {"x * 0 + 0.5", 0},
                              {"7 % 2", 3},  {"", 1},     {"1; }", 5},                     {"0x10", 3},
                              {"StringTrim(1)", 3}};
  for (const Formula &formula : formulas) {
    SCOPED_TRACE(formula.text);
    // The formula is joined in as it stands, not through a printf-style call, so the "%" in "7 %
    // 2" reaches the compiler unchanged.
    CompileResult result = CompileScript(preamble + formula.text + ending, true, hosts);
    // Compares two truth values, so it catches both a good formula that is refused and a bad one
    // that is accepted.
    EXPECT_EQ(result.ok, formula.errorLine == 0) << result.messages;
    if (formula.errorLine) {
      // Position 0 means that the output begins with this heading. The message after it is left
      // unchecked.
      EXPECT_EQ(result.messages.find(ErrorHeading(formula.errorLine)), 0u) << result.messages;
    }
  }
}

}  // namespace

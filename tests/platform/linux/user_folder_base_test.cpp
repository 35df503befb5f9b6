// The documents folder below which the user content folders have their defaults, from the environment.
#include "platform/linux/user_folder_base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/wide.h"

namespace {

// Sets a variable for the test's span (null unsets it) and puts back what was there.
struct ScopedVariable {
  std::string name;
  std::optional<std::string> saved;
  ScopedVariable(const char *variable, const char *value) : name(variable) {
    if (const char *old = getenv(variable)) saved = old;
    if (value) setenv(variable, value, 1);
    else unsetenv(variable);
  }
  ~ScopedVariable() {
    if (saved) setenv(name.c_str(), saved->c_str(), 1);
    else unsetenv(name.c_str());
  }
};

struct BaseCase {
  const char *documents, *home, *wanted;
};

TEST(LinuxUserFolderBase, IsTheDocumentsFolderThenHomesDocumentsThenTheWorkingFolder) {
  const BaseCase cases[] = {
      {"/srv/docs", "/home/ada", "/srv/docs"},
      {nullptr, "/home/ada", "/home/ada/Documents"},
      {"", "/home/ada", "/home/ada/Documents"},
      {nullptr, nullptr, "."},
      {"", "", "."},
      {"/home/ada/Dokumente \xc3\xa4", nullptr, "/home/ada/Dokumente \xc3\xa4"},
  };
  for (const BaseCase &c : cases) {
    ScopedVariable documents("XDG_DOCUMENTS", c.documents);
    ScopedVariable home("HOME", c.home);
    WideChar *base = LinuxUserFolderBase();
    EXPECT_EQ(Narrow(base), c.wanted) << (c.documents ? c.documents : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    free(base);
  }
}

}  // namespace

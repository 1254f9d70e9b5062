#include "platform/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/process.h"
#include "support/test_environment.h"

namespace {

constexpr const char* kSwitch = "VANTREL_TEST_LIBRARY_SWITCH";

// What a process started now finds in the variable.
std::string SeenByAChild() {
  return testing_support::RunProcess({"sh", "-c", std::string("printf %s \"${") + kSwitch + "-unset}\""}).output;
}

// A switch meant for a library while it starts must not reach the processes
// started after it, and must never overrule a value the user gave.
TEST(ScopedDefaultTest, SetsOnlyWhatIsUnsetAndWithdrawsIt) {
  struct Case {
    std::optional<std::string> users;  // nullopt: unset
    const char* during;
    const char* after;
  } cases[] = {
      {std::nullopt, "disable", "unset"},
      {std::string("always"), "always", "always"},
      {std::string(""), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.users.value_or("(unset)"));
    ::unsetenv(kSwitch);
    if (c.users) ::setenv(kSwitch, c.users->c_str(), 1);
    {
      const platform::env::ScopedDefault scoped(kSwitch, "disable");
      EXPECT_EQ(c.during, SeenByAChild());
    }
    EXPECT_EQ(c.after, SeenByAChild());
  }
  ::unsetenv(kSwitch);
}

}  // namespace

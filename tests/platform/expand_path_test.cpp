#include "platform/expand_path.h"

#include <gtest/gtest.h>

#include "support/test_environment.h"

namespace {

using testing_support::ScopedEnv;

struct ExpandCase {
  const char* input;
  const char* expected;
};

class ExpandPathTest : public ::testing::TestWithParam<ExpandCase> {
 protected:
  ScopedEnv dir_{"VT_DIR", "/opt/bench"};
  ScopedEnv user_{"VT_USER", "alice"};
  ScopedEnv percent_{"VT_PERCENT", "50%VT_USER%"};
  ScopedEnv unset_{"VT_UNSET"};
};

TEST_P(ExpandPathTest, Expands) { EXPECT_EQ(platform::ExpandPath(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandPathTest,
    ::testing::Values(ExpandCase{"", ""}, ExpandCase{"plain/path", "plain/path"},
                      ExpandCase{"%VT_DIR%/Config/Vantrel25.db", "/opt/bench/Config/Vantrel25.db"},
                      // a lone trailing '%' and an empty name stop the expansion
                      ExpandCase{"abc%", "abc%"}, ExpandCase{"a%%VT_DIR%", "a%%VT_DIR%"},
                      // an unset name leaves itself and everything after it
                      ExpandCase{"%VT_UNSET%/%VT_DIR%", "%VT_UNSET%/%VT_DIR%"},
                      ExpandCase{"%VT_DIR%/%VT_UNSET%/%VT_USER%", "/opt/bench/%VT_UNSET%/%VT_USER%"},
                      // names are looked up in capitals
                      ExpandCase{"%vt_dir%/x", "/opt/bench/x"},
                      // every occurrence of one reference goes at once
                      ExpandCase{"%VT_USER%-%VT_USER%", "alice-alice"},
                      // an unclosed reference leaves the text as it is
                      ExpandCase{"x/%VT_DIR", "x/%VT_DIR"}, ExpandCase{"%VT_UNSET", "%VT_UNSET"},
                      // an inserted value is scanned again on the next pass
                      ExpandCase{"%VT_PERCENT%", "50alice"}));

TEST(ExpandPathBound, SelfReferenceEnds) {
  ScopedEnv loop("VT_LOOP", "x%VT_LOOP%");
  std::string result = platform::ExpandPath("%VT_LOOP%");
  EXPECT_LT(result.size(), 100000u);
  EXPECT_EQ(result.rfind("x", 0), 0u);
}

}  // namespace

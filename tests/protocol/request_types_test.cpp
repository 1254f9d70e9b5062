// The request table: each code and plan name is listed once, every plan name
// leads back to its own row, and the lookup takes nothing but a plan name
// exactly as written.

#include "protocol/request_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace protocol::request;
using protocol::LookupActionMessageId;

struct Row {
  int code;
  const char* plan_name;
};

constexpr Row kRows[] = {
#define VANTREL_TEST_ROW(name, code, plan_name, action, builder) {code, plan_name},
    VANTREL_REQUEST_TYPES(VANTREL_TEST_ROW)
#undef VANTREL_TEST_ROW
};

TEST(RequestTypesTest, EveryPlanNameLeadsBackToItsOwnRow) {
  std::set<int> codes;
  std::set<std::string> names;
  for (const Row& row : kRows) {
    EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    if (row.plan_name == nullptr) continue;
    EXPECT_TRUE(names.insert(row.plan_name).second) << row.plan_name;
    EXPECT_EQ(row.code, LookupActionMessageId(row.plan_name)) << row.plan_name;
  }
}

TEST(RequestTypesTest, ActionNamesAreExact) {
  EXPECT_EQ(kReboot, LookupActionMessageId("reboot"));
  EXPECT_EQ(0, LookupActionMessageId("Reboot"));
  EXPECT_EQ(protocol::record::kBattery, LookupActionMessageId("battery"));
  EXPECT_EQ(0, LookupActionMessageId("error_begin"));
  EXPECT_EQ(kScenarioScript, LookupActionMessageId("scenario_script"));
  // Rows without a plan name are found by no text.
  EXPECT_EQ(0, LookupActionMessageId(""));
}

}  // namespace

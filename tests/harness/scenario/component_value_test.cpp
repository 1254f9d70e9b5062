// On a fresh installation the product's Component key exists, so the value
// the run controller writes before each scenario request lands, and the
// request itself runs as usual.
#include "core/tables/benchmark.h"
#include "scenario_fixture.h"
#include "system/registry_values.h"

namespace scenario_testing {
namespace {

TEST_F(ScenarioTest, AFreshInstallationTakesTheComponentValueAroundAScenarioRequest) {
  EXPECT_EQ(sys::ComponentKey(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + core::Benchmark::GetValue("company") + "\\" +
                                     core::Benchmark::GetValue("benchmark_name_ns") + "\\Component");
  AddScenario(kScenario, 3600, -1);
  AddScripts(kScenario, {{"mark", WriteScript("mark", "touch '" + Marker("ran") + "'\n")}});
  // What the run controller does before each scenario request.
  ASSERT_TRUE(sys::ClearPowerMeterTestFlag());
  EXPECT_EQ(sys::ReadRegistryString(sys::ComponentKey(), sys::kPowerMeterTestEnabled), "0");
  ASSERT_TRUE(sys::WriteComponentValue(sys::kPowerMeterTestEnabled, "3"));
  MessageData response = Run(Request());
  EXPECT_EQ(Get(response, "status"), "0");
  EXPECT_TRUE(Exists(Marker("ran")));
  EXPECT_EQ(sys::ReadRegistryString(sys::ComponentKey(), sys::kPowerMeterTestEnabled), "3");
}

}  // namespace
}  // namespace scenario_testing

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
  for (const char* power_test : {"0", "3"}) {
    SCOPED_TRACE(power_test);
    // What the run controller does before each scenario request.
    ASSERT_TRUE(sys::ClearPowerMeterTestFlag());
    EXPECT_EQ(sys::ReadRegistryString(sys::ComponentKey(), sys::kPowerMeterTestEnabled), "0");
    if (std::string(power_test) != "0") {
      ASSERT_TRUE(sys::WriteComponentValue(sys::kPowerMeterTestEnabled, power_test));
    }
    MessageData response = Run(Request());
    EXPECT_EQ(Get(response, "status"), "0");
    EXPECT_TRUE(Exists(Marker("ran")));
    EXPECT_EQ(sys::ReadRegistryString(sys::ComponentKey(), sys::kPowerMeterTestEnabled), power_test);
  }
}

}  // namespace
}  // namespace scenario_testing

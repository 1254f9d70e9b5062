// The scenario action's two libraries: found only in the program's folder,
// configured before any script runs, and every way they can fail.
#include <cstring>

#include "core/texts/error_message_table.h"
#include "harness/power_meter.h"
#include "meterserver/shared_meter_state.h"
#include "scenario_fixture.h"

namespace scenario_testing {
namespace {

class ScenarioLibrariesTest : public ScenarioTest {
 protected:
  // A program folder holding the named libraries as links to built ones.
  void UseProgramFolder(const std::string& penwick, const std::string& ampwell) {
    program_folder_ = std::make_unique<testing_support::TempDir>();
    if (!penwick.empty()) {
      ASSERT_EQ(::symlink(penwick.c_str(), program_folder_->File("Penwick.so").c_str()), 0);
    }
    if (!ampwell.empty()) {
      ASSERT_EQ(::symlink(ampwell.c_str(), program_folder_->File("Ampwell.so").c_str()), 0);
    }
    SetEnv(platform::kProgramFolderVariable, program_folder_->path());
  }
  std::unique_ptr<testing_support::TempDir> program_folder_;
};

TEST_F(ScenarioLibrariesTest, LibraryFailuresAnswerTheirStatusBeforeAnyScriptRuns) {
  const std::string bin = testing_support::BinDir();
  const std::string broken = SCENARIO_TEST_LIBRARIES;
  struct Case {
    const char* what;
    std::string penwick;
    std::string ampwell;
    int status;
  } cases[] = {
      {"no logger library", "", bin + "/Ampwell.so", core::status::kLoggerNotLoaded},
      {"logger without Config", broken + "/without_config/Penwick.so", bin + "/Ampwell.so",
       core::status::kLoggerNotConfigured},
      {"no power meter library", bin + "/Penwick.so", "", core::status::kMeterNotLoaded},
      {"power meter refuses", bin + "/Penwick.so", broken + "/refusing/Ampwell.so", core::status::kMeterNotConfigured},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    UseProgramFolder(c.penwick, c.ampwell);
    AddScenario(kScenario, 3600, -1);
    AddScripts(kScenario, {{"marker", WriteScript("marker", "touch '" + Marker("ran") + "'\n")}});
    MessageData response = Run(Request());
    EXPECT_EQ(Get(response, "status"), std::to_string(c.status));
    EXPECT_EQ(Get(response, "errormessage"), core::ErrorMessageTable().GetText(c.status));
    EXPECT_TRUE(listener_.messages.empty());
    EXPECT_FALSE(Exists(Marker("ran")));
    listener_.completions = 0;
  }
}

TEST_F(ScenarioLibrariesTest, LibrariesAreNotLookedUpOnTheLibrarySearchPath) {
  // The real libraries lie on the search path, but not in the program folder.
  UseProgramFolder("", "");
  SetEnv("LD_LIBRARY_PATH", testing_support::BinDir());
  harness::PowerMeter meter;
  EXPECT_FALSE(meter.IsLoaded());
  EXPECT_FALSE(meter.Config("%BENCHMARK_DIR%/Config/Vantrel25.db", "", 1, 2, 3, 4));
}

TEST_F(ScenarioLibrariesTest, BothLibrariesHoldTheRunWhileTheScriptsRun) {
  // The plug-in setting goes to the power meter library as it stands.
  const std::string plugin = "%BENCHMARK_DIR%/PowerMeters/VantrelPowerMeter.so";
  ASSERT_EQ(core::ExecuteSql("INSERT INTO settings (project_id, name, value, defvalue) VALUES (?1, "
                             "'power_meter_library', ?2, '')",
                             {core::SqlArg::Int(kProject), core::SqlArg::Text(plugin)}),
            0);
  AddScenario(kScenario, 3600, -1);
  AddScripts(kScenario, {{"quick", WriteScript("quick", "exit 0\n")}});
  MessageData response = Run(Request());
  EXPECT_EQ(Get(response, "status"), "0");

  // Ampwell's block, shared with the scripts, as long as the action lives.
  std::string bytes = testing_support::ReadTextFile("/dev/shm" + block_name_);
  ASSERT_GE(bytes.size(), sizeof(meterserver::SharedMeterState));
  meterserver::SharedMeterState state;
  std::memcpy(&state, bytes.data(), sizeof state);
  EXPECT_STREQ(state.dbPath, installation_->database_path().c_str());
  EXPECT_STREQ(state.meterLibPath, plugin.c_str());
  EXPECT_EQ(state.projectId, kProject);
  EXPECT_EQ(state.scenarioId, kScenario);
  EXPECT_EQ(state.iteration, kIteration);
  EXPECT_EQ(state.retryCount, kRetry);
  EXPECT_EQ(state.measuring, 0);

  // The logger library stored the run for the scripts' front end.
  std::string run = testing_support::ReadTextFile(installation_->benchmark_dir() + "/Config/penwick_run");
  EXPECT_NE(run.find(installation_->database_path()), std::string::npos) << run;
}

}  // namespace
}  // namespace scenario_testing

// "ampwell", the workload scripts' front end of Ampwell: a start and a stop,
// each a process of its own, while the benchmark program keeps the library
// configured for the run.

#include <chrono>
#include <regex>
#include <thread>

#include "meter_fixture.h"

namespace meter_testing {
namespace {

class AmpwellCliTest : public MeterTest {
 protected:
  // Runs the front end with the program folder the program hands its scripts.
  ProcessResult Ampwell(const std::vector<std::string>& args,
                        const std::string& program_dir = testing_support::BinDir()) const {
    std::vector<std::string> argv = {"env", "VANTREL_PROGRAM_DIR=" + program_dir,
                                     testing_support::BinDir() + "/ampwell"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::RunProcess(argv);
  }

  std::string Rows() const {
    return Sql("SELECT count(*) FROM measure_energy; SELECT count(*) FROM log WHERE component = 'Ampwell';");
  }
};

TEST_F(AmpwellCliTest, StartAndStopInTwoProcessesRecordTheMeasurementUnderTheConfiguredRun) {
  Holder holder(this, {Config(7, 3, 2, 1)}, installation_->dir());
  ProcessResult start = Ampwell({"start"});
  EXPECT_EQ(start.exit_code, 0) << start.errors;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ProcessResult stop = Ampwell({"stop"});
  EXPECT_EQ(stop.exit_code, 0) << stop.errors;
  // A stop without a start is the library's refusal, with its result code.
  ProcessResult again = Ampwell({"stop"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.errors.find("(Ampwell result 10)"), std::string::npos) << again.errors;
  holder.Release();

  const std::string row =
      Sql("SELECT project_id, scenario_id, iteration, retry_count, timestamp, measurement > 0 FROM measure_energy;");
  EXPECT_TRUE(std::regex_match(row, std::regex(R"(7\|3\|2\|1\|\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\|1\n)"))) << row;
  EXPECT_EQ(Sql("SELECT message FROM log WHERE component = 'Ampwell' AND message NOT LIKE 'Energy Measurement: %';"),
            "Error Measurement Not Started\n");
}

TEST_F(AmpwellCliTest, ARunWithoutAMeterMeasuresNothingAndTheScriptGoesOn) {
  // The program configures the library with the run's empty meter setting.
  std::vector<std::string> no_meter = Config(7);
  no_meter[3] = "";
  {
    Holder holder(this, {no_meter}, installation_->dir());
    for (const char* verb : {"start", "stop"}) {
      ProcessResult result = Ampwell({verb});
      EXPECT_EQ(result.exit_code, 0) << verb << ": " << result.errors;
    }
  }
  // Nobody has the library configured at all.
  for (const char* verb : {"start", "stop"}) EXPECT_EQ(Ampwell({verb}).exit_code, 0) << verb;
  EXPECT_EQ(Rows(), "0\n0\n");
}

// Outside a run (no program started the front end, nothing configured the
// library) a call is no silent success: it says so and fails.
TEST_F(AmpwellCliTest, OutsideARunACallSaysNoRunIsConfiguredAndFails) {
  for (const char* verb : {"start", "stop"}) {
    const ProcessResult result =
        testing_support::RunProcess({"env", "-u", "VANTREL_PROGRAM_DIR", testing_support::BinDir() + "/ampwell", verb});
    EXPECT_EQ(result.exit_code, 1) << verb;
    EXPECT_EQ(result.errors.rfind("ampwell: no run is configured", 0), 0u) << verb << ": " << result.errors;
  }
  EXPECT_EQ(Rows(), "0\n0\n");
}

TEST_F(AmpwellCliTest, BadCallsAndAMissingLibraryAreRefusedAndRecordNothing) {
  Holder holder(this, {Config(7)}, installation_->dir());
  struct Case {
    std::vector<std::string> args;
    std::string program_dir;
    int exit_code;
    const char* message;
  } cases[] = {
      {{}, testing_support::BinDir(), 2, "usage: ampwell"},
      {{"begin"}, testing_support::BinDir(), 2, "usage: ampwell"},
      {{"start", "now"}, testing_support::BinDir(), 2, "usage: ampwell"},
      {{"start"}, installation_->dir(), 1, "ampwell: cannot load"},
  };
  for (const Case& c : cases) {
    ProcessResult result = Ampwell(c.args, c.program_dir);
    EXPECT_EQ(result.exit_code, c.exit_code) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
  holder.Release();
  EXPECT_EQ(Rows(), "0\n0\n");
}

// Without a block name from the environment each library file has a block
// of its own: two installations measuring at once on one machine (the second
// program's configuration, its start) leave each other's measurement alone.
TEST_F(AmpwellCliTest, TwoInstallationsMeasuringAtOnceKeepTheirOwnMeasurement) {
  block_env_.reset();
  const testing_support::ScopedEnv no_name("VANTREL_AMPWELL_SHM");
  const std::string first = installation_->dir() + "/first-program";
  const std::string second = installation_->dir() + "/second-program";
  for (const std::string& folder : {first, second}) {
    ASSERT_EQ(testing_support::RunProcess({"mkdir", "-p", folder}).exit_code, 0);
    ASSERT_EQ(testing_support::RunProcess({"cp", Library("Ampwell.so"), folder + "/Ampwell.so"}).exit_code, 0);
  }
  {
    Holder first_program(this, {Config(7)}, first, first + "/Ampwell.so");
    Holder second_program(this, {Config(8)}, second, second + "/Ampwell.so");
    for (const std::string& folder : {first, second}) {
      ProcessResult start = Ampwell({"start"}, folder);
      EXPECT_EQ(start.exit_code, 0) << folder << ": " << start.errors;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (const std::string& folder : {first, second}) {
      ProcessResult stop = Ampwell({"stop"}, folder);
      EXPECT_EQ(stop.exit_code, 0) << folder << ": " << stop.errors;
    }
  }
  EXPECT_EQ(Sql("SELECT project_id FROM measure_energy ORDER BY project_id;"), "7\n8\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM log WHERE component = 'Ampwell' AND message LIKE 'Error%';"), "0\n");
}

}  // namespace
}  // namespace meter_testing

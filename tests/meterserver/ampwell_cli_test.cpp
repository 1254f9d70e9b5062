// "ampwell", the workload scripts' front end of Ampwell: a start and a stop,
// each a process of its own, while the benchmark program keeps the library
// configured for the run.

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "meter_fixture.h"

namespace meter_testing {
namespace {

class AmpwellCliTest : public MeterTest {
 protected:
  // Runs the front end with the program folder the program hands its scripts
  // and the given "NAME=value" settings.
  ProcessResult Ampwell(const std::vector<std::string>& args,
                        const std::string& program_dir = testing_support::BinDir(),
                        const std::vector<std::string>& variables = {}) const {
    std::vector<std::string> argv = {"env", "VANTREL_PROGRAM_DIR=" + program_dir};
    argv.insert(argv.end(), variables.begin(), variables.end());
    argv.push_back(testing_support::BinDir() + "/ampwell");
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::RunProcess(argv);
  }

  // Whether every sampler process of the installation's meter has ended, as
  // ps lists the processes; a stopped sampler may take a moment to go.
  static bool SamplersEnd(const std::string& benchmark_dir) {
    const std::string sampler = benchmark_dir + "/PowerMeters/vantrel-power-sampler";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      ProcessResult listed = testing_support::RunProcess({"ps", "-eo", "stat=,args="});
      std::istringstream lines(listed.output);
      bool running = false;
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != 'Z' && line.find(sampler) != std::string::npos) running = true;
      }
      if (listed.exit_code == 0 && !running) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // The ids of the installation's sampler processes that run now, as ps
  // lists them.
  static std::vector<std::string> SamplerPids(const std::string& benchmark_dir) {
    const std::string sampler = benchmark_dir + "/PowerMeters/vantrel-power-sampler ";
    ProcessResult listed = testing_support::RunProcess({"ps", "-eo", "pid=,stat=,args="});
    EXPECT_EQ(listed.exit_code, 0) << listed.errors;
    std::vector<std::string> pids;
    std::istringstream lines(listed.output);
    for (std::string pid, stat, rest; lines >> pid >> stat && std::getline(lines, rest);) {
      if (stat[0] != 'Z' && rest.find(sampler) != std::string::npos) pids.push_back(pid);
    }
    return pids;
  }

  static bool Alive(const std::string& pid) {
    std::string stat;
    return platform::ReadFile("/proc/" + pid + "/stat", &stat).ok() && stat.find(") Z") == std::string::npos;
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
  EXPECT_EQ(Rows(), "0\n0\n");
}

// Outside a run (nothing configured the library for one) a call is no
// silent success: it says so and fails, also where the program folder is
// exported, as a user may do.
TEST_F(AmpwellCliTest, OutsideARunACallSaysNoRunIsConfiguredAndFails) {
  const std::vector<std::string> environments[] = {
      {"env", "-u", "VANTREL_PROGRAM_DIR"},
      {"env", "VANTREL_PROGRAM_DIR=" + testing_support::BinDir()},
  };
  for (const auto& environment : environments) {
    for (const char* verb : {"start", "stop"}) {
      std::vector<std::string> argv = environment;
      argv.insert(argv.end(), {testing_support::BinDir() + "/ampwell", verb});
      const ProcessResult result = testing_support::RunProcess(argv);
      EXPECT_EQ(result.exit_code, 1) << environment[1] << " " << verb;
      EXPECT_EQ(result.errors.rfind("ampwell: no run is configured", 0), 0u) << verb << ": " << result.errors;
    }
  }
  EXPECT_EQ(Rows(), "0\n0\n");
}

// A script stopped, killed or failed between its start and its stop leaves
// the meter running; the program's stop configures the library again, as
// before, and that ends the measurement, unrecorded.
TEST_F(AmpwellCliTest, AMeasurementItsScriptLeftRunningEndsAtTheNextConfiguration) {
  Holder holder(this, {Config(7)}, installation_->dir());
  ProcessResult start = Ampwell({"start"});
  ASSERT_EQ(start.exit_code, 0) << start.errors;
  ASSERT_EQ(SamplerPids(installation_->benchmark_dir()).size(), 1u);
  ProcessResult again = Client({Config(7)});
  EXPECT_EQ(again.output, "config 0\n") << again.errors;
  EXPECT_TRUE(SamplersEnd(installation_->benchmark_dir()));
  // Nothing is left to stop, and nothing was recorded.
  EXPECT_EQ(Ampwell({"stop"}).exit_code, 1);
  holder.Release();
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_energy;"), "0\n");
}

// The program killed while its scripts measure: the block keeps the
// measurement, and the next run's configuration ends that sampler, and only
// it: another installation's measurement runs on and is recorded.
TEST_F(AmpwellCliTest, AKilledRunsSamplerIsEndedByTheNextStartAndNoOtherInstallationsIs) {
  const std::string our_dir = installation_->benchmark_dir();
  const std::vector<std::string> ours = {"BENCHMARK_DIR=" + our_dir};
  const testing_support::TestInstallation other;
  std::string other_plugin;
  ASSERT_TRUE(powermeter::InstallPowerMeter(testing_support::BinDir(), other.benchmark_dir(), &other_plugin).ok());
  platform::Secrets other_secrets;  // the environment names the other installation now
  ASSERT_TRUE(platform::Secrets::Load(&other_secrets).ok());
  const std::vector<std::string> other_config = {"config", other_secrets.Get(platform::secret::kLibraryToken),
                                                 other.database_path(), other_plugin, "8", "3", "2", "1"};
  const std::vector<std::string> theirs = {"BENCHMARK_DIR=" + other.benchmark_dir(),
                                           "VANTREL_AMPWELL_SHM=" + UniqueBlockName()};
  Holder other_run(this, {other_config}, other.dir(), theirs);
  ASSERT_EQ(Ampwell({"start"}, testing_support::BinDir(), theirs).exit_code, 0);
  const std::vector<std::string> other_sampler = SamplerPids(other.benchmark_dir());
  ASSERT_EQ(other_sampler.size(), 1u);

  ProcessResult killed = Client({Config(4), {"connect"}, {"start"}, {"kill"}}, ours);
  EXPECT_EQ(killed.exit_code, -1);
  EXPECT_EQ(killed.output, "config 0\nconnect 0\nstart 0\n");
  ASSERT_EQ(SamplerPids(our_dir).size(), 1u);
  EXPECT_TRUE(BlockExists()) << "the block keeps the measurement";

  ProcessResult next = Client({Config(5)}, ours);
  EXPECT_EQ(next.output, "config 0\n") << next.errors;
  EXPECT_TRUE(SamplersEnd(our_dir));
  EXPECT_TRUE(Alive(other_sampler[0])) << "another installation's sampler was ended";

  ProcessResult stop = Ampwell({"stop"}, testing_support::BinDir(), theirs);
  EXPECT_EQ(stop.exit_code, 0) << stop.errors;
  other_run.Release();
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_energy;"), "0\n");
  ProcessResult other_rows = other.Sqlcipher("SELECT project_id FROM measure_energy;");
  EXPECT_EQ(other_rows.output, "8\n") << other_rows.errors;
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

// Two fresh installations run from one program folder measure at once. Each
// program configures the library for its own run and each script finds its
// own installation's block, however its BENCHMARK_DIR is written: every
// database holds its own measurement and no error, and no sampler of either
// meter runs on once the stops are done.
TEST_F(AmpwellCliTest, TwoInstallationsMeasuringAtOnceRecordIntoTheirOwnDatabases) {
  block_env_.reset();
  const testing_support::ScopedEnv no_name("VANTREL_AMPWELL_SHM");
  const testing_support::TestInstallation other;
  std::string other_plugin;
  ASSERT_TRUE(powermeter::InstallPowerMeter(testing_support::BinDir(), other.benchmark_dir(), &other_plugin).ok());
  platform::Secrets other_secrets;  // the environment names the other installation now
  ASSERT_TRUE(platform::Secrets::Load(&other_secrets).ok());
  struct Side {
    const testing_support::TestInstallation* installation;
    std::vector<std::string> config;
    std::string scripts_benchmark_dir;  // as the scripts are handed it
  };
  std::vector<std::string> other_config = {"config", other_secrets.Get(platform::secret::kLibraryToken),
                                           other.database_path(), other_plugin, "8", "3", "2", "1"};
  const Side sides[] = {{installation_.get(), Config(7), installation_->benchmark_dir()},
                        {&other, other_config, other.benchmark_dir() + "/./"}};
  {
    Holder first(this, {sides[0].config}, sides[0].installation->dir(),
                 {"BENCHMARK_DIR=" + sides[0].installation->benchmark_dir()});
    Holder second(this, {sides[1].config}, sides[1].installation->dir(),
                  {"BENCHMARK_DIR=" + sides[1].installation->benchmark_dir()});
    for (const char* verb : {"start", "stop"}) {
      for (const Side& side : sides) {
        ProcessResult result =
            Ampwell({verb}, testing_support::BinDir(), {"BENCHMARK_DIR=" + side.scripts_benchmark_dir});
        EXPECT_EQ(result.exit_code, 0) << verb << " in " << side.scripts_benchmark_dir << ": " << result.errors;
      }
    }
  }
  for (const Side& side : sides) {
    SCOPED_TRACE(side.installation->benchmark_dir());
    ProcessResult rows = side.installation->Sqlcipher(
        "SELECT project_id FROM measure_energy; "
        "SELECT count(*) FROM log WHERE component = 'Ampwell' AND message LIKE 'Error%';");
    EXPECT_EQ(rows.exit_code, 0) << rows.errors;
    EXPECT_EQ(rows.output, side.config[4] + "\n0\n");
    EXPECT_TRUE(SamplersEnd(side.installation->benchmark_dir())) << "a sampler still runs";
  }
}

}  // namespace
}  // namespace meter_testing

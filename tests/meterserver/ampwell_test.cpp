// Ampwell driven as the system uses it: the benchmark program configures it
// and keeps it loaded, workload processes connect, start and end the
// measurement, each a python3 process of its own loading the library.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "meter_fixture.h"

namespace meter_testing {
namespace {

// Checks the library through three traces it leaves: the result code the client prints after a
// command, the rows read back with Sql, and the shared block that outlives a single process.
// Config supplies a command line as a vector, and tests spoil one element of it to probe a
// refusal: index 1 is the token, 2 the database path, 3 the plug-in path. A configuration lives in
// the block, so a test that spreads its work over several clients keeps a Holder running
// meanwhile, while a test with one client configures and measures in that same process. The block
// must be gone when a test body ends, because TearDown fails otherwise.
class AmpwellTest : public MeterTest {
 protected:
  // Where a Holder puts the two marker files through which it reports ready and is told to end.
  std::string Folder() const { return installation_->dir(); }
};

TEST_F(AmpwellTest, MeasurementStartedAndEndedInDifferentProcessesIsRecorded) {
  // Without this process the block would have no user between the starter's exit and the ender's
  // start, and the running measurement would be lost with it.
  Holder holder(this, {Config(7, 3, 2, 1)}, Folder());
  // Taken before the starter process is even launched, so the span computed below can only be
  // longer than the measurement, which makes it usable as an upper bound.
  const auto before_start = std::chrono::steady_clock::now();
  ProcessResult starter = Client({{"connect"}, {"start"}, {"state"}});
  EXPECT_EQ(starter.exit_code, 0) << starter.errors;
  EXPECT_NE(starter.output.find("connect 0\nstart 0\n"), std::string::npos) << starter.output;
  EXPECT_NE(starter.output.find("measuring=1"), std::string::npos) << starter.output;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ProcessResult ender = Client({{"connect"}, {"end", "2024-01-02 03:04:05"}, {"disconnect"}, {"state"}});
  EXPECT_NE(ender.output.find("connect 0\nend 0\ndisconnect 0\n"), std::string::npos) << ender.output << ender.errors;
  EXPECT_NE(ender.output.find("measuring=0"), std::string::npos) << ender.output;
  const double measured_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - before_start).count();
  ProcessResult configurer = holder.Release();
  // A search backwards that may only match at position 0 is a prefix test; the output goes on with
  // the Holder's own signal and wait lines.
  EXPECT_EQ(configurer.output.rfind("config 0\n", 0), 0u) << configurer.output << configurer.errors;

  // The energy differs from run to run, so the query reduces it to whether it is positive, which
  // prints as 1.
  std::string row = Sql("SELECT project_id, scenario_id, iteration, retry_count, timestamp, measurement > 0, "
                        "power_list FROM measure_energy;");
  // Samples in watts, one for each whole second and one for the tail; how
  // many fit depends on how busy the machine is, but never more than the
  // seconds the measurement can have lasted.
  std::smatch fields;
  const bool recorded =
      std::regex_match(row, fields, std::regex(R"(7\|3\|2\|1\|2024-01-02 03:04:05\|1\|(\d+\.\d\d(;\d+\.\d\d)*)\n)"));
  EXPECT_TRUE(recorded) << row;
  if (recorded) {
    const std::string samples = fields[1];
    // Samples are separated by semicolons, so their number is one more than the separators. With
    // 2.4 seconds elapsed the limit is 2 + 1 = 3 samples, that is two separators.
    EXPECT_LE(std::count(samples.begin(), samples.end(), ';') + 1, static_cast<long>(measured_seconds) + 1) << row;
  }
  // The log row's time is not the one passed to end, so only its length is compared: "YYYY-MM-DD
  // HH:MM:SS" has 19 characters.
  std::string log = Sql("SELECT project_id, scenario_id, iteration, retry_count, level, component, message, "
                        "length(timestamp) FROM log WHERE component = 'Ampwell';");
  EXPECT_TRUE(std::regex_match(log, std::regex(R"(7\|3\|2\|1\|5\|Ampwell\|Energy Measurement: \d+\.\d{6}\|19\n)")))
      << log;
  EXPECT_TRUE(platform::IsRegularFile(installation_->benchmark_dir() + "/PowerMeters/Logs/PowerMeterLog_P7.log"));
}

TEST_F(AmpwellTest, TokenIsCheckedOnItsFirst32Characters) {
  std::string other_first = token_;
  // Picks a replacement that differs whatever the token holds: an 'a' becomes 'b', anything else
  // becomes 'a'. The same is done below at index 31, the last character that counts.
  other_first[0] = other_first[0] == 'a' ? 'b' : 'a';
  std::string other_last = token_;
  other_last[31] = other_last[31] == 'a' ? 'b' : 'a';
  std::vector<std::vector<std::string>> commands;
  for (const std::string& token : {other_first, other_last, token_.substr(0, 31), std::string()}) {
    commands.push_back(Config(5));
    commands.back()[1] = token;
  }
  // Refused configurations leave the block as it was: empty.
  commands.push_back({"state"});
  // Sent before the valid configuration on purpose: the 5 it returns shows that the four refusals
  // configured nothing.
  commands.push_back({"connect"});
  commands.push_back(Config(5));
  commands.back()[1] = token_ + "characters after the 32nd are not compared";
  ProcessResult result = Client(commands);
  // Four lines of nine characters each, newline included, make the 36 compared here.
  EXPECT_EQ(result.output.substr(0, 36), "config 4\nconfig 4\nconfig 4\nconfig 4\n");
  EXPECT_NE(result.output.find("state dbPath= meterLibPath= meterDir= "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\nconnect 5\nconfig 0\n"), std::string::npos) << result.output;
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_energy; SELECT count(*) FROM log WHERE component = 'Ampwell';"),
            "0\n0\n");
}

TEST_F(AmpwellTest, WrongTokenKeepsTheEarlierConfiguration) {
  std::vector<std::string> wrong = Config(99);
  wrong[1] = std::string(32, '0');
  ProcessResult result = Client({Config(12), wrong, {"state"}});
  EXPECT_NE(result.output.find("config 0\nconfig 4\n"), std::string::npos) << result.output;
  // The project stays 12 instead of turning into 99. The space after the number keeps 120 or the
  // like from matching.
  EXPECT_NE(result.output.find("projectId=12 "), std::string::npos) << result.output;
}

TEST_F(AmpwellTest, ConfigurationSplitsThePluginPath) {
  // 291 characters with the slash, so the folder alone exceeds the 255 that are kept: the slash
  // and 254 letters remain. The log path loses its whole "/Logs/..." ending to the same cut, yet
  // the file name survives, since it is taken from the uncut path.
  std::string long_folder = "/" + std::string(290, 'd');
  // Both kinds of slash split the path, but the log path is always joined with forward ones. A
  // path with no slash at all serves as folder and file name alike. The handle is empty
  // throughout, because configuring does not load the plug-in.
  struct Case {
    std::string plugin;
    int project;
    std::string expected;
  } cases[] = {
      {"/b/PowerMeters/PowerMeterX.so", 12,
       "meterDir=/b/PowerMeters meterFileName=PowerMeterX.so meterHandle= "
       "logPath=/b/PowerMeters/Logs/PowerMeterLog_P12.log projectId=12 "},
      {"C:\\B\\PowerMeters\\PowerMeterX.dll", -3,
       "meterDir=C:\\B\\PowerMeters meterFileName=PowerMeterX.dll meterHandle= "
       "logPath=C:\\B\\PowerMeters/Logs/PowerMeterLog_P-3.log projectId=-3 "},
      {"PowerMeterX.so", 1,
       "meterDir=PowerMeterX.so meterFileName=PowerMeterX.so meterHandle= "
       "logPath=PowerMeterX.so/Logs/PowerMeterLog_P1.log "},
      // Every text is cut to 255 characters, each worked out from the whole path.
      {long_folder + "/PowerMeterX.so", 1,
       "meterLibPath=" + long_folder.substr(0, 255) + " meterDir=" + long_folder.substr(0, 255) +
           " meterFileName=PowerMeterX.so meterHandle= logPath=" + long_folder.substr(0, 255) + " "},
  };
  std::vector<std::vector<std::string>> commands;
  for (const Case& c : cases) {
    commands.push_back(Config(c.project));
    commands.back()[3] = c.plugin;
    // One state line follows each configuration, before the next one overwrites it, so the n-th
    // state belongs to the n-th case.
    commands.push_back({"state"});
  }
  ProcessResult result = Client(commands);
  std::vector<std::string> states;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("state ", 0) == 0) states.push_back(line);
  }
  // An assertion rather than an expectation, because the loop below indexes the cases by the
  // position of the state line.
  ASSERT_EQ(states.size(), std::size(cases)) << result.output << result.errors;
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_NE(states[i].find(cases[i].expected), std::string::npos) << states[i];
    EXPECT_NE(states[i].find("measuring=0"), std::string::npos);
  }
}

TEST_F(AmpwellTest, EmptyPathsLeaveTheLibraryUnconfigured) {
  std::vector<std::vector<std::string>> commands;
  // The indexes of the database path and the plug-in path in the vector Config returns. Config
  // itself still answers 0 for them; it is the later calls that answer 5.
  for (int empty : {2, 3}) {
    commands.push_back(Config());
    commands.back()[empty] = "";
    commands.insert(commands.end(), {{"connect"}, {"start"}, {"end", "2024-01-01 00:00:00"}, {"disconnect"}});
  }
  ProcessResult result = Client(commands);
  EXPECT_EQ(result.output, "config 0\nconnect 5\nstart 5\nend 5\ndisconnect 5\n"
                           "config 0\nconnect 5\nstart 5\nend 5\ndisconnect 5\n")
      << result.errors;
  EXPECT_EQ(Sql("SELECT count(*) FROM log;"), "0\n");
}

TEST_F(AmpwellTest, SecondStartAndEndWithoutStartAreRefused) {
  ProcessResult result = Client({Config(), {"connect"}, {"end", "2024-01-01 00:00:00"}, {"start"}, {"start"},
                                 {"end", "2024-01-01 00:00:01"}, {"end", "2024-01-01 00:00:02"}, {"disconnect"}});
  EXPECT_EQ(result.output, "config 0\nconnect 0\nend 10\nstart 0\nstart 9\nend 0\nend 10\ndisconnect 0\n")
      << result.errors;
  std::string log = Sql("SELECT message FROM log WHERE component = 'Ampwell' ORDER BY id;");
  // The two error lines take 30 and 34 characters, and five more reach into the energy message,
  // whose figure varies. The refused second end logs after that and is left out of the comparison.
  EXPECT_EQ(log.substr(0, 69), "Error Measurement Not Started\nError Measurement already started\nEnerg") << log;
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_energy;"), "1\n");
}

TEST_F(AmpwellTest, PluginOutsideThePowerMetersFolderIsNotLoaded) {
  // InstallPowerMeter makes a "PowerMeters" folder here too, so a folder of the right name in the
  // wrong place is put to the test.
  std::string outside = installation_->dir() + "/Elsewhere";
  ASSERT_TRUE(powermeter::InstallPowerMeter(testing_support::BinDir(), outside).ok());
  // The link itself lies in the permitted folder and only its target lies outside, so a check of
  // the path's text alone would let it through.
  std::string link = installation_->benchmark_dir() + "/PowerMeters/LinkedPowerMeter.so";
  ASSERT_EQ(::symlink((outside + "/PowerMeters/VantrelPowerMeter.so").c_str(), link.c_str()), 0);
  std::vector<std::vector<std::string>> commands;
  for (const std::string& plugin : {outside + "/PowerMeters/VantrelPowerMeter.so", link,
                                    installation_->benchmark_dir() + "/PowerMeters/Missing.so"}) {
    commands.push_back(Config());
    commands.back()[3] = plugin;
    commands.insert(commands.end(), {{"connect"}, {"start"}});
  }
  // The path is judged at start, not earlier: config and connect return 0 for all three plug-ins.
  ProcessResult result = Client(commands);
  EXPECT_EQ(result.output, "config 0\nconnect 0\nstart 6\nconfig 0\nconnect 0\nstart 6\nconfig 0\nconnect 0\nstart 6\n")
      << result.errors;
  std::string log = Sql("SELECT message FROM log WHERE component = 'Ampwell';");
  EXPECT_TRUE(std::regex_match(log, std::regex(R"((Error \d+\n){3})"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("^Error 13\n"))) << log;
}

TEST_F(AmpwellTest, PluginPathWithoutFolderFailsToEnterIt) {
  std::vector<std::string> config = Config();
  // With no slash the file name also becomes the folder, as ConfigurationSplitsThePluginPath
  // shows, and start fails on entering it.
  config[3] = "VantrelPowerMeter.so";
  ProcessResult result = Client({config, {"connect"}, {"start"}});
  EXPECT_EQ(result.output, "config 0\nconnect 0\nstart 8\n") << result.errors;
  EXPECT_EQ(Sql("SELECT message FROM log;"), "Error Setting Current Directory\n");
}

TEST_F(AmpwellTest, EndWithoutConnectionStopsTheMeterAndStoresNothing) {
  // Start needs no connection, but end does, to store its row. It returns 12 and still clears the
  // measuring flag, so a later start is not blocked.
  ProcessResult result = Client({Config(), {"start"}, {"end", "2024-01-01 00:00:00"}, {"state"}});
  EXPECT_NE(result.output.find("config 0\nstart 0\nend 12\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("measuring=0"), std::string::npos);
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_energy; SELECT count(*) FROM log;"), "0\n0\n");
}

TEST_F(AmpwellTest, TimestampWithQuotesIsStoredVerbatim) {
  // Pasted into the text of a statement, the quote would end the literal and the rest would run as
  // SQL. Reading the same text back, with the log table still there, shows it was handled as a
  // value.
  const std::string timestamp = "2024-01-01 00:00:00'); DROP TABLE log; --";
  ProcessResult result = Client({Config(), {"connect"}, {"start"}, {"end", timestamp}});
  EXPECT_EQ(result.output, "config 0\nconnect 0\nstart 0\nend 0\n") << result.errors;
  EXPECT_EQ(Sql("SELECT timestamp FROM measure_energy; SELECT count(*) FROM log;"), timestamp + "\n1\n");
}

TEST_F(AmpwellTest, KilledProcessLeavesTheBlockUsableAndItIsRemovedAtTheEnd) {
  {
    // Lives in an inner scope so that its destructor ends the last user of the block before the
    // check that the block is gone.
    Holder holder(this, {Config(4)}, Folder());
    // Killed while measuring: the measurement survives it.
    ProcessResult killed = Client({{"connect"}, {"start"}, {"kill"}});
    EXPECT_EQ(killed.exit_code, -1);
    EXPECT_EQ(killed.output, "connect 0\nstart 0\n");
    ProcessResult ender = Client({{"connect"}, {"end", "2024-01-01 00:00:00"}});
    EXPECT_EQ(ender.output, "connect 0\nend 0\n") << ender.errors;
    EXPECT_TRUE(BlockExists());
  }
  EXPECT_FALSE(BlockExists());
  EXPECT_EQ(Sql("SELECT project_id FROM measure_energy;"), "4\n");

  // Killed as the last user: the next process to load the library starts
  // from an empty block, and removes it when it ends.
  ProcessResult last = Client({Config(4), {"kill"}});
  EXPECT_EQ(last.exit_code, -1);
  // A killed process gets no chance to clean up, so the block stays although nobody uses it.
  EXPECT_TRUE(BlockExists());
  // This client's normal exit also removes the leftover block, without which TearDown would fail.
  ProcessResult next = Client({{"state"}, {"connect"}});
  EXPECT_NE(next.output.find("dbPath= meterLibPath= "), std::string::npos) << next.output;
  EXPECT_NE(next.output.find("projectId=0 "), std::string::npos) << next.output;
  EXPECT_NE(next.output.find("connect 5"), std::string::npos) << next.output;
}

TEST_F(AmpwellTest, EightProcessesRecordingAtOnceLoseNoRow) {
  constexpr int kProcesses = 8;
  constexpr int kMeasurements = 2;
  constexpr int kTimings = 4;
  // One process sets up both libraries for all the workers, which only connect and record.
  // penwick-config prints 1 on success, since its function returns a bool, whereas Ampwell's
  // config prints 0.
  Holder holder(this,
                {Config(9, 1, 1, 0),
                 {"penwick-config", Library("Penwick.so"), token_, installation_->database_path(), "9", "1", "1", "0"}},
                Folder());
  std::vector<std::vector<std::string>> work = {{"connect"}};
  for (int i = 0; i < kTimings; ++i) work.push_back({"run", Library("penwick"), "time", std::to_string(100 + i), "250"});
  work.push_back({"measure", std::to_string(kMeasurements)});
  work.push_back({"disconnect"});
  // Sized before the threads start, so that each writes to an element of its own and no lock is
  // needed; the elements are read only after the joins.
  std::vector<ProcessResult> results(kProcesses);
  std::vector<std::thread> threads;
  for (int p = 0; p < kProcesses; ++p) threads.emplace_back([&, p] { results[p] = Client(work); });
  for (std::thread& t : threads) t.join();
  for (const ProcessResult& r : results) {
    EXPECT_EQ(r.output, "connect 0\nrun 0\nrun 0\nrun 0\nrun 0\nmeasure 0\ndisconnect 0\n") << r.errors;
  }
  EXPECT_EQ(holder.Release().output, "config 0\npenwick-config 1\nsignal 0\nwait 0\n");
  // Expected are 8 × 2 = 16 energy rows, 8 × 4 = 32 timings of 250 and 16 energy messages in the
  // log. A write dropped because another process held the database would lower one of these
  // counts.
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_energy WHERE project_id = 9;"
                "SELECT count(*) FROM measure_performance WHERE project_id = 9 AND measurement = 250;"
                "SELECT count(*) FROM log WHERE message LIKE 'Energy Measurement: %';"),
            std::to_string(kProcesses * kMeasurements) + "\n" + std::to_string(kProcesses * kTimings) + "\n" +
                std::to_string(kProcesses * kMeasurements) + "\n");
}

}  // namespace
}  // namespace meter_testing

// The scenario action running real scripts: order, background and
// concurrent scripts, calibration pauses, the time-out, failures and kills.
#include <signal.h>
#include <wx/process.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/run_state/run_state.h"
#include "core/tables/scenario.h"
#include "core/texts/error_message_table.h"
#include "tools/installation_builder.h"
#include "harness/actions/action_run_scenario.h"
#include "platform/numbers.h"
#include "scenario_fixture.h"
#include "support/fault_child.h"
#include "support/shipped_scenarios.h"

namespace scenario_testing {
namespace {

using harness_test::RunFor;
using harness_test::RunUntil;

bool ProcessGone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

int PidFrom(const std::string& path) { return platform::ParseLeadingInt(testing_support::ReadTextFile(path)); }

// The living processes (zombies aside) of process group `group`, as ps
// lists them: "pid args" each.
std::vector<std::string> LivingInGroup(int group) {
  std::vector<std::string> living;
  std::istringstream lines(testing_support::RunProcess({"ps", "-eo", "pid=,pgid=,stat=,args="}).output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int pid = 0, pgid = 0;
    std::string stat, args;
    fields >> pid >> pgid >> stat;
    std::getline(fields, args);
    if (pgid == group && !stat.empty() && stat[0] != 'Z') living.push_back(std::to_string(pid) + args);
  }
  return living;
}

TEST_F(ScenarioTest, ScriptsRecordTheirTimingsUnderTheRunAndTheResponseCarriesTheProgress) {
  AddScenario(kScenario, 3600, -1, "Compress \"it\"");
  const std::string penwick = testing_support::BinDir() + "/penwick";
  AddScripts(kScenario, {{"first", WriteScript("first", "exec '" + penwick + "' time 101 250\n")},
                         {"second", WriteScript("second", "exec '" + penwick + "' run 102 -- true\n")},
                         {"other section", WriteScript("other", "touch '" + Marker("other") + "'\n"), false, false,
                          "verify"}});
  MessageData response = Run(Request());

  EXPECT_EQ(Get(response, "status"), "0");
  EXPECT_EQ(Get(response, "errormessage"), "<missing>");
  EXPECT_EQ(Get(response, "name"), "Compress \"it\"");
  EXPECT_EQ(Get(response, "scriptcount"), "12");
  EXPECT_EQ(Get(response, "projectprogress"), "0.500000");
  EXPECT_EQ(listener_.messages, (std::vector<wxString>{"first", "second"}));
  ASSERT_FALSE(listener_.progress.empty());
  EXPECT_EQ(listener_.progress.front(), 250);
  EXPECT_EQ(listener_.progress.back(), 500);
  EXPECT_EQ(listener_.scenarios, (std::vector<wxString>{"Compress \"it\""}));
  EXPECT_FALSE(Exists(Marker("other")));

  testing_support::ProcessResult rows = installation_->Sqlcipher(
      "SELECT project_id, scenario_id, iteration, retry_count, opid, measurement > 0 FROM measure_performance "
      "ORDER BY opid;");
  EXPECT_EQ(rows.output, "5|9|1|0|101|1\n5|9|1|0|102|1\n") << rows.errors;
}

TEST_F(ScenarioTest, EmptySectionCompletesAtOnceAndStopsTheTimeout) {
  AddScenario(kScenario, 1, -1);  // 10 ms of real time at the test's scale
  AddScripts(kScenario, {{"elsewhere", WriteScript("elsewhere", "exit 0\n"), false, false, "initialize"}});
  MessageData response = Run(Request(kScenario, "verify"));
  EXPECT_EQ(Get(response, "status"), "0");
  RunFor(200);
  EXPECT_EQ(listener_.completions, 1);
  EXPECT_EQ(action_->GetStatus(), 0);
  EXPECT_EQ(Get(response, "scriptcount"), "10");
}

TEST_F(ScenarioTest, AllConcurrentScriptsRunAtOnceAndCompleteWithTheLast) {
  AddScenario(kScenario, 3600, -1);
  // Each waits (boundedly) for all three to have started; run one after the
  // other, the first would give up and fail.
  const std::string wait_for_all =
      "touch '" + Marker("started_") + "'$1\n"
      "i=0\n"
      "while [ $(ls '" + installation_->dir() + "' | grep -c started_) -lt 3 ] && [ $i -lt 200 ]; do\n"
      "  sleep 0.05; i=$((i+1))\n"
      "done\n"
      "[ $(ls '" + installation_->dir() + "' | grep -c started_) -ge 3 ]\n";
  const std::string command = WriteScript("together", wait_for_all);
  AddScripts(kScenario, {{"a", command + " a", false, true}, {"b", command + " b", false, true},
                         {"c", command + " c", false, true}});
  MessageData response = Run(Request());
  EXPECT_EQ(Get(response, "status"), "0");
  EXPECT_EQ(Get(response, "scriptcount"), "13");
  EXPECT_EQ(listener_.messages, (std::vector<wxString>{"a", "b", "c"}));
}

TEST_F(ScenarioTest, CalibrationPausePadsTheScenarioOnce) {
  // At scale 100 the first script lasts at least 10 s of system time; the
  // calibration leaves the rest of five minutes to pause, so a first script
  // slowed down by a busy machine still ends well within it.
  constexpr int kCalibrationMs = 300000;
  struct Case {
    int calibration_ms;
    bool pauses;
  } cases[] = {{kCalibrationMs, true}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calibration_ms);
    TearDown();
    SetUp();
    AddScenario(kScenario, 3600, c.calibration_ms);
    AddScripts(kScenario, {{"ten seconds", WriteScript("ten", "sleep 0.1\n")},
                           {"second", WriteScript("second", "touch '" + Marker("second") + "'\n")}});
    MessageData response = Run(Request());
    EXPECT_EQ(Get(response, "status"), "0");
    EXPECT_TRUE(Exists(Marker("second")));
    if (c.pauses) {
      ASSERT_EQ(listener_.messages.size(), 3u);
      EXPECT_EQ(listener_.messages[0], "ten seconds");
      long seconds = 0;
      ASSERT_TRUE(listener_.messages[1].AfterFirst(' ').BeforeFirst(' ').ToLong(&seconds))
          << listener_.messages[1];
      EXPECT_TRUE(listener_.messages[1].StartsWith("Pause ")) << listener_.messages[1];
      // The pause is the calibration less what the first script took, which
      // is no more than the system time until the pause was announced.
      const double announced_ms =
          std::chrono::duration<double, std::milli>(listener_.message_times[1] - started_).count() * 100;
      EXPECT_GE(seconds, static_cast<long>((kCalibrationMs - announced_ms) / 1000)) << announced_ms;
      EXPECT_LE(seconds, kCalibrationMs / 1000 - 10);
      EXPECT_EQ(listener_.messages[2], "second");
      EXPECT_GE(elapsed_ms_, seconds * 10);  // the pause really waited, on the scaled clock
      EXPECT_EQ(Get(response, "scriptcount"), "13");
      EXPECT_EQ(Get(response, "projectprogress"), "0.625000");
    } else {
      EXPECT_EQ(listener_.messages, (std::vector<wxString>{"ten seconds", "second"}));
      EXPECT_EQ(Get(response, "scriptcount"), "12");
    }
    listener_.messages.clear();
    listener_.message_times.clear();
    listener_.completions = 0;
  }
}

TEST_F(ScenarioTest, TimeoutIsScaledByTheEnvironmentsMultiplierAndKillsTheScripts) {
  SetEnv("VANTREL_TIME_SCALE", "10000");
  SetEnv("BENCHMARK_TIMEOUT_MULT", "2");
  AddScenario(kScenario, 600, -1);  // 1200 s of system time: 120 ms of real time
  // The sleep's odd length names it among the machine's processes.
  AddScripts(kScenario,
             {{"endless", WriteScript("endless", "echo $$ > '" + Marker("pid") + "'\nexec sleep 61.25\n")}});
  MessageData response = Run(Request());
  EXPECT_EQ(Get(response, "status"), "4001");
  EXPECT_EQ(Get(response, "errormessage"), "Scenario exceeded timeout");
  EXPECT_GE(elapsed_ms_, 120.0);
  // On a busy machine the time-out may come before the script's first line
  // ran; whatever of it ran is ended all the same.
  if (Exists(Marker("pid"))) {
    const int pid = PidFrom(Marker("pid"));
    EXPECT_TRUE(RunUntil([pid] { return ProcessGone(pid); }, 5000)) << "script " << pid << " still runs";
  }
  EXPECT_TRUE(RunUntil([] { return testing_support::RunProcess({"pgrep", "-f", "sleep 61[.]25"}).exit_code == 1; },
                       5000))
      << "the script's sleep still runs";
}

// A script and everything it started end together: a hung script that
// times out (twice, as a retry runs it again), one halted, and one that ends
// by itself with a process left running. Afterwards ps finds no living
// process of the script's group, its child among them.
TEST_F(ScenarioTest, AScriptAndEverythingItStartedEndTogether) {
  struct Case {
    const char* what;
    const char* ending;  // the script's last line
    bool halt;
    int runs;
    int status;
  } cases[] = {
      {"hung and timed out, then retried", "wait", false, 2, core::status::kScenarioTimeout},
      {"halted", "wait", true, 1, core::status::kCancelled},
      {"ended with its child still running", "exit 0", false, 1, core::status::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // A hung script times out after 3 s of real time; the others never do.
    SetEnv("VANTREL_TIME_SCALE", "10000");
    AddScenario(kScenario, c.halt || c.runs == 1 ? 3600000 : 30000, -1);
    AddScripts(kScenario, {{"parent", WriteScript("parent", "echo $$ > '" + Marker("pid") + "'\n"
                                                            "sleep 600 &\n"
                                                            "echo $! > '" + Marker("child") + "'\n" +
                                                            c.ending + "\n")}});
    for (int run = 0; run < c.runs; ++run) {
      SCOPED_TRACE("run " + std::to_string(run + 1));
      std::remove(Marker("pid").c_str());
      std::remove(Marker("child").c_str());
      listener_.completions = 0;
      action_.reset(harness::ActionFactory::Create(Request(), &listener_, 0));
      action_->Run();
      ASSERT_TRUE(RunUntil([this] { return PidFrom(Marker("child")) > 0 || listener_.completions > 0; }, 20000));
      const int script = PidFrom(Marker("pid"));
      const int child = PidFrom(Marker("child"));
      ASSERT_GT(child, 0) << "the script ended before it started its child";
      if (c.halt) action_->Halt();
      ASSERT_TRUE(RunUntil([this] { return listener_.completions > 0; }, 20000));
      EXPECT_EQ(action_->GetStatus(), c.status);
      EXPECT_TRUE(RunUntil([script] { return LivingInGroup(script).empty(); }, 10000))
          << testing::PrintToString(LivingInGroup(script));
      EXPECT_EQ(std::string(), testing_support::ReadTextFile("/proc/" + std::to_string(child) + "/cmdline"))
          << "child " << child << " still runs";
    }
  }
}

TEST_F(ScenarioTest, ScriptStatusAbove8BitsFailsTheScenarioAndKillsBackgroundScripts) {
  AddScenario(kScenario, 3600, -1);
  AddScripts(kScenario,
             {{"service", WriteScript("service", "echo $$ > '" + Marker("pid") + "'\nexec sleep 60\n"), true},
              {"failing", WriteScript("failing",
                                      "while [ ! -s '" + Marker("pid") + "' ]; do sleep 0.01; done\n"
                                      "echo 3000 > \"$VANTREL_STATUS_FILE\"\nexit 1\n")},
              {"never", WriteScript("never", "touch '" + Marker("never") + "'\n")}});
  MessageData response = Run(Request());
  EXPECT_EQ(Get(response, "status"), "3000");
  EXPECT_EQ(Get(response, "errormessage"), "");
  const int pid = PidFrom(Marker("pid"));
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(RunUntil([pid] { return ProcessGone(pid); }, 5000)) << "background script " << pid << " still runs";
  RunFor(100);
  EXPECT_FALSE(Exists(Marker("never")));
  EXPECT_EQ(listener_.messages, (std::vector<wxString>{"failing"}));  // background scripts are not announced
}

// A status the error table does not know (an exit of the shell, or of a
// command the script gave up on) is answered with a text that names the
// script and its status; one the table knows travels alone, as before (its
// text comes from the table or from the script's own error row).
TEST_F(ScenarioTest, AStatusTheTableDoesNotKnowIsNamedWithItsScript) {
  struct Case {
    const char* body;
    const char* status;
    const char* text;
  } cases[] = {
      {"exit 7\n", "7",
       "The script Odd one (odd.bat) ended with status 7, which names no failure the benchmark knows"},
      {"no_such_command_here\n", "127",
       "The script Odd one (odd.bat) ended with status 127, which names no failure the benchmark knows"},
      {"echo 3000 > \"$VANTREL_STATUS_FILE\"\nexit 1\n", "3000", ""},
      // What the system said of a disk on the script's standard error is
      // named too: its own clean-up may have freed the disk by its end.
      {"echo 'gzip: data.txt.gz: No space left on device' >&2\nexit 1\n", "1",
       "The script Odd one (odd.bat) ended with status 1, which names no failure the benchmark knows; the system "
       "said: gzip: data.txt.gz: No space left on device"},
      {"echo 'penwick: Read-only file system' >&2\necho 3000 > \"$VANTREL_STATUS_FILE\"\nexit 1\n", "3000",
       "Unknown Script Error: the script Odd one (odd.bat) ended with it; the system said: penwick: Read-only file "
       "system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TearDown();
    SetUp();
    AddScenario(kScenario, 3600, -1);
    AddScripts(kScenario, {{"Odd one", WriteScript("odd", c.body)}});
    listener_.completions = 0;
    MessageData response = Run(Request());
    EXPECT_EQ(Get(response, "status"), c.status);
    EXPECT_EQ(Get(response, "errormessage"), c.text);
  }
}

// A script whose file the disk will not read runs nothing and fails the
// scenario with 1001, naming the script and the system's reason; one read
// refused once is read again and the script runs. The shell is handed the
// script's text: a shell whose own read is refused takes that for the
// script's end and exits 0 having run nothing. Run in a child with the
// file-fault shim refusing the reads of the script in the test's program.
TEST_F(ScenarioTest, AScriptTheDiskWillNotReadIsNamedAndOneReadOnceRuns) {
  for (const bool onward : {true, false}) {
    SCOPED_TRACE(onward ? "refused from then on" : "refused once");
    testing_support::FileFault fault;
    fault.path_text = "/workloads/unread.bat";
    fault.onward = onward;
    const testing_support::FaultChildOutcome child = testing_support::RunTestUnderFileFault(
        "ScenarioTest.DISABLED_AScriptUnderAReadFault", fault, onward ? "onward" : "once");
    EXPECT_TRUE(child.fired) << child.output;
    EXPECT_EQ(0, child.exit_code) << child.output;
  }
}

// The child of the test above, run only by it.
TEST_F(ScenarioTest, DISABLED_AScriptUnderAReadFault) {
  const char* kind = std::getenv(testing_support::kFaultChildVariable);
  if (kind == nullptr) GTEST_SKIP() << "run by ScenarioTest.AScriptTheDiskWillNotReadIsNamedAndOneReadOnceRuns";
  AddScenario(kScenario, 3600, -1);
  const std::string command = WriteScript("unread", "touch '" + Marker("ran") + "'\n");
  AddScripts(kScenario, {{"Unread", command}});
  MessageData response = Run(Request());
  if (std::string(kind) == "once") {
    EXPECT_EQ(Get(response, "status"), "0");
    EXPECT_TRUE(Exists(Marker("ran")));
    return;
  }
  const std::string path = Workloads() + "/unread.bat";
  EXPECT_EQ(Get(response, "status"), "1001");
  EXPECT_EQ(Get(response, "errormessage"), "Unable to launch script Unread: the script unread.bat could not be read: "
                                           "cannot read " + path + ": Input/output error");
  RunFor(50);
  EXPECT_FALSE(Exists(Marker("ran")));
}

TEST_F(ScenarioTest, ScriptKilledBySignalAnswers1032) {
  AddScenario(kScenario, 3600, -1);
  AddScripts(kScenario, {{"killed", WriteScript("killed", "kill -9 $$\n")}});
  MessageData response = Run(Request());
  EXPECT_EQ(Get(response, "status"), "1032");
  EXPECT_EQ(Get(response, "errormessage"), "");
}

TEST_F(ScenarioTest, IpAddressIsPutIntoEveryArgumentThatNamesIt) {
  struct Case {
    const char* address;
    const char* expected_args;
  } cases[] = {
      {"192.168.7.21", "192.168.7.21\n--peer=192.168.7.21:80 and more\nplain\n"},
      // The controller sends the address empty: the argument stays, empty.
      {"", "\n--peer=:80 and more\nplain\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    TearDown();
    SetUp();
    AddScenario(kScenario, 3600, -1);
    const std::string command =
        WriteScript("args", "for a in \"$@\"; do echo \"$a\"; done > '" + Marker("args") + "'\n");
    AddScripts(kScenario, {{"args", command + " $IPADDRESS \"--peer=$IPADDRESS:80 and more\" plain"}});
    MessageData request = Request();
    request.SetString("wirelessipaddress", c.address);
    listener_.completions = 0;
    MessageData response = Run(request);
    EXPECT_EQ(Get(response, "status"), "0");
    EXPECT_EQ(testing_support::ReadTextFile(Marker("args")), c.expected_args);
  }
}

TEST_F(ScenarioTest, CommandsThatCannotBeStartedSafelyAnswer1001AndRunNothing) {
  struct Case {
    const char* what;
    std::string command;
    std::string address;
  } cases[] = {
      {"address with shell text", "%BENCHMARK_DIR%/workloads/ok.bat $IPADDRESS", "1.2.3.4; touch x"},
      {"host name for an address", "%BENCHMARK_DIR%/workloads/ok.bat $IPADDRESS", "localhost"},
      {"address with a blank", "%BENCHMARK_DIR%/workloads/ok.bat $IPADDRESS", " 10.0.0.1"},
      {"program outside BENCHMARK_DIR", "/bin/touch " + Marker("outside"), ""},
      {"way out through ..", "%BENCHMARK_DIR%/../outside.bat", ""},
      {"missing program", "%BENCHMARK_DIR%/workloads/missing.bat", ""},
  };
  testing_support::WriteTextFile(installation_->dir() + "/outside.bat", "touch '" + Marker("outside") + "'\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    WriteScript("ok", "touch '" + Marker("ok") + "'\n");
    AddScenario(kScenario, 3600, -1);
    AddScripts(kScenario, {{"unsafe", c.command}});
    MessageData request = Request();
    request.SetString("wirelessipaddress", c.address);
    listener_.completions = 0;
    MessageData response = Run(request);
    EXPECT_EQ(Get(response, "status"), "1001");
    // The table's text, then the script and why it could not be started.
    EXPECT_EQ(Get(response, "errormessage").rfind(
                  core::ErrorMessageTable().GetText(core::status::kScriptLaunchFailed) + " unsafe: ", 0),
              0u)
        << Get(response, "errormessage");
    RunFor(50);
    EXPECT_FALSE(Exists(Marker("ok")));
    EXPECT_FALSE(Exists(Marker("outside")));
  }
}

TEST_F(ScenarioTest, HaltKillsTheScriptsAndLateEventsLaunchNothing) {
  AddScenario(kScenario, 600, 60000);
  AddScripts(kScenario, {{"short", WriteScript("short", "exit 0\n")},
                         {"next", WriteScript("next", "touch '" + Marker("next") + "'\n")}});
  action_.reset(harness::ActionFactory::Create(Request(), &listener_, 0));
  action_->Run();
  // The first script's clean end starts a pause of most of a minute.
  ASSERT_TRUE(RunUntil([this] { return listener_.messages.size() == 2; }));
  EXPECT_TRUE(listener_.messages[1].StartsWith("Pause "));
  action_->Halt();
  EXPECT_EQ(action_->GetStatus(), core::status::kCancelled);
  // A pause timer and a process end that were already on their way.
  wxTimer late_timer(action_.get(), harness::ActionRunScenario::kPauseTimerId);
  late_timer.Notify();
  wxProcessEvent late_end(0, 4242, 0);
  action_->ProcessEvent(late_end);
  RunFor(100);
  EXPECT_EQ(action_->GetStatus(), core::status::kCancelled);
  EXPECT_EQ(listener_.completions, 1);
  EXPECT_FALSE(Exists(Marker("next")));
}

// Each of the shipped scenarios, its three sections run for real.
TEST_F(ScenarioTest, ShippedScenariosRecordEachOperation) {
  ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_->benchmark_dir()).ok());
  ASSERT_EQ(installation_->OpenDatabase(), 0);
  // The real work must fit in the scaled time-out, even on a loaded machine.
  SetEnv("VANTREL_TIME_SCALE", "10");
  SetEnv("BENCHMARK_TIMEOUT_MULT", "10");
  for (const testing_support::ShippedScenario& scenario : testing_support::ShippedScenarios()) {
    SCOPED_TRACE(scenario.abbreviation);
    const int scenario_id = core::Scenario::GetIdByAbbr(scenario.abbreviation);
    ASSERT_EQ(scenario_id, scenario.id);
    core::RunState run = core::RunState::Load();
    run.scenario_id = scenario_id;
    ASSERT_EQ(0, run.Save({core::RunState::Key::kScenarioId}));
    // The scripts ship protected: checked and decrypted first, protected
    // again afterwards, byte for byte as shipped.
    const std::string folder = installation_->benchmark_dir() + "/workloads/";
    auto copy_of = [this](std::string file) {
      std::replace(file.begin(), file.end(), '/', '_');
      return Marker(file);
    };
    for (const std::string& file : scenario.files) {
      ASSERT_EQ(testing_support::RunProcess({"cp", folder + file, copy_of(file)}).exit_code, 0);
    }
    auto file_request = [&](int type) {
      MessageData request(type);
      request.SetInt("scenario", scenario_id);
      listener_.completions = 0;
      return Get(Run(request), "status");
    };
    EXPECT_EQ(file_request(4106), "0");
    EXPECT_EQ(file_request(4107), "0");
    for (const char* section : {"initialize", "script", "verify"}) {
      SCOPED_TRACE(section);
      listener_.completions = 0;
      MessageData response = Run(Request(scenario_id, section), 120000);
      EXPECT_EQ(Get(response, "status"), "0") << Get(response, "errormessage");
    }
    EXPECT_EQ(file_request(4108), "0");
    EXPECT_EQ(file_request(4106), "0");
    for (const std::string& file : scenario.files) {
      EXPECT_EQ(testing_support::RunProcess({"cmp", copy_of(file), folder + file}).exit_code, 0) << file;
    }
    std::string expected;
    for (int opid : scenario.opids) {
      expected += "5|" + std::to_string(scenario_id) + "|1|0|" + std::to_string(opid) + "|1\n";
    }
    testing_support::ProcessResult rows = installation_->Sqlcipher(
        "SELECT project_id, scenario_id, iteration, retry_count, opid, measurement > 0 FROM measure_performance "
        "WHERE scenario_id = " + std::to_string(scenario_id) + " ORDER BY opid; SELECT count(*) FROM errors;");
    EXPECT_EQ(rows.output, expected + "0\n") << rows.errors;
  }
}

}  // namespace
}  // namespace scenario_testing

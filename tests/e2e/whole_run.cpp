/*
 * Spawns the program under test against a complete installation in a folder of its own, and
 * collects what the run leaves in the database, the machine and the output files. The constructor
 * has to come first, because the variables it sets in this process reach the children through the
 * copy of the environment that StartCommand makes. A started pid then goes to Wait or Kill, and
 * Boot carries the run on after a reboot or a kill. Row readers go through Query and Lines. The
 * free functions add failing scripts before a run, or compare dumps and rows taken before and
 * after it.
 */
#include "whole_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>
#include <sstream>
#include <utility>

#include "core/database/database.h"
#include "core/tables/settings.h"
#include "platform/machine_power.h"
#include "platform/process_session.h"
#include "support/machine_dump.h"
#include "support/shipped_scenarios.h"
#include "install_msinfo.h"
#include "install_power_meter.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

extern char** environ;

namespace e2e {

// The empty last list means that the program, started without arguments, goes on with the run it
// finds.
RunProgram TheRunProgram() {
  return {testing_support::BinDir() + "/vantrel-run-scenario", testing_support::ShippedAbbreviations(), {}};
}

std::string KillShim() { return testing_support::TestsDir() + "/libvantrel_kill_shim.so"; }

// Rows pastes each second text behind "SELECT id, ", so it must stay a valid SQL column list. A
// log message "Energy Measurement: 12.5" from Ampwell thus reads the same in each run.
const std::vector<std::pair<std::string, std::string>> kRunTables = {
    {"measure_performance", "project_id, scenario_id, iteration, retry_count, opid"},
    {"measure_energy", "project_id, scenario_id, iteration, retry_count"},
    {"errors", "project_id, scenario_id, iteration, retry_count, error_number, error_message"},
    // The energy a measurement logs differs from run to run, as the
    // measurements themselves do (left out above).
    {"log", "project_id, scenario_id, iteration, retry_count, level, component, "
            "CASE WHEN component = 'Ampwell' AND message LIKE 'Energy Measurement: %' "
            "THEN 'Energy Measurement: <measured>' ELSE message END"},
};

namespace {

// What the demo installation holds beyond the test installation: the
// scenarios with their protected workloads, the texts, the pictures and
// fonts of the report, the power meter and the system information tool, as
// the installation tool adds them.
void CompleteTheDemoInstallation(const testing_support::TestInstallation& installation) {
  // The ASSERT_ macros need a function returning void, which is why these steps are not in the
  // constructor itself. A failed one leaves only this function.
  const std::string source = testing_support::SourceDir() + "/install";
  const std::string bin = testing_support::BinDir();
  const std::string benchmark = installation.benchmark_dir();
  ASSERT_TRUE(install::AddScenarios(source, benchmark).ok());
  ASSERT_TRUE(install::AddTexts(source, benchmark).ok());
  ASSERT_TRUE(install::MakeInstallationPictures(benchmark).ok());
  std::string plugin;
  ASSERT_TRUE(powermeter::InstallPowerMeter(bin, benchmark, &plugin).ok());
  // InstallPowerMeter has filled in `plugin` by now, so the setting can be written only after it.
  // The connection is needed for this one value and closed at once.
  ASSERT_EQ(0, installation.OpenDatabase());
  ASSERT_EQ(0, core::Settings::SetValue("power_meter_library", plugin));
  core::CloseDatabase();
  ASSERT_TRUE(msinfo::RegisterSystemInformationTool(bin, installation.machine_root()).ok());
}

}  // namespace

// The variables are set in this process, not per child, so they hold for Start, StartCommand and
// Boot alike. Members are destroyed in reverse order, so the variables go before the installation
// does.
WholeRun::WholeRun() : installation_(std::make_unique<testing_support::TestInstallation>()) {
  using testing_support::ScopedEnv;
  CompleteTheDemoInstallation(*installation_);
  // The real work must fit in the scaled waits and time-outs, even on a
  // loaded machine.
  env_.push_back(std::make_unique<ScopedEnv>("VANTREL_TIME_SCALE", "10"));
  env_.push_back(std::make_unique<ScopedEnv>("BENCHMARK_TIMEOUT_MULT", "10"));
  env_.push_back(std::make_unique<ScopedEnv>("VANTREL_PROGRAM_DIR", testing_support::BinDir()));
  // The process id in the name keeps test processes that run at the same time apart.
  env_.push_back(
      std::make_unique<ScopedEnv>("VANTREL_AMPWELL_SHM", "/vantrel-e2e-" + std::to_string(::getpid())));
  // A killed program leaks by design; the shim is loaded before the
  // sanitizers' runtime.
  env_.push_back(std::make_unique<ScopedEnv>("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"));
}

// Ends no process: a pid from Start stays the caller's to Wait for or Kill.
WholeRun::~WholeRun() = default;

// Both kinds of start differ only in their arguments; the session, the output files and the
// environment come from StartCommand.
pid_t WholeRun::Start(bool new_run, const std::vector<std::string>& extra) {
  const RunProgram program = TheRunProgram();
  std::vector<std::string> args = {program.path};
  for (const std::string& arg : new_run ? program.new_run_arguments : program.go_on_arguments) args.push_back(arg);
  return StartCommand(std::move(args), extra);
}

pid_t WholeRun::StartCommand(std::vector<std::string> args, const std::vector<std::string>& extra) {
  // `extra` goes in front of the inherited variables: when a name occurs twice, getenv finds the
  // first entry, so the caller's value wins.
  std::vector<std::string> variables = extra;
  for (char** entry = environ; *entry != nullptr; ++entry) variables.push_back(*entry);
  // Both arrays only point into the strings of `args` and `variables`. Neither vector may grow or
  // change once the pointers are taken, and each array must end with a null pointer.
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string out = installation_->dir() + "/program.out", err = installation_->dir() + "/program.err";
  // Appending keeps the output of earlier starts, so a run that was killed and started again has
  // all of it in the same two files.
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: its workload scripts lead process groups of their own.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // posix_spawn returns its error rather than setting errno, and leaves the pid undefined on
  // failure; -1 gives callers one value to check for.
  if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  // With POSIX_SPAWN_SETSID the child leads its session, so its pid is also the session id that
  // LiveProcesses looks for.
  if (pid > 0) sessions_.push_back(pid);
  return pid;
}

// A program ended by SIGKILL gives signal 9 and exit_code -1; one that exits with 3 gives signal 0
// and exit_code 3. A stopped program is not reaped by this and still needs Kill.
Ending WholeRun::Wait(pid_t pid, bool or_stop) {
  Ending ending;
  int status = 0;
  while (::waitpid(pid, &status, or_stop ? WUNTRACED : 0) < 0) {
    // An interrupted wait is tried again. On another error, such as a pid already reaped, the
    // caller gets the untouched defaults.
    if (errno != EINTR) return ending;
  }
  ending.stopped = WIFSTOPPED(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.exit_code = WEXITSTATUS(status);
  return ending;
}

// The pid must come from a successful start: -1 would turn the negated pid into process 1. The
// negative pid reaches only the program's own process group, and KillSession then takes the
// scripts that lead other groups. SIGKILL also ends a stopped program, so the wait below returns.
void WholeRun::Kill(pid_t pid) {
  ::kill(-pid, SIGKILL);
  platform::KillSession(pid);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

testing_support::ProcessResult WholeRun::Boot() {
  // The plan reboots once; one boot more would be a loop.
  testing_support::ProcessResult boot =
      testing_support::RunProcess({testing_support::BinDir() + "/vantrel-machine", "boot", "--max-boots", "3"});
  // The output is gathered over several boots, since a test may boot more than once.
  boot_output_ += boot.output + boot.errors;
  return boot;
}

std::string WholeRun::Query(const std::string& sql) const { return installation_->Sqlcipher(sql).output; }

// A statement that prints nothing gives an empty vector, which is what the functions adding
// scripts expect of their updates. A value with a line break spreads over several entries.
std::vector<std::string> WholeRun::Lines(const std::string& sql) const {
  std::vector<std::string> lines;
  std::istringstream stream(Query(sql));
  for (std::string line; std::getline(stream, line);) {
    if (line != "ok") lines.push_back(line);
  }
  return lines;
}

// A NULL value reads "NULL", while a missing row and an empty value both read "". The key goes
// into the SQL as it is and must not hold a single quote.
std::string WholeRun::State(const std::string& key) const {
  const std::vector<std::string> lines = Lines("SELECT ifnull(value, 'NULL') FROM state WHERE key = '" + key + "';");
  return lines.empty() ? std::string() : lines[0];
}

int WholeRun::PowerRequests(const std::string& request) const {
  std::vector<platform::PowerJournalEntry> entries;
  platform::ReadPowerJournal(&entries);
  return platform::CountPowerRequests(entries, request);
}

RunRows WholeRun::Rows() const {
  RunRows rows;
  const std::string folder = installation_->dir();
  for (const auto& table : kRunTables) {
    std::vector<std::string> lines = Lines("SELECT id, " + table.second + " FROM " + table.first + " ORDER BY id;");
    // Paths name this test's own folder.
    for (std::string& line : lines) {
      // The loop ends because "<folder>" does not contain the folder's path, which must not be
      // empty. "/tmp/t1/a.bat" becomes "<folder>/a.bat" when the folder is "/tmp/t1", so rows from
      // two installations can be compared.
      for (size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "<folder>");
    }
    rows.tables[table.first] = lines;
  }
  return rows;
}

std::string WholeRun::MachineDump() const {
  // The comparison in ORDER BY is 1 for the company and 0 for the name, so descending order puts
  // the company first, as the key needs it.
  const std::vector<std::string> names =
      Lines("SELECT value FROM benchmark WHERE key IN ('company', 'benchmark_name_ns') ORDER BY key = 'company' DESC;");
  std::string key = names.size() == 2 ? "software\\\\" + names[0] + "\\\\" + names[1] + "\\\\component" : "";
  // The cast matters: tolower is undefined for negative values, which a plain char can hold.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The registry files write each "\" of a key name doubled.
  const std::string product_values = "\n" + key + " | V\t";
  // The added line break lets the search, which begins with one, match the first line too and
  // never the middle of a line.
  std::string dump = "\n" + testing_support::DumpMachine(installation_->machine_root());
  for (size_t at; (at = dump.find(product_values)) != std::string::npos;) {
    // Removes the line with its closing line break but keeps the one before it, which the next
    // match needs. With `at` 10 and the next break at 25, the 15 characters from 11 to 25 go.
    dump.erase(at + 1, dump.find('\n', at + 1) - at);
  }
  return dump.substr(1);
}

// The parts are joined by source, not by time: standard output, then errors, then the boots.
std::string WholeRun::Output() const {
  return testing_support::ReadTextFile(installation_->dir() + "/program.out") +
         testing_support::ReadTextFile(installation_->dir() + "/program.err") + boot_output_;
}

void WholeRun::RunToEnd() {
  // Wait returns when the program ends for the reboot, and only then may Boot go on with the same
  // database. Neither result is checked here, so a test judges the run by what it left.
  const pid_t pid = Start(true);
  Wait(pid);
  Boot();
}

std::vector<std::string> LiveProcessLines(const std::function<bool(long, const std::string&)>& wanted) {
  const testing_support::ProcessResult ps = testing_support::RunProcess({"ps", "-eo", "pid=,sid=,stat=,args="});
  // EXPECT, as ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(0, ps.exit_code) << ps.errors;
  std::vector<std::string> live;
  std::istringstream lines(ps.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    long pid = 0, sid = 0;
    std::string stat;
    if (!(fields >> pid >> sid >> stat) || stat[0] == 'Z') continue;  // a zombie has ended
    if (wanted(sid, line)) live.push_back(line);
  }
  return live;
}

std::vector<std::string> WholeRun::LiveProcesses() const {
  return LiveProcessLines([this](long sid, const std::string& line) {
    // Neither test is enough alone: Boot records no session, so its programs are found by the
    // folder, while a child whose command line lacks the folder is found by its session.
    return std::find(sessions_.begin(), sessions_.end(), sid) != sessions_.end() ||
           line.find(installation_->dir()) != std::string::npos;
  });
}

void AddAFailingScript(WholeRun& run, const std::string& body, int max_retry) {
  // `body` must be empty or end with a line break, or "exit 3" would join its last line.
  testing_support::WriteTextFile(run.installation().benchmark_dir() + "/workloads/fails.bat", body + "exit 3\n");
  ASSERT_EQ(std::vector<std::string>(),
            run.Lines("INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, "
                      "concurrent) VALUES (1, 'script', 'Fails', '%BENCHMARK_DIR%/workloads/fails.bat', 0, 0);"
                      "UPDATE settings SET value = '" + std::to_string(max_retry) +
                      "' WHERE project_id IS NULL AND name = 'max_retry';"));
}

namespace {

std::string ScriptCallsFile(WholeRun& run) { return run.installation().dir() + "/script-calls"; }

}  // namespace

// The new row is inserted last, then the scenario's other scripts are raised by the highest id. If
// the new row gets 9, the scripts 3 and 4 become 12 and 13 and so follow it in their old order.
void AddAScriptThatFails(WholeRun& run, const ScriptFailure& failure) {
  const std::string calls = ScriptCallsFile(run);
  // The path stands in single quotes in the script, and a quote inside it would end the text
  // early.
  ASSERT_EQ(std::string::npos, calls.find('\'')) << calls;
  // With first_call 2 and calls 3 the last failing call is 4, so calls 1 and 5 pass. With calls 0
  // the range is empty and no call fails.
  const int last_call = failure.first_call + failure.calls - 1;
  // A missing count file reads as 0, making the first call 1. The new count is written before the
  // script fails, so failing calls count too.
  testing_support::WriteTextFile(
      run.installation().benchmark_dir() + "/workloads/fails-on-calls.bat",
      ". \"$BENCHMARK_DIR/workloads/common.sh\"\n"
      "call=$(( $(cat '" + calls + "' 2>/dev/null || echo 0) + 1 ))\n"
      "echo \"$call\" > '" + calls + "'\n"
      "if [ \"$call\" -ge " + std::to_string(failure.first_call) + " ] && [ \"$call\" -le " +
          std::to_string(last_call) + " ]; then fail " + std::to_string(failure.status) +
          " \"Failed on call $call\"; fi\n");
  // The scenario's own scripts move behind it, in their order.
  ASSERT_EQ(std::vector<std::string>(),
            run.Lines("INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, "
                      "concurrent) VALUES (1, 'script', 'Fails on calls', "
                      "'%BENCHMARK_DIR%/workloads/fails-on-calls.bat', 0, 0);"
                      "UPDATE scenario_script SET id = id + (SELECT max(id) FROM scenario_script) "
                      "WHERE scenario_id = 1 AND script_type = 'script' AND name <> 'Fails on calls';"
                      "UPDATE settings SET value = '" + std::to_string(failure.max_retry) +
                      "' WHERE project_id IS NULL AND name = 'max_retry';"));
}

int ScriptCalls(WholeRun& run) {
  const std::string text = testing_support::ReadTextFile(ScriptCallsFile(run));
  // Empty text means that no call has been counted; stoi stops at the line break that echo wrote.
  return text.empty() ? 0 : std::stoi(text);
}

Before Look(WholeRun& run) {
  return {run.MachineDump(), testing_support::DumpFolder(run.installation().benchmark_dir() + "/workloads")};
}

void ExpectAsBefore(WholeRun& run, const Before& before) {
  const Before after = Look(run);
  // Both are EXPECT, so a changed machine does not hide changed workloads, and the failure shows
  // the differing lines.
  EXPECT_EQ("", DumpDifference(before.machine, after.machine));
  EXPECT_EQ("", DumpDifference(before.workloads, after.workloads));
}

// Compares how often each line occurs, not where, so moved lines are no difference. A line found
// three times before and once after is listed three times, because the loop visits each copy.
std::string DumpDifference(const std::string& before, const std::string& after) {
  auto lines = [](const std::string& text) {
    std::multiset<std::string> set;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) set.insert(line);
    return set;
  };
  const std::multiset<std::string> old_lines = lines(before), new_lines = lines(after);
  std::string difference;
  for (const std::string& line : old_lines) {
    if (new_lines.count(line) < old_lines.count(line)) difference += "- " + line + "\n";
  }
  for (const std::string& line : new_lines) {
    if (old_lines.count(line) < new_lines.count(line)) difference += "+ " + line + "\n";
  }
  return difference;
}

// "12|a|b" gives "12"; a row without a "|" is taken whole.
std::vector<std::string> Ids(const std::vector<std::string>& rows) {
  std::vector<std::string> ids;
  for (const std::string& row : rows) ids.push_back(row.substr(0, row.find('|')));
  return ids;
}

std::multiset<std::string> WithoutIds(const std::vector<std::string>& rows) {
  std::multiset<std::string> contents;
  // "12|a|b" gives "a|b". Without a "|", npos + 1 wraps to 0 and the whole row is kept.
  for (const std::string& row : rows) contents.insert(row.substr(row.find('|') + 1));
  return contents;
}

bool IsPrefix(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // The size check must come first, as std::equal would otherwise read past the end of `after`. An
  // empty `before` is a prefix of anything.
  return before.size() <= after.size() && std::equal(before.begin(), before.end(), after.begin());
}

// XDG_DESKTOP_DIR must be set, since a string cannot be built from a null pointer.
std::string ResultsFolder() { return std::string(std::getenv("XDG_DESKTOP_DIR")) + "/Results"; }

// The names come in the order readdir gives them, which is not sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // Copied because the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace e2e

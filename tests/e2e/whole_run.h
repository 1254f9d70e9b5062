#pragma once
// A whole run of the demo installation, driven from outside as the machine
// and the user drive it: the run's program started in a session of its own
// (the user's start), ended with SIGKILL (a power loss), brought
// back by the machine tool's boot; everything afterwards is read with tools
// we did not write (the sqlcipher shell).

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace e2e {

// The program that owns a run, and how it is asked to start a new run of
// the demo scenario or to go on with the run the database holds. The one
// place that names it.
struct RunProgram {
  std::string path;
  std::vector<std::string> new_run_arguments;
  std::vector<std::string> go_on_arguments;
};
RunProgram TheRunProgram();

// How a started program ended (or stopped).
struct Ending {
  bool stopped = false;   // stopped itself (SIGSTOP) and waits to be killed
  int signal = 0;         // the signal that ended it, 0 when it exited
  int exit_code = -1;     // when it exited
};

// The rows of the tables a run writes, without their timings: per table,
// "id|columns..." in id order.
struct RunRows {
  std::map<std::string, std::vector<std::string>> tables;
};

// The run tables and the columns compared (timings and pictures left out).
extern const std::vector<std::pair<std::string, std::string>> kRunTables;

class WholeRun {
 public:
  WholeRun();
  ~WholeRun();
  WholeRun(const WholeRun&) = delete;
  WholeRun& operator=(const WholeRun&) = delete;

  testing_support::TestInstallation& installation() { return *installation_; }

  // Starts the program (a new run, or going on with the run in the
  // database) with `extra` variables on top of the test's environment, its
  // output appended to program.out / program.err in the test's folder.
  pid_t Start(bool new_run, const std::vector<std::string>& extra = {});
  // The same for any command line (`args` with the program's path first).
  pid_t StartCommand(std::vector<std::string> args, const std::vector<std::string>& extra);
  // Waits for the program to end, or with `or_stop` also to stop itself.
  Ending Wait(pid_t pid, bool or_stop = false);
  // Ends the program's whole session (everything it started) at once and
  // reaps the program.
  void Kill(pid_t pid);
  // The machine tool boots the machine (and again at each reboot request).
  testing_support::ProcessResult Boot();

  // The sqlcipher shell's answer in list mode ("|" between columns), and
  // its lines without the key pragma's "ok".
  std::string Query(const std::string& sql) const;
  std::vector<std::string> Lines(const std::string& sql) const;
  std::string State(const std::string& key) const;
  int PowerRequests(const std::string& request) const;
  RunRows Rows() const;
  // The emulated machine (testing_support::DumpMachine) without the values
  // of the product's own "Component" key: the run writes them there for its
  // workload scripts, as the product's data rather than the machine's
  // configuration, and they stay.
  std::string MachineDump() const;
  // The program's output (its own and the booted copies').
  std::string Output() const;

  // Runs a new run to its end: started, rebooted at the reboot row, booted.
  void RunToEnd();

  // The processes still alive (`ps`'s "pid sid stat args" lines) that belong
  // to the run: in the session of a program Start started, or with the
  // installation's folder on their command line.
  std::vector<std::string> LiveProcesses() const;

 private:
  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
  std::string boot_output_;
  std::vector<pid_t> sessions_;
};

// Adds a script to the first scenario that runs the shell text `body` and
// fails (exit 3), after the run has changed the machine's configuration and
// decrypted the workload files, and allows the scenario `max_retry` retries.
// A status below 3000 is never retried: the run goes through its error plan
// straight on to its fatal plan.
void AddAFailingScript(WholeRun& run, const std::string& body, int max_retry);

// A script of the first scenario that fails with its own status on some of
// its calls: the calls from `first_call` (1 for its first call) on, `calls`
// of them in a row. The scenario allows `max_retry` retries.
struct ScriptFailure {
  int status;
  int first_call;
  int calls;
  int max_retry;
};

// Adds the script of `failure` as the first of the first scenario's script
// section, so that a failing call comes before any timed operation of the
// scenario's attempt. It fails as the workload scripts do (the error
// recorded through the logger with the message "Failed on call <n>", the
// status through the launcher's side channel) and otherwise does nothing.
// Its calls are counted in a file outside the workloads (ScriptCalls), so
// they count on across restarts of the program.
void AddAScriptThatFails(WholeRun& run, const ScriptFailure& failure);
int ScriptCalls(WholeRun& run);

// The `ps` lines of the living processes (zombies aside) that `wanted`
// picks by their session id and line.
std::vector<std::string> LiveProcessLines(const std::function<bool(long, const std::string&)>& wanted);

// The shim that ends the program at a point of the run (see kill_shim.c).
std::string KillShim();

// The machine (MachineDump) and the workload files (their folder's dump) as
// a case found them; ExpectAsBefore expects both unchanged, line for line.
struct Before {
  std::string machine;
  std::string workloads;
};
Before Look(WholeRun& run);
void ExpectAsBefore(WholeRun& run, const Before& before);

// The lines only one of two dumps has, each marked "-" (only in `before`)
// or "+" (only in `after`); empty when they are equal.
std::string DumpDifference(const std::string& before, const std::string& after);

// The ids of a run table's rows, and the rows without them. Scripts that
// run concurrently may record their rows in either order, so a table's
// rows are the same when both are.
std::vector<std::string> Ids(const std::vector<std::string>& rows);
std::multiset<std::string> WithoutIds(const std::vector<std::string>& rows);

// Whether `before` is the first part of `after`, line for line.
bool IsPrefix(const std::vector<std::string>& before, const std::vector<std::string>& after);

// The desktop's folder the reports land in.
std::string ResultsFolder();

// The names in `folder` ("." and ".." left out); none when it cannot be read.
std::vector<std::string> Names(const std::string& folder);

}  // namespace e2e

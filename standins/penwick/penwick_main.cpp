// penwick: how a shell workload script records its measurements under the
// run that the logger library's Config set for this installation.
//
//   penwick time <opid> <milliseconds>     one timed operation
//   penwick run <opid> -- <command> [args] times the command; records the
//                                          timing when it succeeds (asked up
//                                          to three times) and ends with the
//                                          command's last status, or 125 when
//                                          the timing cannot be recorded
//   penwick error <code> <message>         one failed step
//
// The benchmark program configures the run (through the library's Config)
// before each scenario whose scripts call penwick.
//
// Exit status: 0 recorded; 1 failed (no run configured, the database cannot
// be opened or the row not written; said why, with the database's reason);
// 2 a wrong call; for "run", the command's own status when it fails (said
// too), and 125 when the command succeeded but its timing could not be
// recorded, so that a script does not blame its work for a database that
// took no write (the reason, said on standard error, also goes to the file
// VANTREL_REASON_FILE names, for the script's message). A command's own 125
// is passed on as 1: it must not read as that.

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/database/local_timestamp.h"
#include "core/database/run_rows.h"
#include "penwick_run.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/process.h"
#include "platform/secrets.h"
#include "platform/try_again.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadCall = 2;
// "run": the command succeeded, its timing could not be recorded.
constexpr int kNotRecorded = 125;

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: penwick time <opid> <milliseconds>            records one timed operation\n"
               "       penwick run <opid> -- <command> [arguments...] times the command and records\n"
               "                                                     the timing when it succeeds\n"
               "                                                     (a command that fails is run\n"
               "                                                     again, three times in all)\n"
               "       penwick error <code> <message>                records one failed step\n"
               "       penwick --help                                shows this text\n"
               "The rows go to the run the benchmark program configured for the installation\n"
               "(BENCHMARK_DIR) before the scenario whose scripts call penwick. Exit status: 0\n"
               "recorded, 1 failed (said why), 2 a wrong call; for \"run\", the command's own\n"
               "status when it fails (its own 125 as 1), and 125 when the command succeeded but\n"
               "its timing could not be recorded (said why: the disk's and the database's reason).\n");
  return status;
}

// A whole decimal integer within 32 bits, nothing else.
bool ParseInt(const std::string& text, long long min, long long max, long long* value) {
  if (text.empty() || text.size() > 11) return false;
  size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos) return false;
  *value = platform::ParseLeadingInt64(text);
  return *value >= min && *value <= max;
}

// Opens the run's database; the run comes back in `run`.
int Connect(penwick::PenwickRun* run) {
  platform::Status s = penwick::ReadRun(run);
  if (!s.ok()) {
    std::fprintf(stderr, "penwick: no run configured: %s\n", s.ToString().c_str());
    return kFailed;
  }
  platform::Secrets secrets;
  std::string key;
  s = platform::Secrets::Load(&secrets);
  if (s.ok()) s = secrets.Require(platform::secret::kDatabaseKey, &key);
  if (!s.ok()) {
    std::fprintf(stderr, "penwick: %s\n", s.ToString().c_str());
    return kFailed;
  }
  // Opening would create a missing file; a wrong path must not leave an
  // empty database behind.
  if (!platform::IsRegularFile(run->database_path)) {
    std::fprintf(stderr, "penwick: no database at %s\n", run->database_path.c_str());
    return kFailed;
  }
  // An open the disk refuses (a lock it will not give, a read) is tried
  // again, afresh.
  int rc = 0;
  platform::TryUpToThreeTimes([&] {
    rc = core::OpenDatabase(run->database_path, key);
    return rc == 0;
  });
  if (rc != 0) {
    const std::string reason = "the database " + run->database_path + " could not be opened (" + sqlite3_errstr(rc) + ")";
    std::fprintf(stderr, "penwick: %s\n", reason.c_str());
    platform::env::LeaveReasonForScript(reason);
    return kFailed;
  }
  return 0;
}

// Closes the connection after one row's write (`rc`, the database's code)
// and answers the exit status. A row that was not written is said with the
// disk's own reason (e.g. "No space left on device") and the database's,
// on standard error and to the script's reason file, whose text the
// script's message carries.
int Written(int rc, const penwick::PenwickRun& run) {
  const std::string reason = rc == 0 ? std::string() : core::LastRefusalReason();
  core::CloseDatabase();
  if (rc == 0) return 0;
  std::fprintf(stderr, "penwick: cannot write the row to %s: %s\n", run.database_path.c_str(), reason.c_str());
  platform::env::LeaveReasonForScript("the row was not written to " + run.database_path + ": " + reason);
  return kFailed;
}

// The row's write is made again when the database refuses it (a disk that
// refuses one call), never twice (core/database/run_rows.cpp).
int RecordTiming(long long opid, long long milliseconds) {
  penwick::PenwickRun run;
  int rc = Connect(&run);
  if (rc != 0) return rc;
  return Written(core::WritePerformanceRow(run.ids, opid, milliseconds, core::LocalTimestampNow(),
                                           core::GlobalConnection(), core::RowTries::kUpToThree),
                 run);
}

int RecordError(long long code, const std::string& message) {
  penwick::PenwickRun run;
  int rc = Connect(&run);
  if (rc != 0) return rc;
  return Written(core::WriteErrorRow(run.ids, core::LocalTimestampNow(), static_cast<int32_t>(code), message,
                                     core::GlobalConnection(), core::RowTries::kUpToThree),
                 run);
}

// Passes a status that does not fit 8 bits on through the side channel of
// whoever started us.
int ExitWith(int status) {
  if (status >= 0 && status <= 255) return status;
  const std::string file = platform::env::StatusFile();
  if (!file.empty()) platform::WriteFileAtomically(file, platform::FormatInt(status), 0600);
  return 1;
}

// A tool that met one refusal of the disk fails as if its work were bad;
// asked again, it finds the disk well. So a command that fails is run
// again, this many times in all, and only the try that succeeded is timed.
constexpr int kCommandTries = 3;

int TimeCommand(long long opid, const std::vector<std::string>& command) {
  platform::RunOptions options;
  options.capture_output = false;
  platform::RunResult result;
  std::chrono::steady_clock::duration elapsed{};
  for (int tries = 1;; ++tries) {
    const auto start = std::chrono::steady_clock::now();
    const platform::Status s = platform::RunCommand(command, options, &result);
    elapsed = std::chrono::steady_clock::now() - start;
    if (!s.ok()) {
      std::fprintf(stderr, "penwick: %s\n", s.ToString().c_str());
      return ExitWith(result.exit_status);
    }
    if (result.exit_status == 0) break;
    if (tries == kCommandTries) {
      std::fprintf(stderr, "penwick: %s ended with status %d; no timing recorded\n", command[0].c_str(),
                   result.exit_status);
      return result.exit_status == kNotRecorded ? kFailed : ExitWith(result.exit_status);
    }
    std::fprintf(stderr, "penwick: %s ended with status %d; running it again\n", command[0].c_str(),
                 result.exit_status);
  }
  // Any operation takes some time: never record 0, which scores refuse.
  double ms = std::ceil(std::chrono::duration<double, std::milli>(elapsed).count());
  if (RecordTiming(opid, ms < 1.0 ? 1 : static_cast<long long>(ms)) == 0) return 0;
  std::fprintf(stderr, "penwick: %s succeeded, but its timing (operation %lld) was not recorded\n",
               command[0].c_str(), opid);
  return kNotRecorded;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage(stderr, kBadCall);
  const std::string& verb = args[0];
  if ((verb == "--help" || verb == "-h") && args.size() == 1) return Usage(stdout, 0);
  long long first = 0, second = 0;
  if (verb == "time" && args.size() == 3 && ParseInt(args[1], 1, INT32_MAX, &first) &&
      ParseInt(args[2], 1, INT32_MAX, &second)) {
    return RecordTiming(first, second);
  }
  if (verb == "run" && args.size() >= 4 && args[2] == "--" && ParseInt(args[1], 1, INT32_MAX, &first)) {
    return TimeCommand(first, std::vector<std::string>(args.begin() + 3, args.end()));
  }
  if (verb == "error" && args.size() == 3 && ParseInt(args[1], INT32_MIN, UINT32_MAX, &first)) {
    // A Windows status above 2^31 is stored as the 32-bit value it is.
    return RecordError(static_cast<int32_t>(static_cast<uint32_t>(first)), args[2]);
  }
  return Usage(stderr, kBadCall);
}

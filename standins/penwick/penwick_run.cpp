#include "penwick_run.h"

#include "platform/environment.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/numbers.h"

namespace penwick {
namespace {

// Unset, the run file's name would stay "%BENCHMARK_DIR%/...", which names
// no installation.
platform::Status InstallationNamed() {
  if (platform::env::BenchmarkDir().empty()) return platform::Status::InvalidArgument("BENCHMARK_DIR is not set");
  return platform::Status::Ok();
}

}  // namespace

std::string RunFilePath() { return platform::ExpandPath("%BENCHMARK_DIR%/Config/penwick_run"); }

platform::Status WriteRun(const PenwickRun& run) {
  platform::Status s = InstallationNamed();
  if (!s.ok()) return s;
  platform::KeyValues values = {
      {"database", run.database_path},
      {"project_id", platform::FormatInt(run.ids.project_id)},
      {"scenario_id", platform::FormatInt(run.ids.scenario_id)},
      {"iteration", platform::FormatInt(run.ids.iteration)},
      {"retry_count", platform::FormatInt(run.ids.retry_count)},
  };
  // Every script of the scenario reads it: one refused write must not cost
  // the run its timings.
  return platform::WriteFileAtomicallyWithTries(RunFilePath(), platform::FormatKeyValues(values), 0600);
}

platform::Status ReadRun(PenwickRun* run) {
  platform::Status s = InstallationNamed();
  if (!s.ok()) return s;
  platform::KeyValues values;
  s = platform::ReadKeyValueFile(RunFilePath(), &values);
  if (!s.ok()) return s;
  if (values["database"].empty()) return platform::Status::Corrupt("no database in " + RunFilePath());
  // The program names the database as it opens it, "%BENCHMARK_DIR%/...":
  // expanded here, for the connection and for every message about it.
  run->database_path = platform::ExpandPath(values["database"]);
  run->ids.project_id = platform::ParseLeadingInt(values["project_id"]);
  run->ids.scenario_id = platform::ParseLeadingInt(values["scenario_id"]);
  run->ids.iteration = platform::ParseLeadingInt(values["iteration"]);
  run->ids.retry_count = platform::ParseLeadingInt(values["retry_count"]);
  return platform::Status::Ok();
}

}  // namespace penwick

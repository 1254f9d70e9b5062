// vantrel-inspect: opens the installation named by BENCHMARK_DIR with the key
// from its secrets and prints the benchmark's facts and the run state.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/database/database.h"
#include "core/tables/benchmark.h"
#include "core/tables/state.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/secrets.h"

namespace {

constexpr const char* kDatabasePath = "%BENCHMARK_DIR%/Config/Vantrel25.db";

void PrintRow(const char* key, const std::string& value) {
  std::printf("  %-24s %s\n", key, value.empty() ? "(none)" : value.c_str());
}

}  // namespace

int main() {
  if (std::getenv("BENCHMARK_DIR") == nullptr) {
    std::fprintf(stderr, "vantrel-inspect: BENCHMARK_DIR is not set\n");
    return 2;
  }
  std::string key;
  platform::Status s = platform::Secrets::Read(platform::secret::kDatabaseKey, &key);
  if (!s.ok()) {
    std::fprintf(stderr, "vantrel-inspect: %s\n", s.ToString().c_str());
    return 1;
  }
  // Opening creates a missing file; a missing database is an error here.
  std::string path = platform::ExpandPath(kDatabasePath);
  if (!platform::IsRegularFile(path)) {
    std::fprintf(stderr, "vantrel-inspect: no benchmark database at %s\n", path.c_str());
    return 1;
  }
  int rc = core::OpenDatabase(path, key);
  if (rc != 0) {
    std::fprintf(stderr, "vantrel-inspect: cannot open the benchmark database (SQLite code %d)\n", rc);
    return 1;
  }
  std::printf("Benchmark\n");
  for (const char* fact : {"benchmark_name", "company", "version", "bitness", "language"}) {
    PrintRow(fact, core::Benchmark::GetValue(fact));
  }
  std::printf("Run state\n");
  PrintRow("status", core::State::StatusName(core::State::GetStatus()));
  for (const char* k : {"project_id", "aggregation_id", "current_iteration", "retry_count", "last_checkpoint"}) {
    PrintRow(k, core::State::GetValue(k));
  }
  core::CloseDatabase();
  return 0;
}

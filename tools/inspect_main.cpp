// vantrel-inspect: opens the installation named by BENCHMARK_DIR with the key
// from its secrets and prints the benchmark's facts and the run state.
// Exit status 0, 1 when the installation cannot be read, 2 for a wrong call.
#include <cstdio>
#include <string>

#include "core/database/database.h"
#include "core/tables/benchmark.h"
#include "core/tables/state.h"
#include "tools/open_installation.h"

namespace {

void PrintRow(const char* key, const std::string& value) {
  std::printf("  %-24s %s\n", key, value.empty() ? "(none)" : value.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s   (with BENCHMARK_DIR set; takes no arguments)\n", argv[0]);
    return 2;
  }
  platform::Status s = install::OpenNamedInstallation();
  if (!s.ok()) {
    std::fprintf(stderr, "vantrel-inspect: %s\n", s.message().c_str());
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

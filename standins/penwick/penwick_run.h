#pragma once
// The run that the workload scripts' measurements belong to. The library's
// Config stores it for the installation (a file beside the database's
// secrets, "%BENCHMARK_DIR%/Config/penwick_run", owner only); the command-line
// front end reads it back before every row it writes.

#include <cstdint>
#include <string>

#include "core/database/run_ids.h"
#include "platform/status.h"

namespace penwick {

struct PenwickRun {
  std::string database_path;
  core::RunIds ids;
};

// "%BENCHMARK_DIR%/Config/penwick_run", expanded.
std::string RunFilePath();

platform::Status WriteRun(const PenwickRun& run);
// NotFound when no run was configured for this installation;
// InvalidArgument when BENCHMARK_DIR is not set. The database path comes
// back expanded.
platform::Status ReadRun(PenwickRun* run);

}  // namespace penwick

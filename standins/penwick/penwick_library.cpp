// The stand-in logger library "Penwick.so". Its one export, Config, takes the
// access token, the database path and the run identifiers before a
// scenario's scripts start, and keeps them for the command-line front end
// with which the scripts record their timings.

#include <cstdint>
#include <string>

#include "penwick_run.h"
#include "platform/access_token.h"

// True when the token is the installation's and the run could be stored.
extern "C" __attribute__((visibility("default"))) bool Config(const char* token, const char* database_path,
                                                              int32_t project_id, int32_t scenario_id,
                                                              int32_t iteration, int32_t retry_count) {
  if (!platform::AccessTokenMatches(token) || database_path == nullptr || *database_path == '\0') return false;
  penwick::PenwickRun run;
  run.database_path = database_path;
  run.ids = core::RunIds{project_id, scenario_id, iteration, retry_count};
  return penwick::WriteRun(run).ok();
}

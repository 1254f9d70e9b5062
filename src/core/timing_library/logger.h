#pragma once
// The program's binding to the logger library "Penwick.so", through which
// the workload scripts record their operations' timings. The scenario action
// makes one per scenario request (loading the library), calls Config once
// before the first script starts, and unloads the library by deleting it.
//
// The library is loaded by absolute path from the program's folder
// (core/companion_library/companion_library.h).

#include <cstdint>
#include <string>

#include "core/companion_library/companion_library.h"

namespace core {

class Logger {
 public:
  static constexpr const char* kLibraryFileName = "Penwick.so";
  // Config(token, database path, project, scenario, iteration, retry): true
  // when the library accepted the run.
  using ConfigFunction = bool (*)(const char* token, const char* database_path, int32_t project_id, int32_t scenario_id,
                                  int32_t iteration, int32_t retry_count);

  // Loads the library; on failure the object stays without one.
  Logger();
  virtual ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  bool IsLoaded() const;

  // Tells the library which database (expanded here) and which run the
  // coming measurements belong to, with the installation's access token.
  // False, logged, when there is no library or no export "Config", when the
  // token cannot be read, or when the library refuses.
  bool Config(const std::string& database_path, int32_t project_id, int32_t scenario_id, int32_t iteration,
              int32_t retry_count);

 private:
  CompanionLibrary library_;
};

}  // namespace core

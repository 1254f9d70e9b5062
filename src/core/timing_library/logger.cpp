/*
 * Passes the details of one run to the logger library, through a function looked up in it by name.
 */
#include "core/timing_library/logger.h"

#include "platform/expand_path.h"

namespace core {
namespace {

constexpr const char* kConfigExport = "Config";

}  // namespace

Logger::Logger() : library_(kLibraryFileName, "Logger") {}

Logger::~Logger() = default;

bool Logger::IsLoaded() const { return library_.IsLoaded(); }

bool Logger::Config(const std::string& database_path, int32_t project_id, int32_t scenario_id, int32_t iteration,
                    int32_t retry_count) {
  ConfigFunction config = nullptr;
  std::string token;
  // Fills both config and token, so neither is used when it fails.
  if (!library_.PrepareConfig(kConfigExport, &config, &token)) return false;
  // A named string keeps the expanded path's characters alive during the call.
  std::string path = platform::ExpandPath(database_path);
  return config(token.c_str(), path.c_str(), project_id, scenario_id, iteration, retry_count);
}

}  // namespace core

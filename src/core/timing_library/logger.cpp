#include "core/timing_library/logger.h"

#include <wx/log.h>

#include "platform/expand_path.h"
#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "platform/text.h"

namespace core {
namespace {

constexpr const char* kConfigExport = "Config";

// The access token the library checks; never logged.
bool ReadLibraryToken(std::string* token) {
  platform::Status s = platform::Secrets::Read(platform::secret::kLibraryToken, token);
  if (!s.ok()) wxLogVerbose("%s: %s", "Logger::Config", platform::FromUtf8(s.message()));
  return s.ok();
}

}  // namespace

Logger::Logger() : library_(platform::LoadProgramLibrary(kLibraryFileName)) {}

Logger::~Logger() = default;

bool Logger::IsLoaded() const { return library_ != nullptr && library_->IsLoaded(); }

bool Logger::Config(const std::string& database_path, int32_t project_id, int32_t scenario_id, int32_t iteration,
                    int32_t retry_count) {
  static const char* const kTag = "Logger::Config";
  if (!IsLoaded()) {
    wxLogVerbose("%s: failed to load Logger library", kTag);
    return false;
  }
  auto config = reinterpret_cast<ConfigFunction>(library_->GetSymbol(kConfigExport));
  if (config == nullptr) {
    wxLogVerbose("%s: could not find Config symbol in Logger library", kTag);
    return false;
  }
  std::string token;
  if (!ReadLibraryToken(&token)) return false;
  std::string path = platform::ExpandPath(database_path);
  return config(token.c_str(), path.c_str(), project_id, scenario_id, iteration, retry_count);
}

}  // namespace core

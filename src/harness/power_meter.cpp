#include "harness/power_meter.h"

#include <wx/log.h>

#include "platform/expand_path.h"
#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "platform/text.h"

namespace harness {
namespace {

constexpr const char* kConfigExport = "PowerMeterConfig";

// The access token the library checks; never logged.
bool ReadLibraryToken(std::string* token) {
  platform::Status s = platform::Secrets::Read(platform::secret::kLibraryToken, token);
  if (!s.ok()) wxLogVerbose("%s: %s", "PowerMeter::Config", platform::FromUtf8(s.message()));
  return s.ok();
}

}  // namespace

PowerMeter::PowerMeter() : library_(platform::LoadProgramLibrary(kLibraryFileName)) {}

PowerMeter::~PowerMeter() = default;

bool PowerMeter::IsLoaded() const { return library_ != nullptr && library_->IsLoaded(); }

bool PowerMeter::Config(const std::string& database_path, const std::string& meter_library_path, int32_t project_id,
                        int32_t scenario_id, int32_t iteration, int32_t retry_count) {
  static const char* const kTag = "PowerMeter::Config";
  if (!IsLoaded()) {
    wxLogVerbose("%s: failed to load PowerMeter library", kTag);
    return false;
  }
  auto config = reinterpret_cast<ConfigFunction>(library_->GetSymbol(kConfigExport));
  if (config == nullptr) {
    wxLogVerbose("%s: could not find Config symbol in PowerMeter library", kTag);
    return false;
  }
  std::string token;
  if (!ReadLibraryToken(&token)) return false;
  std::string path = platform::ExpandPath(database_path);
  int answer =
      config(token.c_str(), path.c_str(), meter_library_path.c_str(), project_id, scenario_id, iteration, retry_count) &
      0xff;
  if (answer != 0) {
    wxLogError("%s: could not configure PowerMeter library %d", kTag, answer);
    return false;
  }
  return true;
}

}  // namespace harness

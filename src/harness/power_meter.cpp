/*
 * Hands a run's database, plug-in and identifiers to the loaded library and remembers the last set
 * it accepted. Both ways of ending a measurement go through Config, because the library ends what
 * it still names whenever it is configured.
 */
#include "harness/power_meter.h"

#include <wx/log.h>

#include "platform/expand_path.h"

namespace harness {
namespace {

constexpr const char* kConfigExport = "PowerMeterConfig";

}  // namespace

PowerMeter::PowerMeter() : library_(kLibraryFileName, "PowerMeter") {}

PowerMeter::~PowerMeter() = default;

bool PowerMeter::IsLoaded() const { return library_.IsLoaded(); }

bool PowerMeter::Config(const std::string& database_path, const std::string& meter_library_path, int32_t project_id,
                        int32_t scenario_id, int32_t iteration, int32_t retry_count) {
  ConfigFunction config = nullptr;
  std::string token;
  if (!library_.PrepareConfig(kConfigExport, &config, &token)) return false;
  std::string path = platform::ExpandPath(database_path);
  // Just the low byte counts, so a result of 0x104 is read as 4.
  int answer =
      config(token.c_str(), path.c_str(), meter_library_path.c_str(), project_id, scenario_id, iteration, retry_count) &
      0xff;
  if (answer != 0) {
    wxLogError("%s: could not configure PowerMeter library %d", "PowerMeter::Config", answer);
    return false;
  }
  // Keeps the path as given, since Config expands it on each call.
  configured_ = std::make_unique<Configuration>(
      Configuration{database_path, meter_library_path, project_id, scenario_id, iteration, retry_count});
  return true;
}

void PowerMeter::EndMeasurement() {
  if (!configured_) return;
  // A copy, because Config takes the strings by reference and replaces configured_ on success.
  const Configuration last = *configured_;
  Config(last.database_path, last.meter_library_path, last.project_id, last.scenario_id, last.iteration,
         last.retry_count);
}

void PowerMeter::EndAbandonedMeasurement() {
  PowerMeter meter;
  if (!meter.IsLoaded()) return;
  // An empty configuration: no run is going yet, and the library ends what
  // the block still names before it takes it.
  meter.Config(std::string(), std::string(), 0, 0, 0, 0);
}

}  // namespace harness

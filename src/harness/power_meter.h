#pragma once
// The program's binding to the power meter server library "Ampwell.so",
// which the workload scripts drive to measure a scenario's energy. The
// scenario action makes one per scenario request (loading the library) and,
// before the first script starts, hands the library the database, the
// power-meter plug-in and the run identifiers through its one configuration
// export. The library keeps them in a block shared by every process that has
// it loaded, so the binding keeps it loaded while the scripts run.
//
// The library is loaded by absolute path from the program's folder
// (core/companion_library/companion_library.h).

#include <cstdint>
#include <memory>
#include <string>

#include "core/companion_library/companion_library.h"

namespace harness {

class PowerMeter {
 public:
  static constexpr const char* kLibraryFileName = "Ampwell.so";
  // PowerMeterConfig(token, database path, plug-in path, project, scenario,
  // iteration, retry): 0 accepted, 4 wrong token.
  using ConfigFunction = int (*)(const char* token, const char* database_path, const char* meter_library_path,
                                 int32_t project_id, int32_t scenario_id, int32_t iteration, int32_t retry_count);

  // Loads the library; on failure the object stays without one.
  PowerMeter();
  ~PowerMeter();
  PowerMeter(const PowerMeter&) = delete;
  PowerMeter& operator=(const PowerMeter&) = delete;

  bool IsLoaded() const;

  // The database path is expanded here; the plug-in path is passed as it
  // stands (the library accepts only plug-ins of the installation's
  // "PowerMeters" folder). False, logged, when there is no library or no
  // export, when the access token cannot be read, or when the library
  // answers anything but 0 in the low byte of its result.
  bool Config(const std::string& database_path, const std::string& meter_library_path, int32_t project_id,
              int32_t scenario_id, int32_t iteration, int32_t retry_count);

  // Ends the measurement the scripts of this scenario left running (they
  // were stopped, killed or failed between its start and its end): the
  // library, configured again as before, ends any measurement it still
  // names, unrecorded. Nothing happens when Config never succeeded here.
  void EndMeasurement();

  // At a start of the program, before any run goes on: ends the
  // measurement a killed run of this installation left running, which the
  // library's shared block still names. Nothing when there is none or the
  // library cannot be loaded.
  static void EndAbandonedMeasurement();

 private:
  struct Configuration {
    std::string database_path, meter_library_path;
    int32_t project_id = 0, scenario_id = 0, iteration = 0, retry_count = 0;
  };

  core::CompanionLibrary library_;
  // The last configuration the library accepted, if any.
  std::unique_ptr<Configuration> configured_;
};

}  // namespace harness

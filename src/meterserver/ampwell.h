#pragma once
// The five exports of the Ampwell library and their result codes. The
// benchmark program configures the library before every scenario; workload
// processes that load it connect, start and end one energy measurement
// through the power-meter plug-in and disconnect. Configuration and
// measurement state are shared by every process that has the library loaded;
// the database connection is each process's own.

#include <cstdint>

namespace meterserver {

enum AmpwellResult : int {
  kOk = 0,
  kOpenFailed = 1,
  kKeyFailed = 2,
  kCloseFailed = 3,
  kBadToken = 4,
  kNotConfigured = 5,
  kPluginFailed = 6,
  kGetFolderFailed = 7,
  kSetFolderFailed = 8,
  kAlreadyStarted = 9,
  kNotStarted = 10,
  kLogRowFailed = 11,
  kMeasurementRowFailed = 12,
};

// Signatures, for callers that look the exports up by name.
using PowerMeterConfigFunction = int (*)(const char* token, const char* db_path, const char* meter_lib_path,
                                         int32_t project_id, int32_t scenario_id, int32_t iteration,
                                         int32_t retry_count);
using PowerMeterCallFunction = int (*)();
using PowerMeterEndFunction = int (*)(const char* timestamp);

}  // namespace meterserver

#define AMPWELL_EXPORT extern "C" __attribute__((visibility("default")))

// Checks the access token (4 when its first 32 characters differ), then
// stores the configuration and marks no measurement as running.
AMPWELL_EXPORT int PowerMeterConfig(const char* token, const char* db_path, const char* meter_lib_path,
                                    int32_t project_id, int32_t scenario_id, int32_t iteration,
                                    int32_t retry_count);
// Opens the configured database for the calling process.
AMPWELL_EXPORT int PowerMeterConnect();
// Closes the calling process's connection.
AMPWELL_EXPORT int PowerMeterDisconnect();
// Starts the meter through the plug-in.
AMPWELL_EXPORT int PowerMeterStartMeasurement();
// Stops the meter, reads energy and power samples and records them with the
// caller's timestamp.
AMPWELL_EXPORT int PowerMeterEndAndLogMeasurement(const char* timestamp);

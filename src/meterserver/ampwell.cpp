#include "meterserver/ampwell.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/local_timestamp.h"
#include "core/database/run_rows.h"
#include "meterserver/meter_connection.h"
#include "meterserver/plugin_call.h"
#include "meterserver/shared_block.h"
#include "platform/access_token.h"
#include "platform/environment.h"
#include "platform/numbers.h"
#include "platform/secrets.h"

namespace meterserver {
namespace {

constexpr int kPowerListSize = 108000;
constexpr const char* kComponent = "Ampwell";
constexpr int kInfoLevel = 5;

// The block is attached while the library is loaded in this process and
// detached when it is unloaded (or the process exits normally).
SharedBlock g_block;
MeterConnection g_connection;

struct Attacher {
  Attacher() { g_block.Attach(SharedBlock::NameFromEnvironment()); }
} g_attacher;

SharedMeterState* State() {
  if (g_block.state() == nullptr) g_block.Attach(SharedBlock::NameFromEnvironment());
  return g_block.state();
}

bool IsConfigured(const SharedMeterState* state) {
  return state != nullptr && state->dbPath[0] != '\0' && state->meterLibPath[0] != '\0';
}

// Copies at most 255 characters and always terminates.
void CopyText(char (&target)[kTextSize], const std::string& text) {
  size_t length = text.size() < kTextSize - 1 ? text.size() : kTextSize - 1;
  std::memcpy(target, text.data(), length);
  std::memset(target + length, 0, kTextSize - length);
}

core::RunIds RunOf(const SharedMeterState* state) {
  return core::RunIds{state->projectId, state->scenarioId, state->iteration, state->retryCount};
}

// The rows are written again when the database refuses them (a disk that
// refuses one call), never twice (core/database/run_rows.cpp). One refused
// for good leaves its reason for the workload script that asked.
int LogMeasurement(const SharedMeterState* state, const std::string& timestamp, double energy,
                   const std::string& power_list) {
  if (!IsConfigured(state)) return kNotConfigured;
  int rc = core::WriteEnergyRow(RunOf(state), timestamp, energy, power_list, g_connection,
                                core::RowTries::kUpToThree);
  if (rc == 0) return kOk;
  platform::env::LeaveReasonForScript(std::string("the energy row was not written to ") + state->dbPath + ": " +
                                      g_connection.LastRefusalReason());
  return kMeasurementRowFailed;
}

int LogMessage(const SharedMeterState* state, const std::string& message) {
  if (!IsConfigured(state)) return kNotConfigured;
  int rc = core::WriteLogRow(RunOf(state), core::LocalTimestampNow(), kInfoLevel, kComponent, message, g_connection,
                             core::RowTries::kUpToThree);
  return rc == 0 ? kOk : kLogRowFailed;
}

// The plug-in failure path: the operating system's last error number, also
// as its reason for the workload script that asked.
int PluginFailed(const SharedMeterState* state, int error_number) {
  platform::env::LeaveReasonForScript("the power meter refused (" + std::string(std::strerror(error_number)) + ")");
  LogMessage(state, "Error " + std::to_string(static_cast<unsigned int>(error_number)));
  return kPluginFailed;
}

// Ends a measurement the block still names (its handle not taken back by an
// end): its workload was killed between start and end, or the run stopped
// there, and without this the plug-in's meter would run on unowned. The
// reading is of an interrupted measurement and is not recorded.
void EndAbandonedMeasurement(SharedMeterState* state) {
  if (state->meterHandle[0] == '\0') return;
  {
    PluginCall call;
    call.EnterFolder(state->meterDir);
    if (call.LoadDriver(state->meterLibPath)) {
      double energy = 0.0;
      std::vector<char> power_list(kPowerListSize + 1, '\0');
      call.driver()->StopAndRead(state->meterHandle, &energy, power_list.data(), kPowerListSize, state->logPath);
    }
  }
  // Whatever the plug-in answered, the handle is spent.
  std::memset(state->meterHandle, 0, kTextSize);
  state->measuring = 0;
}

std::string Secret(const char* name) {
  platform::Secrets secrets;
  if (!platform::Secrets::Load(&secrets).ok()) return std::string();
  return secrets.Get(name);
}

}  // namespace
}  // namespace meterserver

using namespace meterserver;

AMPWELL_EXPORT int PowerMeterConfig(const char* token, const char* db_path, const char* meter_lib_path,
                                    int32_t project_id, int32_t scenario_id, int32_t iteration,
                                    int32_t retry_count) {
  if (!platform::AccessTokenMatches(token)) return kBadToken;
  SharedBlock::Guard guard(&g_block);
  SharedMeterState* state = State();
  // Without the block nothing can be kept, which is what "not configured" means.
  if (state == nullptr) return kNotConfigured;
  // A new configuration is a new scenario: no measurement of an earlier one
  // runs on into it.
  EndAbandonedMeasurement(state);
  std::string library = meter_lib_path != nullptr ? meter_lib_path : "";
  CopyText(state->dbPath, db_path != nullptr ? db_path : "");
  CopyText(state->meterLibPath, library);
  size_t separator = library.find_last_of("/\\");
  std::string folder = separator == std::string::npos ? library : library.substr(0, separator);
  std::string file = separator == std::string::npos ? library : library.substr(separator + 1);
  CopyText(state->meterDir, folder);
  CopyText(state->meterFileName, file);
  CopyText(state->logPath, folder + "/Logs/PowerMeterLog_P" + platform::FormatInt(project_id) + ".log");
  state->projectId = project_id;
  state->scenarioId = scenario_id;
  state->iteration = iteration;
  state->retryCount = retry_count;
  state->measuring = 0;
  return kOk;
}

AMPWELL_EXPORT int PowerMeterConnect() {
  SharedBlock::Guard guard(&g_block);
  SharedMeterState* state = State();
  if (!IsConfigured(state)) return kNotConfigured;
  if (g_connection.Open(state->dbPath) != 0) return kOpenFailed;
  return g_connection.ApplyKey(Secret(platform::secret::kDatabaseKey)) == 0 ? kOk : kKeyFailed;
}

AMPWELL_EXPORT int PowerMeterDisconnect() {
  SharedBlock::Guard guard(&g_block);
  if (!IsConfigured(State())) return kNotConfigured;
  return g_connection.Close() == 0 ? kOk : kCloseFailed;
}

AMPWELL_EXPORT int PowerMeterStartMeasurement() {
  SharedBlock::Guard guard(&g_block);
  SharedMeterState* state = State();
  if (!IsConfigured(state)) return kNotConfigured;
  if (state->measuring != 0) {
    LogMessage(state, "Error Measurement already started");
    return kAlreadyStarted;
  }
  int error_number = 0;
  {
    PluginCall call;
    int folder = call.EnterFolder(state->meterDir);
    if (folder == kGetFolderFailed) {
      LogMessage(state, "Error Getting Current Directory");
      return folder;
    }
    if (folder == kSetFolderFailed) {
      LogMessage(state, "Error Setting Current Directory");
      return folder;
    }
    if (call.LoadDriver(state->meterLibPath)) {
      platform::PowerMeterDriver* driver = call.driver();
      if (driver->Open(state->meterFileName, state->meterHandle, kTextSize, state->logPath) == 0 &&
          driver->Start(state->meterHandle, state->logPath) == 0) {
        state->measuring = 1;
        state->energy = 0.0;
        return kOk;
      }
    }
    error_number = errno;
    // A start the plug-in refused has nothing running to end later.
    std::memset(state->meterHandle, 0, kTextSize);
  }
  return PluginFailed(state, error_number);
}

AMPWELL_EXPORT int PowerMeterEndAndLogMeasurement(const char* timestamp) {
  SharedBlock::Guard guard(&g_block);
  SharedMeterState* state = State();
  if (!IsConfigured(state)) return kNotConfigured;
  if (state->measuring == 0) {
    LogMessage(state, "Error Measurement Not Started");
    return kNotStarted;
  }
  std::vector<char> power_list(kPowerListSize + 1, '\0');
  int error_number = 0;
  bool read = false;
  {
    PluginCall call;
    int folder = call.EnterFolder(state->meterDir);
    if (folder == kGetFolderFailed) {
      LogMessage(state, "Error Cannot Get Current Working Directory");
      return folder;
    }
    if (folder == kSetFolderFailed) {
      LogMessage(state, "Error Cannot Set Current Working Directory");
      return folder;
    }
    read = call.LoadDriver(state->meterLibPath) &&
           call.driver()->StopAndRead(state->meterHandle, &state->energy, power_list.data(), kPowerListSize,
                                      state->logPath) == 0;
    if (!read) error_number = errno;
    state->measuring = 0;
    // The plug-in had its end: nothing is left for a later one to end.
    std::memset(state->meterHandle, 0, kTextSize);
  }
  if (!read) return PluginFailed(state, error_number);
  // The plug-in may not write past the size it was given; the last byte stays 0.
  power_list[kPowerListSize] = '\0';
  double energy = state->energy;
  int rc = LogMeasurement(state, timestamp != nullptr ? timestamp : "", energy, power_list.data());
  if (rc != kOk) return rc;
  LogMessage(state, "Energy Measurement: " + platform::FormatReal(energy));
  return kOk;
}

#include "meterserver/ampwell.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "meterserver/meter_connection.h"
#include "meterserver/plugin_call.h"
#include "meterserver/shared_block.h"
#include "platform/numbers.h"
#include "platform/secrets.h"

namespace meterserver {
namespace {

constexpr size_t kTokenLength = 32;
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

std::string LocalTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  char text[80] = {0};
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

core::SqlArgs RunIdentifiers(const SharedMeterState* state) {
  return {core::SqlArg::Int(state->projectId), core::SqlArg::Int(state->scenarioId), core::SqlArg::Int(state->iteration),
          core::SqlArg::Int(state->retryCount)};
}

int LogMeasurement(const SharedMeterState* state, const std::string& timestamp, double energy,
                   const std::string& power_list) {
  if (!IsConfigured(state)) return kNotConfigured;
  core::SqlArgs values = RunIdentifiers(state);
  values.push_back(core::SqlArg::Text(timestamp));
  values.push_back(core::SqlArg::Real(energy));
  values.push_back(core::SqlArg::Text(power_list));
  int rc = g_connection.Run(
      "INSERT INTO 'measure_energy' (project_id, scenario_id, iteration, retry_count, timestamp, measurement, "
      "power_list) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      values);
  return rc == 0 ? kOk : kMeasurementRowFailed;
}

int LogMessage(const SharedMeterState* state, const std::string& message) {
  if (!IsConfigured(state)) return kNotConfigured;
  core::SqlArgs values = RunIdentifiers(state);
  values.push_back(core::SqlArg::Text(LocalTimestamp()));
  values.push_back(core::SqlArg::Int(kInfoLevel));
  values.push_back(core::SqlArg::Text(kComponent));
  values.push_back(core::SqlArg::Text(message));
  int rc = g_connection.Run(
      "INSERT INTO 'log' (project_id, scenario_id, iteration, retry_count, timestamp, level, component, message) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
      values);
  return rc == 0 ? kOk : kLogRowFailed;
}

// The plug-in failure path: the operating system's last error number.
int PluginFailed(const SharedMeterState* state, int error_number) {
  LogMessage(state, "Error " + std::to_string(static_cast<unsigned int>(error_number)));
  return kPluginFailed;
}

std::string Secret(const char* name) {
  platform::Secrets secrets;
  if (!platform::Secrets::Load(&secrets).ok()) return std::string();
  return secrets.Get(name);
}

bool TokenMatches(const char* token) {
  std::string expected = Secret(platform::secret::kLibraryToken);
  if (token == nullptr || expected.size() < kTokenLength || strnlen(token, kTokenLength) < kTokenLength) return false;
  return CRYPTO_memcmp(token, expected.data(), kTokenLength) == 0;
}

}  // namespace
}  // namespace meterserver

using namespace meterserver;

AMPWELL_EXPORT int PowerMeterConfig(const char* token, const char* db_path, const char* meter_lib_path,
                                    int32_t project_id, int32_t scenario_id, int32_t iteration,
                                    int32_t retry_count) {
  if (!TokenMatches(token)) return kBadToken;
  SharedBlock::Guard guard(&g_block);
  SharedMeterState* state = State();
  // Without the block nothing can be kept, which is what "not configured" means.
  if (state == nullptr) return kNotConfigured;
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
      sys::PowerMeterDriver* driver = call.driver();
      if (driver->Open(state->meterFileName, state->meterHandle, kTextSize, state->logPath) == 0 &&
          driver->Start(state->meterHandle, state->logPath) == 0) {
        state->measuring = 1;
        state->energy = 0.0;
        return kOk;
      }
    }
    error_number = errno;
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

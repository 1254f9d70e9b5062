/*
 * Names the pid and result files inside a session folder, and turns a finished measurement into
 * key-value text and back. The sampler writes the formatted text once it is stopped.
 */
#include "session.h"

#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/numbers.h"

namespace powermeter {

std::string SessionPidFile(const std::string& session_dir) { return platform::JoinPath(session_dir, "pid"); }
std::string SessionResultFile(const std::string& session_dir) { return platform::JoinPath(session_dir, "result"); }

std::string FormatSessionResult(const SessionResult& result) {
  return platform::FormatKeyValues(
      {{"energy_wh", platform::FormatReal(result.energy_wh, 9)}, {"power_list", result.power_list}});
}

platform::Status ParseSessionResult(const std::string& text, SessionResult* result) {
  platform::KeyValues values;
  // Nothing is stored in *result until the text has parsed and the energy key is present, so a
  // failed parse leaves the caller's value as it was.
  platform::Status s = platform::ParseKeyValues(text, "meter session result", &values);
  if (!s.ok()) return s;
  if (values.count("energy_wh") == 0) return platform::Status::Corrupt("meter session result without energy");
  result->energy_wh = platform::ParseLeadingReal(values["energy_wh"]);
  result->power_list = values["power_list"];
  return platform::Status::Ok();
}

}  // namespace powermeter

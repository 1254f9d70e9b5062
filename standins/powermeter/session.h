#pragma once
// One measurement of the stand-in meter is a session: a folder
// "<plug-in folder>/Sessions/<id>" in which the sampler process, which
// outlives the process that started it, leaves its pid and, once stopped, its
// result. Start and stop may come from different processes; the meter handle
// names the session.

#include <string>

#include "platform/status.h"

namespace powermeter {

constexpr const char* kSamplerProgram = "vantrel-power-sampler";

struct SessionResult {
  double energy_wh = 0.0;   // energy over the whole measurement
  std::string power_list;   // one sample in watts per second, ";" between
};

std::string SessionPidFile(const std::string& session_dir);
std::string SessionResultFile(const std::string& session_dir);

std::string FormatSessionResult(const SessionResult& result);
platform::Status ParseSessionResult(const std::string& text, SessionResult* result);

}  // namespace powermeter

/*
 * Gathers the upload's settings from two tables, the benchmark values and the global settings,
 * into one UploadSettings. Numeric rows fall back to the defaults that ServiceAddress already
 * holds, so those defaults are written in one place only. The API key is read separately and is
 * not part of the struct.
 */
#include "app/upload/upload_settings.h"

#include "core/tables/benchmark.h"
#include "core/tables/settings.h"
#include "platform/expand_path.h"
#include "platform/secrets.h"

namespace app {
namespace upload {
namespace {

long PositiveOr(const char* name, long fallback) {
  // Only the lower bound is checked here: 0 or -5 gives the fallback, while a port of 70000 passes
  // and is refused later by Post.
  const int value = core::Settings::GetInt(name);
  return value > 0 ? value : fallback;
}

std::string ValueOr(const std::string& value, const std::string& fallback) { return value.empty() ? fallback : value; }

}  // namespace

UploadSettings ReadUploadSettings() {
  UploadSettings settings;
  ServiceAddress& service = settings.service;
  service.host = core::Benchmark::GetValue("benchmark_results_url");
  service.port = PositiveOr(setting::kPort, service.port);
  const std::string ca_file = core::Settings::GetValue(setting::kCaFile);
  // An empty value stays empty without path expansion, because empty selects the system's
  // certificates.
  service.ca_file = ca_file.empty() ? std::string() : platform::ExpandPath(ca_file);
  service.connect_timeout_ms = PositiveOr(setting::kConnectTimeoutMs, service.connect_timeout_ms);
  service.timeout_ms = PositiveOr(setting::kTimeoutMs, service.timeout_ms);
  settings.probe_address = ValueOr(core::Settings::GetValue(setting::kProbeAddress), "https://www.example.com/");
  settings.support_address = core::Benchmark::GetValue("support_address");
  settings.upload_page = core::Benchmark::GetValue("results_upload_page");
  return settings;
}

platform::Status ReadApiKey(std::string* key) {
  return platform::Secrets::Read(platform::secret::kUploadApiKey, key);
}

}  // namespace upload
}  // namespace app

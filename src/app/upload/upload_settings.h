#pragma once
// What the upload reads from the installation: the results host (benchmark
// value "benchmark_results_url"), the settings that say how to reach it and
// the API key from the installation's secrets. Read afresh for every upload.

#include <string>

#include "app/upload/service_connection.h"
#include "platform/status.h"

namespace app {
namespace upload {

struct UploadSettings {
  ServiceAddress service;
  std::string probe_address;  // the connectivity probe's URL
  std::string support_address;
  std::string upload_page;    // where results can be submitted by hand
};

// Names of the global settings rows.
namespace setting {
constexpr const char* kPort = "upload_port";
constexpr const char* kCaFile = "upload_ca_file";
constexpr const char* kConnectTimeoutMs = "upload_connect_timeout_ms";
constexpr const char* kTimeoutMs = "upload_timeout_ms";
constexpr const char* kProbeAddress = "upload_probe_address";
}  // namespace setting

// A setting that is empty or not a positive number keeps its default.
UploadSettings ReadUploadSettings();

// The API key; an error naming the secrets entry (never a value) when absent.
platform::Status ReadApiKey(std::string* key);

}  // namespace upload
}  // namespace app

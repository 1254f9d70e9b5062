#pragma once
// The default connection's proxy settings, as WinINet's per-connection
// options report them. The emulated machine keeps them in
// "<machine root>/windows/internet" (name=value: flags, proxy_server,
// autoconfig_url); a machine without the file connects directly. The host's
// own proxy settings are never read or changed.

#include <cstdint>
#include <string>

#include "platform/status.h"

namespace platform {

constexpr uint32_t kProxyTypeDirect = 0x1;
constexpr uint32_t kProxyTypeProxy = 0x2;
constexpr uint32_t kProxyTypeAutoProxyUrl = 0x4;
constexpr uint32_t kProxyTypeAutoDetect = 0x8;

struct InternetProxyOptions {
  uint32_t flags = kProxyTypeDirect;
  std::string proxy_server;
  std::string autoconfig_url;
};

// An error when the settings cannot be read (the query fails).
Status QueryInternetProxyOptions(InternetProxyOptions* options);

}  // namespace platform

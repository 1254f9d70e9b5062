/*
 * Converts a time to local-time text through localtime_r, which fills the caller's own struct
 * instead of a shared buffer.
 */
#include "core/database/local_timestamp.h"

namespace core {

std::string FormatLocalTimestamp(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return std::string();
  // A four-digit year needs 19 characters plus the terminator.
  char text[32];
  size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

std::string LocalTimestampNow() { return FormatLocalTimestamp(std::time(nullptr)); }

}  // namespace core

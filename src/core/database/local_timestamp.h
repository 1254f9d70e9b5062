#pragma once
// The one form of every time stamp a run writes: local time as
// "%Y-%m-%d %H:%M:%S", a blank between date and time, whole seconds.

#include <ctime>
#include <string>

namespace core {

// Empty when the time cannot be converted to local time.
std::string FormatLocalTimestamp(std::time_t when);

// The current time in that form.
std::string LocalTimestampNow();

}  // namespace core

#pragma once
// The layer's clock. Every wait and timer of the system goes through it, so a
// test can speed the whole system up with VANTREL_TIME_SCALE (a real above 0,
// default 1: a scale of 100 makes a 180-second count-down last 1.8 s).
// Workload measurements never go through it.
//
// The emulated machine also keeps its own system time: the host's clock plus
// an offset stored in the machine root, so setting the machine's clock never
// changes the host's. All functions are safe to call from any thread.

#include <cstdint>

#include "platform/environment.h"

#include "platform/status.h"

namespace platform {

constexpr const char* kTimeScaleVariable = env::kTimeScale;

// The time scale from the environment; 1 when unset, not a number or not
// above 0.
double TimeScale();

// The real milliseconds to wait for `ms` milliseconds of system time: at
// least 1 for any `ms` above 0, 0 for 0 or less.
int ScaledMilliseconds(int ms);

// Sleeps the calling thread for `ms` milliseconds of system time.
void SleepScaled(int ms);

// A calendar time as Windows' SYSTEMTIME holds it, in UTC.
struct MachineTime {
  int year = 0;
  int month = 0;        // 1..12
  int day_of_week = 0;  // 0 = Sunday; ignored when setting
  int day = 0;          // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// The emulated machine's current time (UTC). Without a machine root, or
// with an unreadable offset, it is the host's time.
MachineTime GetMachineTime();
// The same as milliseconds since 1970-01-01 UTC.
int64_t GetMachineTimeMilliseconds();

// Sets the emulated machine's clock. InvalidArgument for a date or time that
// does not exist (as Windows refuses it: month 0, 31 February, hour 24 ...);
// an error when there is no machine root or the offset cannot be stored.
Status SetMachineTime(const MachineTime& time);

}  // namespace platform

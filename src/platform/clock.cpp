#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"

namespace platform {
namespace {

// The machine's clock is the host's plus this many milliseconds.
constexpr const char* kClockOffsetFile = "clock/offset_ms";

int64_t HostMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t ReadOffset() {
  std::string path = MachinePath(kClockOffsetFile);
  std::string text;
  // A read the disk refuses even at ReadFile's second try gives the host's
  // time: the offset only stamps what the machine notes (its power journal),
  // nothing is written back from it, and SetMachineTime makes the new offset
  // from the host's clock alone, so a refusal is never stored.
  if (path.empty() || !ReadFile(path, &text).ok()) return 0;
  // A damaged file must not carry the machine's clock past what the
  // arithmetic holds: keep the offset within ten thousand years.
  constexpr int64_t kLimit = 10000LL * 366 * 24 * 3600 * 1000;
  return std::clamp<int64_t>(ParseLeadingInt64(text), -kLimit, kLimit);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The range SYSTEMTIME accepts.
bool IsValidTime(const MachineTime& t) {
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
         t.milliseconds >= 0 && t.milliseconds < 1000;
}

}  // namespace

double TimeScale() {
  const std::string text = env::TimeScale();
  if (text.empty()) return 1.0;
  double scale = ParseLeadingReal(text);
  return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

int ScaledMilliseconds(int ms) {
  if (ms <= 0) return 0;
  double real = std::ceil(static_cast<double>(ms) / TimeScale());
  if (real < 1) return 1;
  if (real > 2147483647.0) return 2147483647;
  return static_cast<int>(real);
}

void SleepScaled(int ms) {
  int real = ScaledMilliseconds(ms);
  if (real > 0) std::this_thread::sleep_for(std::chrono::milliseconds(real));
}

int64_t GetMachineTimeMilliseconds() { return HostMilliseconds() + ReadOffset(); }

MachineTime GetMachineTime() {
  int64_t ms = GetMachineTimeMilliseconds();
  int64_t seconds = ms / 1000;
  int64_t rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  MachineTime time;
  time.year = tm.tm_year + 1900;
  time.month = tm.tm_mon + 1;
  time.day_of_week = tm.tm_wday;
  time.day = tm.tm_mday;
  time.hour = tm.tm_hour;
  time.minute = tm.tm_min;
  time.second = tm.tm_sec;
  time.milliseconds = static_cast<int>(rest);
  return time;
}

Status SetMachineTime(const MachineTime& time) {
  if (!IsValidTime(time)) return Status::InvalidArgument("not a valid date and time");
  std::string root;
  Status status = GetMachineRoot(&root);
  if (!status.ok()) return status;
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  int64_t wanted = static_cast<int64_t>(timegm(&tm)) * 1000 + time.milliseconds;
  std::string path = JoinPath(root, kClockOffsetFile);
  status = MakeDirectories(JoinPath(root, "clock"));
  if (!status.ok()) return status;
  return WriteFileAtomically(path, FormatInt(wanted - HostMilliseconds()) + "\n");
}

}  // namespace platform

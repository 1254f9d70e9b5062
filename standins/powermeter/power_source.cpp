/*
 * Turns hardware energy counters or, without them, processor load into joules per interval.
 * DetectSource chooses between the two, and the name functions carry that choice as text in the
 * handle and on the sampler's command line. Begin has to succeed before Next: it stores the first
 * readings and their time, and Next measures against them and replaces them, so successive calls
 * cover adjoining intervals.
 */
#include "power_source.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace powermeter {
namespace {

std::string Root(const std::string& value, const char* fallback) { return !value.empty() ? value : fallback; }

// Top-level package zones only ("intel-rapl:0", not the sub-zone
// "intel-rapl:0:0"), so no energy is counted twice.
std::vector<std::string> PackageZones() {
  std::vector<std::string> zones;
  std::string root = Root(platform::env::PowercapRoot(), "/sys/class/powercap");
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return zones;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind("intel-rapl:", 0) == 0 && std::count(name.begin(), name.end(), ':') == 1) {
      zones.push_back(platform::JoinPath(root, name));
    }
  }
  ::closedir(dir);
  std::sort(zones.begin(), zones.end());
  return zones;
}

bool ReadNumber(const std::string& path, double* value) {
  std::string text;
  // Text that does not start with a digit counts as unreadable, not as a reading of zero.
  if (!platform::ReadFile(path, &text).ok() || text.empty() || text[0] < '0' || text[0] > '9') return false;
  *value = static_cast<double>(platform::ParseLeadingInt64(text));
  return true;
}

}  // namespace

SourceKind DetectSource() {
  for (const std::string& zone : PackageZones()) {
    double value;
    // A zone can be listed while its counter is closed to this user, so a real read decides.
    if (ReadNumber(platform::JoinPath(zone, "energy_uj"), &value)) return SourceKind::kEnergyCounter;
  }
  return SourceKind::kLoadModel;
}

const char* SourceName(SourceKind kind) { return kind == SourceKind::kEnergyCounter ? "rapl" : "cpuload"; }

bool ParseSourceName(const std::string& name, SourceKind* kind) {
  if (name == "rapl") {
    *kind = SourceKind::kEnergyCounter;
  } else if (name == "cpuload") {
    *kind = SourceKind::kLoadModel;
  } else {
    return false;
  }
  return true;
}

bool PowerSource::ReadCounters(std::vector<double>* values) const {
  values->clear();
  for (const Counter& counter : counters_) {
    double value;
    // Next pairs values with counters_ by index, so one failed read fails them all; skipping it
    // would shift the rest.
    if (!ReadNumber(counter.path, &value)) return false;
    values->push_back(value);
  }
  return true;
}

bool PowerSource::ReadCpuTimes(CpuTimes* times) {
  std::string text;
  if (!platform::ReadFile(platform::JoinPath(Root(platform::env::ProcRoot(), "/proc"), "stat"), &text).ok()) return false;
  std::istringstream lines(text);
  std::string line;
  bool have_total = false;
  times->cpus = 0;
  while (std::getline(lines, line)) {
    // The trailing space picks the line that sums all processors; "cpu0" and its like are only
    // counted below.
    if (line.rfind("cpu ", 0) == 0) {
      // user nice system idle iowait irq softirq steal; guest time is
      // already inside user and nice.
      std::istringstream fields(line.substr(4));
      unsigned long long value[8] = {0};
      for (auto& v : value) fields >> v;
      times->total = 0;
      for (auto v : value) times->total += v;
      // Idle and iowait are taken off: 100 0 50 800 50 0 0 0 gives total 1000 and busy 150.
      times->busy = times->total - value[3] - value[4];
      have_total = true;
    } else if (line.rfind("cpu", 0) == 0 && line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
      ++times->cpus;
    }
  }
  if (times->cpus == 0) times->cpus = 1;
  return have_total;
}

bool PowerSource::Begin() {
  last_time_ = std::chrono::steady_clock::now();
  if (kind_ == SourceKind::kLoadModel) return ReadCpuTimes(&last_cpu_);
  counters_.clear();
  for (const std::string& zone : PackageZones()) {
    Counter counter;
    counter.path = platform::JoinPath(zone, "energy_uj");
    // An unreadable zone is left out, and Begin fails only when none remains.
    if (!ReadNumber(counter.path, &counter.last_uj)) continue;
    if (!ReadNumber(platform::JoinPath(zone, "max_energy_range_uj"), &counter.max_range_uj)) counter.max_range_uj = 0;
    counters_.push_back(counter);
  }
  return !counters_.empty();
}

bool PowerSource::Next(double* joules, double* seconds) {
  auto now = std::chrono::steady_clock::now();
  *seconds = std::chrono::duration<double>(now - last_time_).count();
  last_time_ = now;
  if (kind_ == SourceKind::kLoadModel) {
    CpuTimes times;
    if (!ReadCpuTimes(&times)) return false;
    double load = 0.0;
    // Without progress in the total, or with a busy time that went back, load stays 0: nothing is
    // divided by zero and the interval gets idle power only.
    if (times.total > last_cpu_.total && times.busy >= last_cpu_.busy) {
      load = static_cast<double>(times.busy - last_cpu_.busy) / static_cast<double>(times.total - last_cpu_.total);
    }
    last_cpu_ = times;
    // Load is a share of all processors, so 0.25 on 8 of them counts as 2 busy ones.
    double watts = kIdleWatts + kWattsPerBusyCpu * std::min(load, 1.0) * times.cpus;
    *joules = watts * *seconds;
    return true;
  }
  std::vector<double> values;
  if (!ReadCounters(&values)) return false;
  double micro = 0.0;
  for (size_t i = 0; i < counters_.size(); ++i) {
    double delta = values[i] - counters_[i].last_uj;
    // The counter wraps at its range.
    if (delta < 0) delta += counters_[i].max_range_uj;
    // With a range of 1000, going from 990 to 15 gives -975, then 25. When the range is unknown
    // (0), the step stays negative and is dropped, so it cannot reduce the other zones' energy.
    if (delta > 0) micro += delta;
    counters_[i].last_uj = values[i];
  }
  *joules = micro / 1e6;
  return true;
}

}  // namespace powermeter

#pragma once
// Where the stand-in power meter's readings come from. A machine with
// package energy counters under /sys/class/powercap ("intel-rapl:N/energy_uj")
// is measured for real; any other machine gets power modelled from its
// measured CPU load (/proc/stat), so the energy still follows the real work.
// Both roots can be replaced for tests.

#include <chrono>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace powermeter {

constexpr const char* kPowercapRootVariable = platform::env::kPowercapRoot;
constexpr const char* kProcRootVariable = platform::env::kProcRoot;

// The load model: an idle machine draws kIdleWatts, each fully busy logical
// processor adds kWattsPerBusyCpu.
constexpr double kIdleWatts = 10.0;
constexpr double kWattsPerBusyCpu = 5.0;

enum class SourceKind { kEnergyCounter, kLoadModel };

// Energy counters when at least one package counter can be read.
SourceKind DetectSource();
// "rapl" or "cpuload", as the meter handle names it.
const char* SourceName(SourceKind kind);
bool ParseSourceName(const std::string& name, SourceKind* kind);

// Energy over consecutive intervals. Not thread-safe; one per sampler.
class PowerSource {
 public:
  explicit PowerSource(SourceKind kind) : kind_(kind) {}

  // Starts the first interval now. False when the source cannot be read.
  bool Begin();
  // The joules used and the seconds passed since the interval began; the
  // next interval begins now. False when the source cannot be read.
  bool Next(double* joules, double* seconds);

 private:
  struct Counter {
    std::string path;
    double max_range_uj = 0.0;
    double last_uj = 0.0;
  };
  struct CpuTimes {
    unsigned long long busy = 0;
    unsigned long long total = 0;
    int cpus = 0;
  };
  bool ReadCounters(std::vector<double>* values) const;
  static bool ReadCpuTimes(CpuTimes* times);

  SourceKind kind_;
  std::vector<Counter> counters_;
  CpuTimes last_cpu_;
  std::chrono::steady_clock::time_point last_time_;
};

}  // namespace powermeter

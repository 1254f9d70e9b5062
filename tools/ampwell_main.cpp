// ampwell: how a shell workload script measures the energy of its work. It
// loads the power meter server library "Ampwell.so" from the program's
// folder (VANTREL_PROGRAM_DIR, which the program hands its scripts), whose
// shared block holds the run and the meter the program configured for the
// scenario, and drives one measurement in two calls, each a process of its
// own:
//
//   ampwell start   connects and starts the measurement
//   ampwell stop    connects, stops the measurement and records its energy
//                   (a row of measure_energy under the configured run,
//                   stamped with the local time now)
//
// A run without a power meter leaves the library unconfigured: both calls
// then measure nothing and succeed, so the same scripts serve every run.
//
// Exit status: 0 done (or nothing to measure); 1 bad arguments; 2 the
// library or one of its exports cannot be loaded; 3 the library refused
// (its result code is printed).

#include <cstdio>
#include <string>

#include "core/companion_library/companion_library.h"
#include "core/database/local_timestamp.h"
#include "meterserver/ampwell.h"
#include "platform/program_folder.h"

namespace {

constexpr const char* kLibraryFileName = "Ampwell.so";
constexpr int kBadArguments = 1;
constexpr int kNoLibrary = 2;
constexpr int kRefused = 3;

int Usage() {
  std::fprintf(stderr,
               "usage: ampwell start   starts the energy measurement of the configured run\n"
               "       ampwell stop    stops it and records its energy\n");
  return kBadArguments;
}

// The library's exports the workload side calls.
struct Exports {
  meterserver::PowerMeterCallFunction connect = nullptr;
  meterserver::PowerMeterCallFunction disconnect = nullptr;
  meterserver::PowerMeterCallFunction start = nullptr;
  meterserver::PowerMeterEndFunction end = nullptr;
};

bool Resolve(const core::CompanionLibrary& library, Exports* exports) {
  exports->connect = reinterpret_cast<meterserver::PowerMeterCallFunction>(library.Symbol("PowerMeterConnect"));
  exports->disconnect = reinterpret_cast<meterserver::PowerMeterCallFunction>(library.Symbol("PowerMeterDisconnect"));
  exports->start =
      reinterpret_cast<meterserver::PowerMeterCallFunction>(library.Symbol("PowerMeterStartMeasurement"));
  exports->end =
      reinterpret_cast<meterserver::PowerMeterEndFunction>(library.Symbol("PowerMeterEndAndLogMeasurement"));
  return exports->connect != nullptr && exports->disconnect != nullptr && exports->start != nullptr &&
         exports->end != nullptr;
}

int Refused(const char* what, int result) {
  std::fprintf(stderr, "ampwell: %s (Ampwell result %d)\n", what, result);
  return kRefused;
}

// One start or stop inside the process's own connection.
int Measure(const Exports& exports, bool start) {
  int result = exports.connect();
  if (result == meterserver::kNotConfigured) return 0;  // no meter in this run
  if (result != meterserver::kOk) {
    exports.disconnect();
    return Refused("cannot open the run's database", result);
  }
  result = start ? exports.start() : exports.end(core::LocalTimestampNow().c_str());
  const int closed = exports.disconnect();
  if (result != meterserver::kOk) {
    return Refused(start ? "the measurement did not start" : "the measurement was not recorded", result);
  }
  return closed == meterserver::kOk ? 0 : Refused("cannot close the run's database", closed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Usage();
  const std::string verb = argv[1];
  if (verb != "start" && verb != "stop") return Usage();
  const core::CompanionLibrary library(kLibraryFileName, "PowerMeter");
  Exports exports;
  if (!Resolve(library, &exports)) {
    std::fprintf(stderr, "ampwell: cannot load %s\n", platform::ProgramLibraryPath(kLibraryFileName).c_str());
    return kNoLibrary;
  }
  return Measure(exports, verb == "start");
}

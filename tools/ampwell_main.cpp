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
// The benchmark program configures the library before each scenario it runs
// and starts the scenario's scripts with VANTREL_PROGRAM_DIR set. A run
// without a power meter leaves the library unconfigured: both calls then
// measure nothing and succeed, so the same scripts serve every run. Called
// outside a run (no run handed the library its database, whatever the
// environment says), both calls say so and fail: a silent success would
// pass for a recorded measurement.
//
// Exit status: 0 done (or nothing to measure in a run without a meter);
// 1 no run configured, the library cannot be loaded or it refused (its
// result code is printed); 2 a wrong call.

#include <cstdio>
#include <string>

#include "core/companion_library/companion_library.h"
#include "core/database/local_timestamp.h"
#include "meterserver/ampwell.h"
#include "meterserver/shared_block.h"
#include "platform/program_folder.h"

namespace {

constexpr const char* kLibraryFileName = "Ampwell.so";
constexpr int kFailed = 1;
constexpr int kBadCall = 2;

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: ampwell start   starts the energy measurement of the configured run\n"
               "       ampwell stop    stops it and records its energy\n"
               "       ampwell --help  shows this text\n"
               "The benchmark program (Vantrel25, vantrel-run-scenario) configures the run before\n"
               "each scenario and starts the scenario's scripts, which call ampwell; outside a run\n"
               "there is nothing to measure. Exit status: 0 done (in a run without a power meter:\n"
               "nothing measured), 1 failed (said why), 2 a wrong call.\n");
  return status;
}

// Whether a run configured the library: the program hands it the database
// before every scenario, with or without a power meter, so a script of a run
// without a meter meets an unconfigured meter in a configured run, and goes
// on. Read in the block itself (the library's own test counts only a
// meter); the exported program folder says nothing, anyone may set it.
bool RunConfigured() {
  meterserver::SharedBlock block;
  if (!block.Attach(meterserver::SharedBlock::NameFromEnvironment()).ok()) return false;
  meterserver::SharedBlock::Guard guard(&block);
  return block.state() != nullptr && block.state()->dbPath[0] != '\0';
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
  return kFailed;
}

// One start or stop inside the process's own connection.
int Measure(const Exports& exports, bool start) {
  int result = exports.connect();
  if (result == meterserver::kNotConfigured) {
    if (RunConfigured()) return 0;  // a run without a meter
    std::fprintf(stderr,
                 "ampwell: no run is configured; the benchmark program configures one for each scenario it "
                 "runs\n");
    return kFailed;
  }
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
  const std::string verb = argc == 2 ? argv[1] : "";
  if (verb == "--help" || verb == "-h") return Usage(stdout, 0);
  if (verb != "start" && verb != "stop") return Usage(stderr, kBadCall);
  const core::CompanionLibrary library(kLibraryFileName, "PowerMeter");
  Exports exports;
  if (!Resolve(library, &exports)) {
    std::fprintf(stderr, "ampwell: cannot load %s\n", platform::ProgramLibraryPath(kLibraryFileName).c_str());
    return kFailed;
  }
  return Measure(exports, verb == "start");
}

#pragma once
// The block of memory that every process with Ampwell loaded shares: the
// configuration the benchmark program hands over and the state of the one
// energy measurement, so that a measurement may start in one process and end
// in another. The field order and widths are the library's contract with
// tools that look into the block; the bookkeeping of who has it attached
// lives outside it (in file locks), so the layout holds nothing else.

#include <cstdint>

#include "platform/environment.h"

namespace meterserver {

constexpr int kTextSize = 256;

struct SharedMeterState {
  char dbPath[kTextSize];
  char meterLibPath[kTextSize];
  char meterDir[kTextSize];
  char meterFileName[kTextSize];
  char meterHandle[kTextSize];
  char logPath[kTextSize];
  int32_t projectId;
  int32_t scenarioId;
  int32_t iteration;
  int32_t retryCount;
  uint8_t measuring;
  double energy;
};

// The POSIX shared-memory name of the block; tests set their own.
constexpr const char* kSharedBlockNameVariable = platform::env::kAmpwellSharedBlock;
// The start of the name a block takes without that variable.
constexpr const char* kDefaultSharedBlockName = "/vantrel-ampwell";

}  // namespace meterserver

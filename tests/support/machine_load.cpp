#include "support/machine_load.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testing_support {
namespace {

// Beyond this a bound would outlast the suites' own time-outs, which end a
// test that hangs.
constexpr double kMostSlowness = 3.0;

}  // namespace

double MachineSlowness() {
  double load[1] = {0.0};
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (::getloadavg(load, 1) != 1 || processors <= 0) return 1.0;
  return std::clamp(load[0] / static_cast<double>(processors), 1.0, kMostSlowness);
}

int LoadScaledSeconds(int seconds) { return static_cast<int>(std::ceil(seconds * MachineSlowness())); }

}  // namespace testing_support

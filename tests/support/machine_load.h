#pragma once
// Bounds on a whole run of the program that hold on a loaded machine. A run
// that takes a minute alone takes several beside other test suites (CI runs
// one per processor); a bound fixed in seconds then ends a run that was
// only slow. The bound is stretched by how busy the machine is when the run
// starts, within a limit, so that a run that hangs is still ended.

namespace testing_support {

// How many times slower than alone a test's processes may run now: the
// machine's load over the last minute per processor, at least 1 and at
// most 3 (1 when the load cannot be read).
double MachineSlowness();

// `seconds`, a bound for an idle machine, stretched by MachineSlowness.
int LoadScaledSeconds(int seconds);

}  // namespace testing_support

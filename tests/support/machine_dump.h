#pragma once
// A canonical text of the emulated machine's state (registry, power schemes,
// services, scheduled tasks, network interfaces, screen-saver time-out):
// two machines in the same state give the same text whatever order their
// files hold things in.

#include <string>

namespace testing_support {

std::string DumpMachine(const std::string& machine_root);

}  // namespace testing_support

#pragma once
// The emulated Windows machine lives in one folder, the machine root, named
// by VANTREL_MACHINE. Everything the program would change on a real Windows
// machine (registry, power, services, network, clock) changes there instead;
// the host is never touched.

#include <string>

#include "platform/environment.h"

#include "platform/status.h"

namespace platform {

constexpr const char* kMachineRootVariable = env::kMachineRoot;

// The machine root from the environment; an error when the variable is unset
// or names no folder.
Status GetMachineRoot(std::string* root);

// A path below the machine root, or an empty text when there is no root.
std::string MachinePath(const std::string& relative);

}  // namespace platform

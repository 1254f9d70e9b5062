#pragma once
// Tells an installation's emulated machine where the stand-in system
// information tool lies, for the installation step of the demo and tests.

#include <string>

#include "platform/status.h"

namespace msinfo {

constexpr const char* kToolFileName = "vantrel-msinfo32";

// Registers `bin_dir`/vantrel-msinfo32 as the machine's "msinfo32".
platform::Status RegisterSystemInformationTool(const std::string& bin_dir, const std::string& machine_root);

}  // namespace msinfo

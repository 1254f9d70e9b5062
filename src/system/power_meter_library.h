#pragma once
// The search for a power-meter plug-in in the installation's "PowerMeters"
// folder: a shared library whose file name holds "PowerMeter" and ".so" and
// that exports "CreatePowerMeterClassInstance".

#include <string>

#include "platform/power_meter_interface.h"

namespace sys {

// The plug-in's interface, shared with the power meter server library and
// the plug-ins.
using platform::CreatePowerMeterFunction;
using platform::kCreatePowerMeterExport;
using platform::PowerMeterDriver;

// "%BENCHMARK_DIR%/PowerMeters".
std::string PowerMetersFolder();

// Prints "Enumerating object files in current directory:" and below it the
// folder's candidates, one file name a line, to standard output; then tries
// each in listing order: the first whose driver opens with 0 wins and fills
// the three outputs. False (outputs unchanged) when none does or the folder
// is missing.
bool FindPowerMeterLibrary(std::string* path, std::string* name, std::string* handle);

// Whether an energy measurement runs; nothing sets it, so false.
bool IsEnergyMeasurementActive();

}  // namespace sys

#pragma once
// The search for a power-meter plug-in in the installation's "PowerMeters"
// folder: a shared library whose file name holds "PowerMeter" and ".so" and
// that exports "CreatePowerMeterClassInstance".

#include <string>

namespace sys {

// The object a plug-in hands out. The order of the virtual functions is the
// plug-in's binary interface; each answers 0 for success. Texts are
// NUL-terminated UTF-8.
class PowerMeterDriver {
 public:
  virtual int Open(char* name, char* handle, int buffer_size, const char* log_path) = 0;
  virtual int Start(const char* handle, const char* log_path) = 0;
  virtual int StopAndRead(const char* handle, double* energy, char* power_list, int buffer_size,
                          const char* log_path) = 0;

 protected:
  ~PowerMeterDriver() = default;
};

// The plug-in's one export, looked up by this name.
using CreatePowerMeterFunction = PowerMeterDriver* (*)();
constexpr const char* kCreatePowerMeterExport = "CreatePowerMeterClassInstance";

// "%BENCHMARK_DIR%/PowerMeters".
std::string PowerMetersFolder();

// Tries each candidate of the folder in listing order; the first whose
// driver opens with 0 wins and fills the three outputs. False (outputs
// unchanged) when none does or the folder is missing.
bool FindPowerMeterLibrary(std::string* path, std::string* name, std::string* handle);

// Whether an energy measurement runs; nothing sets it, so false.
bool IsEnergyMeasurementActive();

}  // namespace sys

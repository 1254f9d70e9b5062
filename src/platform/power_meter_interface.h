#pragma once
// The binary interface of a power-meter plug-in: a shared library that
// exports "CreatePowerMeterClassInstance", which hands out a driver object.
// The program's plug-in search, the power meter server library and the
// plug-ins themselves all build against this one header.

namespace platform {

// The object a plug-in hands out. The order of the virtual functions is the
// plug-in's binary interface; each answers 0 for success. Texts are
// NUL-terminated UTF-8. Callers never destroy the object.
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

}  // namespace platform

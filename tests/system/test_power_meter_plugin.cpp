// A power-meter plug-in for the search tests; the kind is chosen at build
// time. The driver is a static object: the search never deletes it.

#include <cstring>

#include "system/power_meter_library.h"

namespace {

class TestDriver : public sys::PowerMeterDriver {
 public:
  int Open(char* name, char* handle, int buffer_size, const char* log_path) override {
#if defined(TEST_PLUGIN_KIND_refuses)
    (void)name, (void)handle, (void)buffer_size, (void)log_path;
    return 5;
#else
    if (log_path != nullptr || buffer_size != 256) return 7;
    std::strncpy(name, "Test Meter \xc2\xb5W", static_cast<size_t>(buffer_size));
    std::strncpy(handle, "USB0::0x2A8D::1", static_cast<size_t>(buffer_size));
    return 0;
#endif
  }
  int Start(const char*, const char*) override { return 0; }
  int StopAndRead(const char*, double* energy, char*, int, const char*) override {
    *energy = 0;
    return 0;
  }
};

TestDriver driver;

}  // namespace

extern "C" __attribute__((visibility("default"))) sys::PowerMeterDriver* CreatePowerMeterClassInstance() {
#if defined(TEST_PLUGIN_KIND_null_driver)
  return nullptr;
#else
  return &driver;
#endif
}

// A power meter server library that refuses every configuration as a wrong
// token (4), in the high bytes too, which must not matter.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int PowerMeterConfig(const char*, const char*, const char*, int32_t,
                                                                      int32_t, int32_t, int32_t) {
  return 0x7700 | 4;
}

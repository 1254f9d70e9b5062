/*
 * Keeps one thread-local counter, so no call needs a lock; a surplus uninitialise leaves it at
 * zero, never negative.
 */
#include "platform/com_apartment.h"

namespace platform {
namespace {

thread_local int initialization_count = 0;

}  // namespace

int32_t ComInitialize() { return initialization_count++ == 0 ? kComOk : kComFalse; }

void ComUninitialize() {
  if (initialization_count > 0) --initialization_count;
}

int ComInitializationCount() { return initialization_count; }

}  // namespace platform

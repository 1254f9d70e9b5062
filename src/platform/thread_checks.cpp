/*
 * Writes one line to stderr and flushes it first, because abort need not flush streams.
 */
#include "platform/thread_checks.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void FailThreadCheck(const char* promise, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken thread promise: %s\n", file, line, promise);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform

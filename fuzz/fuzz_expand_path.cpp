// Path expansion of texts from the database and the run plan: any text, with
// a few variables set. Expansion only ever replaces references.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/expand_path.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("BENCHMARK_DIR", "/opt/bench", 1);
  ::setenv("APPDATA", "%APPDATA%", 1);  // expands to itself: must not loop
  ::setenv("EMPTY", "", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expanded = platform::ExpandPath(text);
  if (text.find('%') == std::string::npos) fuzz::Check(expanded == text, "a text without references stays as it is");
  return 0;
}

#pragma once
// What the fuzz targets share: a private installation folder (so that code
// reading %BENCHMARK_DIR% finds the shipped schemas and nothing of the host)
// and a check that stops the run with a clear message when a property of a
// parser does not hold (the fuzzer records the input that broke it).

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

// Points BENCHMARK_DIR at a temporary folder whose Config/Schema holds the
// repository's schemas. Call once, from LLVMFuzzerInitialize.
inline void UsePrivateInstallation() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vantrel-fuzz-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) Fail("cannot make a private installation folder");
  const std::string config = dir + "/Config";
  if (::mkdir(config.c_str(), 0700) != 0 ||
      ::symlink(VANTREL_SOURCE_DIR "/install/schemas", (config + "/Schema").c_str()) != 0) {
    Fail("cannot link the schemas into the private installation");
  }
  ::setenv("BENCHMARK_DIR", dir.c_str(), 1);
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

}  // namespace fuzz

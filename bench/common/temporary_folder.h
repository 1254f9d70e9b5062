#pragma once
// A folder of the benchmark's own for its installation, files and runs,
// made below TMPDIR (/tmp when unset) and removed with everything in it
// however the benchmark ends: when the object goes, and through a failed
// Check or a terminating signal too (exit_cleanup.h). Not thread-safe.

#include <string>

namespace bench {

class TemporaryFolder {
 public:
  // Makes "<TMPDIR>/<name>-XXXXXX"; Check-fails when it cannot.
  explicit TemporaryFolder(const std::string& name);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace bench

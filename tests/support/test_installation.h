#pragma once
// A whole installation made from the repository's install/ folder in a
// temporary folder, with BENCHMARK_DIR, VANTREL_MACHINE, APPDATA, HOME,
// TMPDIR and XDG_DESKTOP_DIR pointing into it for the test's lifetime.

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_environment.h"

namespace testing_support {

class TestInstallation {
 public:
  TestInstallation();
  ~TestInstallation();
  TestInstallation(const TestInstallation&) = delete;
  TestInstallation& operator=(const TestInstallation&) = delete;

  const std::string& dir() const { return temp_.path(); }
  std::string benchmark_dir() const;
  std::string database_path() const;
  std::string machine_root() const;
  const std::string& key() const { return key_; }

  // Opens the process's connection to this installation's database.
  int OpenDatabase() const;

  // Runs SQL in the sqlcipher shell against the database, keyed; list mode,
  // '|' between columns.
  ProcessResult Sqlcipher(const std::string& sql) const;

 private:
  TempDir temp_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::string key_;
};

}  // namespace testing_support

#pragma once
// A fresh installation in a temporary folder for a benchmark that needs the
// database: the folder's variables point at it and its database is open
// while the object lives; the folder is removed with it, or with the
// benchmark when that ends first (temporary_folder.h). A failure to make it
// ends the benchmark (bench::Check).

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "core/database/database.h"
#include "interleaved_runs.h"
#include "platform/secrets.h"
#include "temporary_folder.h"
#include "tools/installation_builder.h"

class BenchInstallation {
 public:
  // `name` marks the temporary folder and the shared-memory names.
  explicit BenchInstallation(const std::string& name) : folder_("vantrel-" + name), dir_(folder_.path()) {
    const std::string benchmark_dir = this->benchmark_dir();
    setenv("BENCHMARK_DIR", benchmark_dir.c_str(), 1);
    setenv("VANTREL_MACHINE", (benchmark_dir + "/Machine").c_str(), 1);
    setenv("TMPDIR", dir_.c_str(), 1);
    setenv("VANTREL_AMPWELL_SHM", ("/vantrel-" + name + "-" + std::to_string(getpid())).c_str(), 1);
    unsetenv("VANTREL_TIME_SCALE");
    unsetenv("BENCHMARK_TIMEOUT_MULT");
    platform::Status s = install::BuildInstallation(std::string(VANTREL_SOURCE_DIR) + "/install", benchmark_dir);
    platform::Secrets secrets;
    if (s.ok()) s = platform::Secrets::Load(&secrets);
    bench::Check(s.ok(), "cannot make the installation: " + s.ToString());
    bench::Check(core::OpenDatabase(benchmark_dir + "/Config/Vantrel25.db",
                                    secrets.Get(platform::secret::kDatabaseKey)) == 0,
                 "cannot open the installation's database");
  }
  ~BenchInstallation() { core::CloseDatabase(); }
  BenchInstallation(const BenchInstallation&) = delete;
  BenchInstallation& operator=(const BenchInstallation&) = delete;

  const std::string& dir() const { return dir_; }
  std::string benchmark_dir() const { return dir_ + "/Benchmark"; }

 private:
  bench::TemporaryFolder folder_;
  std::string dir_;
};

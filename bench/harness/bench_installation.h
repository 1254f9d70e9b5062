#pragma once
// A fresh installation in a temporary folder for a benchmark that needs the
// database: the folder's variables point at it and its database is open
// while the object lives; the folder is removed with it. A failure to make
// it ends the benchmark (bench::Check).

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/database/database.h"
#include "interleaved_runs.h"
#include "platform/secrets.h"
#include "tools/installation_builder.h"

class BenchInstallation {
 public:
  // `name` marks the temporary folder and the shared-memory names.
  explicit BenchInstallation(const std::string& name) {
    std::string pattern = "/tmp/vantrel-" + name + "-XXXXXX";
    bench::Check(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
    dir_ = pattern;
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
  ~BenchInstallation() {
    core::CloseDatabase();
    const std::string remove = "rm -rf '" + dir_ + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
  }
  BenchInstallation(const BenchInstallation&) = delete;
  BenchInstallation& operator=(const BenchInstallation&) = delete;

  const std::string& dir() const { return dir_; }
  std::string benchmark_dir() const { return dir_ + "/Benchmark"; }

 private:
  std::string dir_;
};

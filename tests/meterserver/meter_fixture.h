#pragma once
// An installation with the stand-in power meter in its "PowerMeters" folder,
// a shared block of its own, and a python3 client that drives Ampwell from
// separate processes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "install_power_meter.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace meter_testing {

using testing_support::ProcessResult;

inline std::string UniqueBlockName() {
  static std::atomic<int> counter{0};
  return "/vantrel-ampwell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

class MeterTest : public ::testing::Test {
 public:
  // Runs the client with one command a line; arguments are joined by tabs.
  // It loads the program folder's library, in this process's environment
  // with the given "NAME=value" settings added.
  ProcessResult Client(const std::vector<std::vector<std::string>>& commands,
                       const std::vector<std::string>& variables = {}) const {
    std::string script;
    for (const auto& command : commands) {
      for (size_t i = 0; i < command.size(); ++i) script += (i ? "\t" : "") + command[i];
      script += "\n";
    }
    std::vector<std::string> argv = {"env", "ASAN_OPTIONS=detect_leaks=0"};
    argv.insert(argv.end(), variables.begin(), variables.end());
    std::string preload = VANTREL_SANITIZER_PRELOAD;
    if (!preload.empty()) argv.push_back("LD_PRELOAD=" + preload);
    argv.insert(argv.end(), {"python3", AMPWELL_CLIENT, Library("Ampwell.so")});
    return testing_support::RunProcess(argv, script);
  }

 protected:
  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    block_name_ = UniqueBlockName();
    block_env_ = std::make_unique<testing_support::ScopedEnv>("VANTREL_AMPWELL_SHM", block_name_);
    platform::Status s =
        powermeter::InstallPowerMeter(testing_support::BinDir(), installation_->benchmark_dir(), &plugin_);
    ASSERT_TRUE(s.ok()) << s.ToString();
    platform::Secrets secrets;
    ASSERT_TRUE(platform::Secrets::Load(&secrets).ok());
    token_ = secrets.Get(platform::secret::kLibraryToken);
    ASSERT_EQ(token_.size(), 32u);
  }

  void TearDown() override {
    EXPECT_FALSE(BlockExists()) << "shared block left behind";
    block_env_.reset();
    installation_.reset();
  }

  std::vector<std::string> Config(int project = 7, int scenario = 3, int iteration = 2, int retry = 1) const {
    return {"config", token_, installation_->database_path(), plugin_, std::to_string(project),
            std::to_string(scenario), std::to_string(iteration), std::to_string(retry)};
  }

  std::string Sql(const std::string& sql) const {
    ProcessResult result = installation_->Sqlcipher(sql);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return result.output;
  }

  bool BlockExists() const { return ::access(("/dev/shm" + block_name_).c_str(), F_OK) == 0; }

  static std::string Library(const std::string& name) { return testing_support::BinDir() + "/" + name; }

  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::unique_ptr<testing_support::ScopedEnv> block_env_;
  std::string block_name_;
  std::string plugin_;
  std::string token_;
};

// The benchmark program's side: configures and keeps the library loaded
// (and so the shared block alive) until released.
class Holder {
 public:
  Holder(const MeterTest* test, std::vector<std::vector<std::string>> first, const std::string& folder,
         const std::vector<std::string>& variables = {})
      : ready_(folder + "/holder-ready"), release_(folder + "/holder-release") {
    first.push_back({"signal", ready_});
    first.push_back({"wait", release_});
    thread_ = std::thread([this, test, first, variables] {
      result_ = test->Client(first, variables);
      ended_ = true;
    });
    // However long a busy machine takes to start it: until it is ready, or
    // has ended without getting there.
    while (::access(ready_.c_str(), F_OK) != 0 && !ended_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~Holder() { Release(); }

  ProcessResult Release() {
    if (thread_.joinable()) {
      testing_support::WriteTextFile(release_, "");
      thread_.join();
    }
    return result_;
  }

 private:
  std::string ready_, release_;
  std::atomic<bool> ended_{false};
  std::thread thread_;
  ProcessResult result_;
};

}  // namespace meter_testing

// The stand-in power-meter plug-in through its binary interface: energy from
// package counters where the machine has them, otherwise from the CPU-load
// model, with one power sample a second and a session that any process can
// stop.

#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "install_power_meter.h"
#include "platform/files.h"
#include "power_source.h"
#include "session.h"
#include "support/test_environment.h"
#include "system/power_meter_library.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedEnv;
using testing_support::WriteTextFile;

// The power samples of a list, one a second: a busy machine may take one
// more before a stop than an idle one, so tests check each sample and never
// how many fitted between the start and the stop.
std::vector<std::string> Samples(const char* list) {
  std::vector<std::string> samples;
  std::stringstream text(list);
  for (std::string sample; std::getline(text, sample, ';');) samples.push_back(sample);
  return samples;
}

class PowerMeterPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(powermeter::InstallPowerMeter(testing_support::BinDir(), temp_.File("Benchmark"), &plugin_).ok());
    platform::MakeDirectories(temp_.File("powercap"));
    platform::MakeDirectories(temp_.File("proc"));
    WriteTextFile(temp_.File("proc/stat"), "cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 50 0 50 400 0 0 0 0 0 0\n"
                                           "cpu1 50 0 50 400 0 0 0 0 0 0\nintr 1\n");
    library_.reset(::dlopen(plugin_.c_str(), RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(library_, nullptr) << ::dlerror();
    auto create = reinterpret_cast<sys::CreatePowerMeterFunction>(::dlsym(library_.get(), sys::kCreatePowerMeterExport));
    ASSERT_NE(create, nullptr);
    driver_ = create();
    ASSERT_NE(driver_, nullptr);
  }

  void Zone(const std::string& name, const std::string& energy_uj, const std::string& range_uj = "262143328850") {
    platform::MakeDirectories(temp_.File("powercap/" + name));
    WriteTextFile(temp_.File("powercap/" + name + "/energy_uj"), energy_uj);
    WriteTextFile(temp_.File("powercap/" + name + "/max_energy_range_uj"), range_uj);
  }

  std::string LogPath() const { return temp_.File("Benchmark/PowerMeters/Logs/PowerMeterLog_P1.log"); }

  struct Closer {
    void operator()(void* handle) const { ::dlclose(handle); }
  };
  testing_support::TempDir temp_;
  ScopedEnv powercap_{powermeter::kPowercapRootVariable, temp_.File("powercap")};
  ScopedEnv proc_{powermeter::kProcRootVariable, temp_.File("proc")};
  std::string plugin_;
  std::unique_ptr<void, Closer> library_;
  sys::PowerMeterDriver* driver_ = nullptr;
  char name_[256] = {0};
  char handle_[256] = {0};
  char list_[1001] = {0};
  double energy_ = -1.0;
};

TEST_F(PowerMeterPluginTest, PackageCountersGiveTheMeasuredEnergy) {
  struct Case {
    const char* start_uj;
    const char* end_uj;
  } cases[] = {
      {"1000000", "4600000"},           // 3.6 J
      {"262142328850", "2600000"},      // 3.6 J across the counter's wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start_uj);
    Zone("intel-rapl:0", c.start_uj);
    Zone("intel-rapl:0:0", "5");  // a sub-zone, already inside its package
    ASSERT_EQ(driver_->Open(name_, handle_, 256, LogPath().c_str()), 0);
    EXPECT_NE(std::strstr(name_, "RAPL"), nullptr) << name_;
    EXPECT_EQ(std::string(handle_).rfind("vantrel-rapl-", 0), 0u) << handle_;
    ASSERT_EQ(driver_->Start(handle_, LogPath().c_str()), 0);
    WriteTextFile(temp_.File("powercap/intel-rapl:0/energy_uj"), c.end_uj);
    WriteTextFile(temp_.File("powercap/intel-rapl:0:0/energy_uj"), "999999999");
    ASSERT_EQ(driver_->StopAndRead(handle_, &energy_, list_, 1000, LogPath().c_str()), 0);
    EXPECT_NEAR(energy_, 0.001, 1e-9);
    // At least one sample, each a number with decimals.
    const std::vector<std::string> samples = Samples(list_);
    EXPECT_FALSE(samples.empty()) << list_;
    for (const std::string& sample : samples) {
      char* end = nullptr;
      std::strtod(sample.c_str(), &end);
      EXPECT_TRUE(!sample.empty() && *end == '\0' && sample.find('.') != std::string::npos) << list_;
    }
  }
  // The session is gone once read: stopping again fails.
  EXPECT_NE(driver_->StopAndRead(handle_, &energy_, list_, 1000, LogPath().c_str()), 0);
  std::string log;
  ASSERT_TRUE(platform::ReadFile(LogPath(), &log).ok());
  EXPECT_NE(log.find("Start vantrel-rapl-"), std::string::npos) << log;
}

TEST_F(PowerMeterPluginTest, WithoutCountersPowerFollowsTheCpuLoadModel) {
  // /proc/stat does not move: an idle machine.
  ASSERT_EQ(driver_->Open(nullptr, handle_, 256, nullptr), 0);
  EXPECT_EQ(std::string(handle_).rfind("vantrel-cpuload-", 0), 0u) << handle_;
  ASSERT_EQ(driver_->Start(handle_, nullptr), 0);
  ASSERT_EQ(driver_->StopAndRead(handle_, &energy_, list_, 1000, nullptr), 0);
  // Every sample of an idle machine is the idle power, however many fitted.
  const std::vector<std::string> samples = Samples(list_);
  EXPECT_FALSE(samples.empty()) << list_;
  for (const std::string& sample : samples) EXPECT_EQ(sample, "10.00") << list_;
  EXPECT_GT(energy_, 0.0);
  EXPECT_LT(energy_, powermeter::kIdleWatts * 60 / 3600.0);
  EXPECT_FALSE(platform::IsRegularFile(LogPath()));
}

TEST_F(PowerMeterPluginTest, HandlesThatNameNoSessionAreRefused) {
  for (const char* handle : {"", "vantrel-cpuload-0123456789abcdef", "vantrel-cpuload-../../etc", "other"}) {
    SCOPED_TRACE(handle);
    EXPECT_NE(driver_->StopAndRead(handle, &energy_, list_, 1000, nullptr), 0);
    EXPECT_EQ(energy_, -1.0);
  }
  EXPECT_NE(driver_->Start("vantrel-cpuload-../../../x", nullptr), 0);
}

// A session the disk will not show (a loop of links at its folder: its stat
// refused, ELOOP) may have its sampler running: the start says the disk
// failed and starts none beside it.
TEST_F(PowerMeterPluginTest, ASessionTheDiskWillNotShowIsNotStartedAgain) {
  ASSERT_EQ(driver_->Open(name_, handle_, 256, nullptr), 0);
  const std::string handle = handle_;
  const std::string sessions = temp_.File("Benchmark/PowerMeters/Sessions");
  const std::string session = sessions + "/" + handle.substr(handle.rfind('-') + 1);
  ASSERT_TRUE(platform::MakeDirectories(sessions).ok());
  ASSERT_EQ(0, ::symlink((session + ".loop").c_str(), session.c_str()));
  ASSERT_EQ(0, ::symlink(session.c_str(), (session + ".loop").c_str()));
  EXPECT_EQ(EIO, driver_->Start(handle_, nullptr));
  char target[4096] = {};
  ASSERT_GT(::readlink(session.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(session + ".loop", target);
}

bool Alive(pid_t pid) {
  std::string stat;
  return platform::ReadFile("/proc/" + std::to_string(pid) + "/stat", &stat).ok() &&
         stat.find(") Z") == std::string::npos;
}

// A stop signals only the session's own sampler: once that has gone, a
// process that got its id, even one whose command line names the session,
// is left alone, and the stop fails for want of a result.
TEST_F(PowerMeterPluginTest, AStopSignalsNoProcessButTheSessionsOwnSampler) {
  ASSERT_EQ(driver_->Open(name_, handle_, 256, nullptr), 0);
  ASSERT_EQ(driver_->Start(handle_, nullptr), 0);
  const std::string handle = handle_;
  const std::string session = temp_.File("Benchmark/PowerMeters/Sessions/" + handle.substr(handle.rfind('-') + 1));
  std::string pid_text;
  ASSERT_TRUE(platform::ReadFile(session + "/pid", &pid_text).ok());
  const pid_t sampler = std::atoi(pid_text.c_str());
  ASSERT_TRUE(Alive(sampler));
  ASSERT_EQ(::kill(sampler, SIGKILL), 0);
  while (Alive(sampler)) ::usleep(1000);

  const pid_t decoy = ::fork();
  if (decoy == 0) {
    ::execlp("python3", "python3", "-c", "import time; time.sleep(600)", session.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(decoy, 0);
  // Until its command line names the session.
  for (std::string command_line; command_line.find(session) == std::string::npos;) {
    ASSERT_TRUE(Alive(decoy));
    platform::ReadFile("/proc/" + std::to_string(decoy) + "/cmdline", &command_line);
  }
  WriteTextFile(session + "/pid", std::to_string(decoy));
  EXPECT_NE(driver_->StopAndRead(handle_, &energy_, list_, 1000, nullptr), 0);
  EXPECT_TRUE(Alive(decoy)) << "a process that is not the sampler was signalled";
  ::kill(decoy, SIGKILL);
  while (::waitpid(decoy, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// While it lives, this process adopts the processes its descendants leave
// behind (a detached sampler among them), so that it sees how they end.
class ScopedSubreaper {
 public:
  ScopedSubreaper() : set_(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
  ~ScopedSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  ScopedSubreaper(const ScopedSubreaper&) = delete;
  ScopedSubreaper& operator=(const ScopedSubreaper&) = delete;
  bool set() const { return set_; }

 private:
  bool set_;
};

// Whether the stop just made had already ended the sampler (reaped here, as
// the test is its subreaper); one still running is killed and reaped, so a
// failing row leaves nothing behind. `*status` is the sampler's end.
bool EndedByTheStop(pid_t sampler, int* status) {
  pid_t reaped = ::waitpid(sampler, status, WNOHANG);
  if (reaped == sampler) return true;
  if (reaped == 0) {
    ::kill(sampler, SIGKILL);
    while (::waitpid(sampler, status, 0) < 0 && errno == EINTR) {
    }
  }
  return false;
}

// A sampler that does not end on its stop is killed once the stop's wait is
// over, and has ended when the stop returns: no meter runs on unowned. The
// stop fails for want of a result and says so in the meter's log.
TEST_F(PowerMeterPluginTest, ASamplerThatIgnoresItsStopIsKilled) {
  std::string deaf;
  ASSERT_TRUE(platform::ReadFile(DEAF_SAMPLER, &deaf).ok());
  const std::string folder = temp_.File("Benchmark/PowerMeters");
  ASSERT_TRUE(platform::WriteFileAtomically(folder + "/" + powermeter::kSamplerProgram, deaf, 0755).ok());
  const ScopedSubreaper adopter;
  ASSERT_TRUE(adopter.set());
  ASSERT_EQ(driver_->Open(name_, handle_, 256, LogPath().c_str()), 0);
  ASSERT_EQ(driver_->Start(handle_, LogPath().c_str()), 0);
  const std::string handle = handle_;
  const std::string session = folder + "/Sessions/" + handle.substr(handle.rfind('-') + 1);
  std::string pid_text;
  ASSERT_TRUE(platform::ReadFile(session + "/pid", &pid_text).ok());
  const pid_t sampler = std::atoi(pid_text.c_str());
  ASSERT_GT(sampler, 0);
  ASSERT_TRUE(Alive(sampler));

  EXPECT_EQ(driver_->StopAndRead(handle_, &energy_, list_, 1000, LogPath().c_str()), ECHILD);
  int status = 0;
  const bool ended_by_the_stop = EndedByTheStop(sampler, &status);
  EXPECT_TRUE(ended_by_the_stop) << "the sampler outlived its stop";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_FALSE(platform::IsDirectory(session));
  std::string log;
  ASSERT_TRUE(platform::ReadFile(LogPath(), &log).ok());
  EXPECT_NE(log.find("the sampler did not end on its stop and was killed"), std::string::npos) << log;
}

// A stop whose pid file tells it nothing (one it cannot read, one without a
// number) still ends the sampler its start launched, before it returns, and
// leaves no session folder: the measurement fails, and nothing of it runs on.
struct UnreadablePid {
  const char* name;
  bool folder;  // the pid file's name taken by a folder: every read of it refused
  const char* text;
};

const UnreadablePid kUnreadablePids[] = {
    {"ReadRefused", true, ""},
    {"NoNumber", false, "not a pid"},
};

class UnreadablePidTest : public PowerMeterPluginTest, public ::testing::WithParamInterface<UnreadablePid> {};

TEST_P(UnreadablePidTest, TheStopEndsTheSessionsSampler) {
  const UnreadablePid& c = GetParam();
  const ScopedSubreaper adopter;
  ASSERT_TRUE(adopter.set());
  ASSERT_EQ(driver_->Open(name_, handle_, 256, nullptr), 0);
  ASSERT_EQ(driver_->Start(handle_, nullptr), 0);
  const std::string handle = handle_;
  const std::string session = temp_.File("Benchmark/PowerMeters/Sessions/" + handle.substr(handle.rfind('-') + 1));
  const std::string pid_file = session + "/pid";
  std::string pid_text;
  ASSERT_TRUE(platform::ReadFile(pid_file, &pid_text).ok());
  const pid_t sampler = std::atoi(pid_text.c_str());
  ASSERT_GT(sampler, 0);
  ASSERT_TRUE(Alive(sampler));
  ASSERT_EQ(::unlink(pid_file.c_str()), 0);
  if (c.folder) {
    ASSERT_EQ(::mkdir(pid_file.c_str(), 0700), 0);
  } else {
    WriteTextFile(pid_file, c.text);
  }

  EXPECT_NE(driver_->StopAndRead(handle_, &energy_, list_, 1000, nullptr), 0);
  int status = 0;
  const bool ended_by_the_stop = EndedByTheStop(sampler, &status);
  EXPECT_TRUE(ended_by_the_stop) << "the sampler outlived its stop";
  EXPECT_FALSE(platform::IsDirectory(session));
  EXPECT_EQ(energy_, -1.0);
}

INSTANTIATE_TEST_SUITE_P(Stops, UnreadablePidTest, ::testing::ValuesIn(kUnreadablePids),
                         [](const ::testing::TestParamInfo<UnreadablePid>& info) { return std::string(info.param.name); });

// The processes alive now (zombies aside) whose command line names `text`.
std::vector<pid_t> ProcessesNaming(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command_line;
    if (!platform::ReadFile(entry.path().string() + "/cmdline", &command_line).ok()) continue;
    if (command_line.find(text) != std::string::npos && Alive(std::stoi(name))) found.push_back(std::stoi(name));
  }
  return found;
}

// A start whose launcher fails after the sampler has detached (the sampler
// runs, the launcher answers 1) fails, and leaves neither the sampler nor
// its session's folder: nothing runs on for a measurement that never began.
TEST_F(PowerMeterPluginTest, AFailedStartLeavesNoSamplerRunning) {
  const std::string folder = temp_.File("Benchmark/PowerMeters");
  const std::string sampler = folder + "/" + powermeter::kSamplerProgram;
  ASSERT_EQ(::rename(sampler.c_str(), (folder + "/real-sampler").c_str()), 0);
  // The real sampler under the launcher's name, then a failure.
  WriteTextFile(sampler, "#!/bin/bash\n( exec -a \"$0\" \"$(dirname \"$0\")/real-sampler\" \"$@\" )\nexit 1\n");
  ASSERT_EQ(::chmod(sampler.c_str(), 0755), 0);
  const ScopedSubreaper adopter;
  ASSERT_TRUE(adopter.set());
  ASSERT_EQ(driver_->Open(name_, handle_, 256, nullptr), 0);
  EXPECT_NE(driver_->Start(handle_, nullptr), 0);
  const std::string handle = handle_;
  const std::string session = folder + "/Sessions/" + handle.substr(handle.rfind('-') + 1);
  const std::vector<pid_t> left = ProcessesNaming(session);
  for (const pid_t pid : left) ::kill(pid, SIGKILL);
  EXPECT_EQ(std::vector<pid_t>(), left) << "a sampler runs on after its start failed";
  EXPECT_FALSE(platform::IsDirectory(session));
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace

// A "-p" run whose disk fills for real, or is turned read-only by the
// kernel as a failing disk is, while its workload scripts run: the
// installation and the temporary folder lie on a small ext4 file system of
// their own (an image on a loop device, mounted with errors=remount-ro).
// The disk changes at a known point of the run, not after a guessed delay:
// a script put first in the first scenario says that the scripts have
// begun and waits for the test to let it go. The disk is then freed, or
// checked (e2fsck) and mounted read-write again, and the user's plain
// starts end the run.
//
// Judged from what is stored: the project's error never takes a status
// for a text the error table does not have ("unknown error code") nor a
// reboot that did not happen (2018), and a full disk is named in the
// system's words; the run is ended and cleared; and nothing the run made
// is left in the installation or the temporary folder (the meter's
// session, the workload's work files, the scripts' status files).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "support/ext4_image.h"
#include "support/machine_load.h"
#include "whole_run.h"

namespace e2e {
namespace {

using testing_support::Ext4Image;

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }

// Files outside the disk: the script's word that it waits, and the test's
// word that it may go on.
struct Gate {
  std::string reached;
  std::string open;
};

// The gate as the first script of the first scenario's script section
// (the others move behind it, in their order).
void AddAGate(WholeRun& run, const Gate& gate) {
  testing_support::WriteTextFile(run.installation().benchmark_dir() + "/workloads/gate.bat",
                                 "touch '" + gate.reached + "'\n"
                                 "while [ ! -e '" + gate.open + "' ]; do sleep 0.1; done\n");
  ASSERT_EQ(std::vector<std::string>(),
            run.Lines("INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, "
                      "concurrent) VALUES (1, 'script', 'Gate', '%BENCHMARK_DIR%/workloads/gate.bat', 0, 0);"
                      "UPDATE scenario_script SET id = id + (SELECT max(id) FROM scenario_script) "
                      "WHERE scenario_id = 1 AND script_type = 'script' AND name <> 'Gate';"));
}

// Waits, within a bound that stretches with the machine's load, for
// `done`; false when the bound passed first.
bool WaitUntil(const std::function<bool()>& done, int seconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(testing_support::LoadScaledSeconds(seconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// Whether the program has ended (and is reaped).
bool HasEnded(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

// The names below `folder` (at any depth) that start with `prefix`, as
// "path" lines; none when the folder is not there.
std::vector<std::string> Found(const std::string& folder, const std::string& prefix) {
  const testing_support::ProcessResult find =
      testing_support::RunProcess({"find", folder, "-name", prefix + "*"});
  std::vector<std::string> found;
  std::istringstream lines(find.output);
  for (std::string line; std::getline(lines, line);) found.push_back(line);
  return found;
}

struct DiskEvent {
  const char* name;
  bool (*strike)(Ext4Image&);
  std::string (*mend)(Ext4Image&);
  // What the stored text names, in the system's words (the kernel's, or
  // the database engine's as the workload's tools pass it on), one of
  // them; none: no word of the disk can be stored while it refuses every
  // write.
  std::vector<std::string> reasons;
};

const DiskEvent kDiskEvents[] = {
    {"Full", [](Ext4Image& disk) { return disk.Fill(); },
     [](Ext4Image& disk) { return disk.Free() ? std::string() : std::string("the disk could not be freed"); },
     {"No space left on device", "database or disk is full"}},
    {"TurnedReadOnly", [](Ext4Image& disk) { return disk.TurnReadOnly() && disk.IsReadOnly(); },
     [](Ext4Image& disk) { return disk.CheckAndMountAgain(); }, {}},
};

class RealDiskTest : public ::testing::TestWithParam<DiskEvent> {};

TEST_P(RealDiskTest, TheRunItCutShortIsNamedAndLeavesNothingBehind) {
  const testing_support::TempDir host;
  const std::string mount = host.File("disk");
  ASSERT_TRUE(platform::MakeDirectories(mount).ok());
  Ext4Image disk(host.File("disk.img"), mount, {"192M", "errors=remount-ro"});
  if (!disk.error().empty()) GTEST_SKIP() << "skipped: no loop device (" << disk.error() << ")";
  const Gate gate{host.File("reached"), host.File("open")};
  std::string outcome;
  {
    // The installation, and with it its temporary folder, on the disk.
    const testing_support::ScopedEnv temp("TMPDIR", mount);
    WholeRun run;
    AddAGate(run, gate);
    const std::string benchmark = run.installation().benchmark_dir();
    const std::string temp_folder = run.installation().dir() + "/Tmp";

    const pid_t pid = run.StartCommand({Program(), "-p", "Demo"}, {});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return ::access(gate.reached.c_str(), F_OK) == 0 || HasEnded(pid); }, 600))
        << run.Output();
    ASSERT_EQ(0, ::access(gate.reached.c_str(), F_OK)) << "the run ended before its scripts\n" << run.Output();
    ASSERT_TRUE(GetParam().strike(disk));
    testing_support::WriteTextFile(gate.open, "");
    if (!WaitUntil([pid] { return HasEnded(pid); }, 600)) {
      run.Kill(pid);
      FAIL() << "the run did not end on the " << GetParam().name << " disk\n" << run.Output();
    }
    ASSERT_EQ("", GetParam().mend(disk)) << testing::PrintToString(run.LiveProcesses());

    // The user's plain starts end the run.
    for (int start = 0; start < 3 && run.State("status") != "newrun"; ++start) {
      const pid_t again = run.StartCommand({Program()}, {});
      if (!WaitUntil([again] { return HasEnded(again); }, 600)) {
        run.Kill(again);
        FAIL() << "a plain start did not end\n" << run.Output();
      }
    }
    EXPECT_EQ("newrun", run.State("status")) << run.Output();
    const std::vector<std::string> error = run.Lines("SELECT error_number, error_message FROM project WHERE id = 1;");
    ASSERT_EQ(1u, error.size()) << run.Output();
    outcome = error[0];
    EXPECT_NE(0, std::atoi(outcome.c_str())) << outcome;
    EXPECT_NE(std::to_string(2018), outcome.substr(0, 4)) << "nothing rebooted: " << outcome;
    EXPECT_EQ(std::string::npos, outcome.find("unknown error code")) << outcome;
    EXPECT_EQ(std::string::npos, outcome.find("database is full")) << outcome;
    if (!GetParam().reasons.empty()) {
      bool named = false;
      for (const std::string& reason : GetParam().reasons) named = named || outcome.find(reason) != std::string::npos;
      const std::string output = run.Output();
      EXPECT_TRUE(named) << outcome << "\n" << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
    }

    // Nothing of the run is left.
    EXPECT_EQ(std::vector<std::string>(), Found(benchmark + "/PowerMeters", "pid")) << outcome;
    EXPECT_EQ(std::vector<std::string>(), Found(benchmark, "Work")) << outcome;
    EXPECT_EQ(std::vector<std::string>(), Found(temp_folder, "vantrel-status-")) << outcome;
    EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, RealDiskTest, ::testing::ValuesIn(kDiskEvents),
                         [](const ::testing::TestParamInfo<DiskEvent>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

// The installation's lock, judged against the flock tool in a second
// process: taken at once or not at all, released by the holder's end,
// and nothing made for it.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::RunProcess;
using testing_support::TempDir;

// The flock tool's answer for taking the lock without waiting: 0 when it got
// it, 1 when another holds it.
int FlockTool(const std::string& path) { return RunProcess({"flock", "-n", "-x", path, "true"}).exit_code; }

TEST(InstanceLockTest, OneHolderAtATimeAcrossProcesses) {
  TempDir dir;
  const std::string folder = dir.File("Config");
  std::filesystem::create_directory(folder);
  {
    platform::InstanceLock first;
    ASSERT_TRUE(first.TryTake(folder).ok());
    EXPECT_TRUE(first.held());
    EXPECT_EQ(1, FlockTool(folder));
    // A second holder, here or elsewhere, is told at once.
    platform::InstanceLock second;
    ASSERT_TRUE(second.TryTake(folder).ok());
    EXPECT_FALSE(second.held());
    // Moved, the lock stays held.
    platform::InstanceLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(1, FlockTool(folder));
  }
  EXPECT_EQ(0, FlockTool(folder));
  // Released early, it is free for the next one.
  platform::InstanceLock again;
  ASSERT_TRUE(again.TryTake(folder).ok());
  ASSERT_TRUE(again.held());
  again.Release();
  EXPECT_FALSE(again.held());
  EXPECT_EQ(0, FlockTool(folder));
  // Nothing was made beside the folder's own entries.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(InstanceLockTest, APathThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  platform::InstanceLock lock;
  const platform::Status missing = lock.TryTake(dir.File("no/such/Config"));
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(std::string::npos, missing.message().find(dir.File("no/such/Config"))) << missing.message();
  EXPECT_NE(std::string::npos, missing.message().find("No such file or directory")) << missing.message();
  EXPECT_FALSE(lock.held());
}

TEST(InstanceLockTest, TheInstallationIsLockedOnItsConfigFolder) {
  const testing_support::ScopedEnv benchmark("BENCHMARK_DIR", "/opt/Bench");
  EXPECT_EQ("/opt/Bench/Config", platform::InstallationLockPath());
}

}  // namespace

#include "system/power_meter_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/test_environment.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

class PowerMeterSearchTest : public ::testing::Test {
 protected:
  void Install(const char* built, const std::string& name) {
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(built, folder_ + "/" + name);
  }
  bool Find() { return sys::FindPowerMeterLibrary(&path_, &name_, &handle_); }

  TempDir installation_;
  ScopedEnv benchmark_dir_{"BENCHMARK_DIR", installation_.path()};
  std::string folder_ = installation_.path() + "/PowerMeters";
  std::string path_ = "unchanged", name_ = "unchanged", handle_ = "unchanged";
};

TEST_F(PowerMeterSearchTest, NoFolderAnswersFalseAndLeavesOutputs) {
  EXPECT_EQ(sys::PowerMetersFolder(), folder_);
  EXPECT_FALSE(Find());
  EXPECT_EQ(path_ + name_ + handle_, "unchangedunchangedunchanged");
}

TEST_F(PowerMeterSearchTest, FailingCandidatesArePassedOverAndOthersNeverTried) {
  Install(PLUGIN_NO_EXPORT, "PowerMeterNoExport.so");
  Install(PLUGIN_NULL_DRIVER, "PowerMeterNull.so");
  Install(PLUGIN_REFUSES, "PowerMeterRefuses.so");
  Install(PLUGIN_OPENS, "libpowermeter.so");  // the word in lower case: not a candidate
  Install(PLUGIN_OPENS, "PowerMeter.dll");    // a Windows name: not a candidate here
  testing_support::WriteTextFile(folder_ + "/PowerMeterNotes.so.txt", "not a library");
  EXPECT_FALSE(Find());
  EXPECT_EQ(path_ + name_ + handle_, "unchangedunchangedunchanged");

  // A name with more text after ".so" is still tried, and its driver opens.
  Install(PLUGIN_OPENS, "VendorPowerMeter.so.2");
  ASSERT_TRUE(Find());
  EXPECT_EQ(path_, folder_ + "/VendorPowerMeter.so.2");
  EXPECT_EQ(name_, "Test Meter \xc2\xb5W");
  EXPECT_EQ(handle_, "USB0::0x2A8D::1");
}

TEST_F(PowerMeterSearchTest, OnlyTheInstallationsFolderIsSearched) {
  Install(PLUGIN_OPENS, "PowerMeterGood.so");
  ScopedEnv no_installation("BENCHMARK_DIR");
  // The working folder holds a plug-in too; it must not be loaded.
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(installation_.path());
  bool found = Find();
  std::filesystem::current_path(previous);
  EXPECT_FALSE(found);
}

// The heading the search prints is followed by the object files it tries,
// by name, in any order; nothing else of the folder is listed.
TEST_F(PowerMeterSearchTest, TheHeadingListsTheObjectFilesTried) {
  const std::string heading = "Enumerating object files in current directory:\n";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Find());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), heading);

  Install(PLUGIN_REFUSES, "PowerMeterRefuses.so");
  Install(PLUGIN_NULL_DRIVER, "PowerMeterNull.so");
  Install(PLUGIN_OPENS, "libpowermeter.so");
  testing_support::WriteTextFile(folder_ + "/notes.txt", "not a library");
  std::filesystem::create_directories(folder_ + "/Sessions");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Find());
  const std::string said = testing::internal::GetCapturedStdout();
  ASSERT_EQ(said.rfind(heading, 0), 0u) << said;
  std::set<std::string> listed;
  std::istringstream lines(said.substr(heading.size()));
  for (std::string line; std::getline(lines, line);) listed.insert(line);
  EXPECT_EQ(listed, (std::set<std::string>{"  PowerMeterNull.so", "  PowerMeterRefuses.so"})) << said;
}

TEST(EnergyMeasurementFlagTest, StaysFalse) { EXPECT_FALSE(sys::IsEnergyMeasurementActive()); }

}  // namespace

#include "system/battery_info.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include "platform/files.h"
#include "support/test_environment.h"

namespace {

using sys::BatteryInfo;
using sys::SystemPowerStatus;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

std::string Fixture(const std::string& name) { return std::string(FIXTURES_DIR) + "/" + name; }

// Collects what the toolkit logs, verbose included, while it lives.
class LogCapture : public wxLog {
 public:
  LogCapture() : previous_(wxLog::SetActiveTarget(this)) { wxLog::SetVerbose(true); }
  ~LogCapture() override {
    wxLog::SetVerbose(false);
    wxLog::SetActiveTarget(previous_);
  }
  std::vector<std::string> lines;

 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(text.ToStdString());
  }

 private:
  wxLog* previous_;
};

TEST(BatteryInfoTest, FixtureTreesGiveChargeWearAndPower) {
  struct Case {
    const char* tree;
    bool refreshed;
    int count;
    bool on_ac;
    SystemPowerStatus::AcLine ac_line;
    double charge[3];  // all, first, second
    double wear[3];
  } cases[] = {
      // Capacities 30000/20000 of 40000/40000; the last battery read (charging) decides on-AC.
      {"power_supply_two_batteries_ac_on", true, 2, true, SystemPowerStatus::AcLine::kOnline,
       {0.625, 0.75, 0.5}, {0, 0, 0}},
      // One battery reports charge (µAh), one energy (µWh) with full above design: wear never negative.
      {"power_supply_two_batteries_ac_off", true, 2, false, SystemPowerStatus::AcLine::kOffline,
       {0.5, 0.5, 0.5}, {0.01875, 0.15, 0}},
      // An empty slot is no battery; one without facts counts but answers 0. No mains
      // entry: the discharging battery says the machine is off mains.
      {"power_supply_odd_slots", true, 1, false, SystemPowerStatus::AcLine::kOffline, {0, 0, 0}, {0, 0, 0}},
      // No mains entry and a charging battery: on mains.
      {"power_supply_battery_only_charging", true, 1, true, SystemPowerStatus::AcLine::kOnline, {0.5, 0.5}, {0, 0}},
      // Neither mains nor battery listed (only a USB port): a desktop, on mains.
      {"power_supply_usb_only", false, 0, true, SystemPowerStatus::AcLine::kOnline, {0, 0, 0}, {0, 0, 0}},
      // A desktop: a valid, empty answer.
      {"power_supply_no_battery", false, 0, true, SystemPowerStatus::AcLine::kOnline, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    ScopedEnv root(sys::kPowerSupplyRootVariable, Fixture(c.tree));
    BatteryInfo info;
    EXPECT_EQ(info.Refresh(), c.refreshed);
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetBatteryCount(), c.count);
    EXPECT_EQ(info.HasBattery(), c.count > 0);
    EXPECT_EQ(info.IsOnACPower(), c.on_ac);
    EXPECT_FALSE(info.IsBatterySaverOn());
    EXPECT_EQ(sys::GetSystemPowerStatus().ac_line, c.ac_line);
    for (int i = 0; i <= c.count; ++i) {
      EXPECT_DOUBLE_EQ(info.GetChargeRatio(i), c.charge[i]) << "charge " << i;
      EXPECT_DOUBLE_EQ(info.GetWear(i), c.wear[i]) << "wear " << i;
    }
  }
}

TEST(BatteryInfoTest, RefreshRebuildsTotalsAndHonoursAnOverriddenAcFlag) {
  ScopedEnv root(sys::kPowerSupplyRootVariable, Fixture("power_supply_two_batteries_ac_on"));
  BatteryInfo info;
  ASSERT_TRUE(info.Refresh());
  ASSERT_TRUE(info.Refresh());  // totals are not added twice
  EXPECT_DOUBLE_EQ(info.GetChargeRatio(0), 0.625);

  // The harness clears the flag first; only a battery that reports it sets it.
  ScopedEnv odd(sys::kPowerSupplyRootVariable, Fixture("power_supply_no_battery"));
  BatteryInfo desktop;
  desktop.SetOnACPower(false);
  EXPECT_FALSE(desktop.Refresh());
  EXPECT_FALSE(desktop.IsOnACPower());
}

TEST(BatteryInfoTest, EnumerateReadsCapacitiesButNoCharge) {
  ScopedEnv root(sys::kPowerSupplyRootVariable, Fixture("power_supply_two_batteries_ac_off"));
  BatteryInfo info;
  info.SetOnACPower(true);
  info.Enumerate();
  EXPECT_EQ(info.GetBatteryCount(), 2);
  EXPECT_DOUBLE_EQ(info.GetWear(1), 0.15);
  EXPECT_DOUBLE_EQ(info.GetChargeRatio(1), 0.0);
  EXPECT_TRUE(info.IsOnACPower());
}

TEST(BatteryInfoTest, WearIsLoggedWithTheCapacities) {
  TempDir root;
  ASSERT_TRUE(platform::MakeDirectories(root.File("BAT0")).ok());
  WriteTextFile(root.File("BAT0/type"), "Battery\n");
  WriteTextFile(root.File("BAT0/energy_full_design"), "50000000\n");
  WriteTextFile(root.File("BAT0/energy_full"), "42500000\n");
  ScopedEnv env(sys::kPowerSupplyRootVariable, root.path());
  BatteryInfo info;
  EXPECT_TRUE(info.Refresh());  // no charge to read is no failure
  LogCapture log;
  EXPECT_DOUBLE_EQ(info.GetWear(0), 0.15);
  EXPECT_DOUBLE_EQ(info.GetWear(1), 0.15);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "Battery Wear: 50000.00 - 42500.00 / 50000.00");
  EXPECT_EQ(log.lines[1], "****** 50000.00 - 42500.00 / 50000.00");
}

TEST(BatteryInfoTest, AMissingRootIsNotValid) {
  TempDir dir;
  ScopedEnv root(sys::kPowerSupplyRootVariable, dir.File("absent"));
  BatteryInfo info;
  EXPECT_FALSE(info.Refresh());
  EXPECT_FALSE(info.IsValid());
  EXPECT_FALSE(info.HasBattery());
  EXPECT_TRUE(info.IsOnACPower());
  EXPECT_DOUBLE_EQ(info.GetChargeRatio(0), 0.0);
  EXPECT_EQ(sys::GetSystemPowerStatus().ac_line, SystemPowerStatus::AcLine::kUnknown);
}

TEST(BatteryInfoTest, AnEmptyListIsADesktopOnMains) {
  TempDir root;
  ScopedEnv env(sys::kPowerSupplyRootVariable, root.path());
  EXPECT_EQ(sys::GetSystemPowerStatus().ac_line, SystemPowerStatus::AcLine::kOnline);
}

}  // namespace

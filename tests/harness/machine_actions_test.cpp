// The actions that read or change the emulated machine (power time-outs,
// battery and power state, system configuration, prefetch folder, idle tasks,
// network, the wireless and volume checks, the system description and the
// user-interface mode), each driven through the Harness as the run
// controller drives it.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/timer.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "controller_double.h"
#include "core/database/database.h"
#include "event_loop.h"
#include "install_msinfo.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/machine_settings.h"
#include "platform/network_interfaces.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "protocol/request_types.h"
#include "support/log_capture.h"
#include "support/machine_dump.h"
#include "support/test_environment.h"
#include "support/test_installation.h"
#include "sysconfig/apply_restore.h"
#include "tools/installation_builder.h"

namespace {

using protocol::MessageData;
namespace record = protocol::record;
namespace request = protocol::request;
using harness_test::RunUntil;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Gives each test its own emulated machine, database and connected harness. Most tests take a text
// dump of the machine, send a request and compare the dumps, so a change outside the expected one
// shows as well.
class MachineActionsTest : public ::testing::Test {
 protected:
  // windir points into the emulated machine, and the program folder at the built test binaries.
  // The time scale shortens waits; a test that needs real time sets the variable again.
  MachineActionsTest()
      : windir_("windir", installation_.machine_root() + "/Windows"),
        program_dir_(platform::kProgramFolderVariable, testing_support::BinDir()),
        fast_("VANTREL_TIME_SCALE", "1000") {}
  // The database is opened here and not in the constructor, because ASSERT cannot be used in one.
  // Later tests change settings rows whose project_id is NULL, which are the ones in force with
  // project 0.
  void SetUp() override {
    ASSERT_EQ(installation_.OpenDatabase(), 0);
    Sql("UPDATE state SET value = '0' WHERE key = 'project_id';");  // the global settings
  }
  // Runs before the members are destroyed, so the database is closed while its installation still
  // exists.
  void TearDown() override { core::CloseDatabase(); }

  // Sends the request and answers its response.
  MessageData Ask(MessageData request) {
    // Counts responses and not records, so a status record sent on the way does not end the wait
    // early.
    const size_t before = run_.controller.Responses().size();
    EXPECT_TRUE(run_.Request(request));
    EXPECT_TRUE(RunUntil([&] { return run_.controller.Responses().size() > before; }, 20000));
    // If nothing ever came back, an empty record is returned. Text then gives "<missing>" and the
    // test fails on a readable value instead of reading the back of an empty vector.
    return run_.controller.Responses().empty() ? MessageData() : run_.controller.Responses().back();
  }
  // Values go out as text exactly as given, so a test can send a number that is malformed or out
  // of range.
  MessageData Ask(int type, const std::map<std::string, std::string>& values = {}) {
    MessageData request(type);
    for (const auto& [name, value] : values) request.SetString(name, value);
    return Ask(request);
  }
  static std::string Text(const MessageData& record, const char* name) {
    wxString value = "<missing>";
    record.GetString(name, &value);
    return value.ToStdString();
  }
  // Writes the whole identity file. Tests call it while the harness is running, and the next
  // request has to follow the new version: 5.1 is Windows XP, 6.1 is Windows 7.
  void SetWindows(const std::string& major, const std::string& minor, const std::string& architecture = "AMD64") {
    testing_support::WriteTextFile(installation_.machine_root() + "/windows/identity",
                                   "major_version=" + major + "\nminor_version=" + minor +
                                       "\nbuild_number=7601\narchitecture=" + architecture + "\n");
  }
  std::string Machine() const { return installation_.machine_root(); }
  std::string Dump() const { return testing_support::DumpMachine(Machine()); }
  // The machine's configuration alone, without the prefetch folder's files.
  std::string ConfigurationDump() const {
    const std::string dump = Dump();
    // Cuts the dump at the prefetch section. If there is none, find gives npos and substr returns
    // the whole dump.
    return dump.substr(0, dump.find("== Windows/Prefetch"));
  }
  // Returns void because ASSERT needs it; the database's own error text goes into the failure
  // message.
  void Sql(const std::string& sql) { ASSERT_EQ(core::ExecuteSql(sql), 0) << core::LastDatabaseError(); }

  // Has to stay the first member: windir_ is built from its machine root. The environment
  // variables come next and run_ last, so the harness is created with them already set.
  testing_support::TestInstallation installation_;
  ScopedEnv windir_;
  ScopedEnv program_dir_;
  ScopedEnv fast_;
  harness_test::Run<> run_;
};

TEST_F(MachineActionsTest, TimeoutsOnWindows7ChangeExactlyTheNamedValue) {
  SetWindows("6", "1");
  EXPECT_EQ(Text(Ask(request::kGetPowerSleepTimeout), "timeout"), "1800");
  EXPECT_EQ(Text(Ask(request::kGetPowerMonitorTimeout), "timeout"), "600");
  EXPECT_EQ(Text(Ask(request::kGetPowerDiskTimeout), "timeout"), "1200");
  // The file is compared as a whole, so a change to another scheme, another setting or the second
  // value on the same line would be noticed.
  const std::string schemes = testing_support::ReadTextFile(Machine() + "/power/schemes");
  EXPECT_EQ(Text(Ask(request::kSetPowerSleepTimeout, {{"timeout", "0"}}), "status"), "0");
  std::string expected = schemes;
  const std::string sleep_line = "29f6c1db-86da-48c5-9fdb-f2b67b1f44da\t1800\t900";
  // Only the first value changes, from 1800 to 0, and the 900 after it stays. If the seeded line
  // were not in the file, replace would throw instead of letting the test pass.
  expected.replace(expected.find(sleep_line), sleep_line.size(), "29f6c1db-86da-48c5-9fdb-f2b67b1f44da\t0\t900");
  EXPECT_EQ(testing_support::ReadTextFile(Machine() + "/power/schemes"), expected);
  EXPECT_EQ(Text(Ask(request::kGetPowerSleepTimeout), "timeout"), "0");
  EXPECT_EQ(Text(Ask(request::kGetPowerMonitorTimeout), "timeout"), "600");
}

TEST_F(MachineActionsTest, TimeoutsOnWindows10DoNothing) {
  // No SetWindows here, so the installation's own identity applies. The getters answer 0 and the
  // setters report success, yet the dump must not change.
  const std::string before = Dump();
  for (int type : {request::kGetPowerSleepTimeout, request::kGetPowerMonitorTimeout, request::kGetPowerDiskTimeout}) EXPECT_EQ(Text(Ask(type), "timeout"), "0");
  for (int type : {request::kSetPowerSleepTimeout, request::kSetPowerMonitorTimeout, request::kSetPowerDiskTimeout}) EXPECT_EQ(Text(Ask(type, {{"timeout", "60"}}), "status"), "0");
  EXPECT_EQ(Dump(), before);
}

TEST_F(MachineActionsTest, TimeoutsOnWindowsXpGoThroughThePowerPolicies) {
  // User policy of scheme 3: idle 1200 s, video 600 s, disk 900 s; machine
  // policy with hibernate after 3600 s more.
  std::string user(80, '\0'), machine(64, '\0');
  // Stores a 32-bit value with the lowest byte first: 1200 is 0x4B0 and becomes B0 04 00 00.
  auto put = [](std::string* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  put(&user, 28, 1200);
  put(&user, 56, 600);
  put(&user, 64, 900);
  put(&machine, 28, 3600);
  platform::Registry registry(Machine());
  const std::string user_key = "HKCU\\Control Panel\\PowerCfg\\PowerPolicies\\3";
  const std::string machine_key =
      "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\PowerCfg\\PowerPolicies\\3";
  // The current policy names the key that is read, so "3" has to match the last part of both
  // policy keys.
  ASSERT_TRUE(registry.SetValue("HKCU\\Control Panel\\PowerCfg", "CurrentPowerPolicy", platform::RegValue::String("3")).ok());
  ASSERT_TRUE(registry.SetValue(user_key, "Policies", platform::RegValue::Binary(user)).ok());
  ASSERT_TRUE(registry.SetValue(machine_key, "Policies", platform::RegValue::Binary(machine)).ok());

  for (const char* architecture : {"AMD64", "x86"}) {
    SCOPED_TRACE(architecture);
    SetWindows("5", "1", architecture);
    // The first round's write changed the stored policy, so the second architecture starts again
    // from the original bytes.
    ASSERT_TRUE(registry.SetValue(user_key, "Policies", platform::RegValue::Binary(user)).ok());
    EXPECT_EQ(Text(Ask(request::kGetPowerSleepTimeout), "timeout"), "1200");
    EXPECT_EQ(Text(Ask(request::kSetPowerDiskTimeout, {{"timeout", "90"}}), "status"), "0");
    platform::RegValue after;
    ASSERT_TRUE(registry.GetValue(user_key, "Policies", &after).ok());
    std::string expected = user;
    // 64-bit writes the seconds; 32-bit goes through powercfg in whole minutes.
    put(&expected, 64, std::string(architecture) == "x86" ? 60 : 90);
    // The request named only the disk time-out, yet this field is written along with it and has to
    // be part of the expected bytes.
    put(&expected, 4, 2);  // idle action sleep, as the idle time-out is set
    EXPECT_EQ(after.bytes, expected);
  }

  // A policy of another size is neither decoded nor written.
  SetWindows("5", "1");
  // One byte short of the 80 the policy needs. Reading gives 0, and setting reports success but
  // must leave the 79 bytes as they were.
  ASSERT_TRUE(registry.SetValue(user_key, "Policies", platform::RegValue::Binary(user.substr(0, 79))).ok());
  EXPECT_EQ(Text(Ask(request::kGetPowerSleepTimeout), "timeout"), "0");
  EXPECT_EQ(Text(Ask(request::kSetPowerSleepTimeout, {{"timeout", "60"}}), "status"), "0");
  platform::RegValue after;
  ASSERT_TRUE(registry.GetValue(user_key, "Policies", &after).ok());
  EXPECT_EQ(after.bytes, user.substr(0, 79));
}

TEST_F(MachineActionsTest, ScreenSaverTimeoutAndRefusedValues) {
  // Done before SetWindows, so the screen saver time-out works on the default identity, where the
  // power time-outs do nothing.
  EXPECT_EQ(Text(Ask(request::kSetScreensaverTimeout, {{"timeout", "600"}}), "status"), "0");
  EXPECT_EQ(Text(Ask(request::kGetScreensaverTimeout), "timeout"), "600");
  SetWindows("6", "1");
  // Taken after SetWindows, which changes a file of the machine itself.
  const std::string before = Dump();
  for (int type : {request::kSetPowerSleepTimeout, request::kSetScreensaverTimeout}) {
    // 86400 seconds make one day; 86401 is the first value above the limit and -1 the first below
    // zero. The other two are not numbers.
    for (const char* bad : {"-1", "86401", "ten", ""}) {
      SCOPED_TRACE(std::to_string(type) + " " + bad);
      MessageData response = Ask(type, {{"timeout", bad}});
      EXPECT_EQ(Text(response, "status"), "1");
      EXPECT_NE(Text(response, "errormessage"), "");
    }
  }
  EXPECT_EQ(Text(Ask(request::kSetPowerMonitorTimeout), "status"), "1");  // no "timeout" at all
  EXPECT_EQ(Dump(), before);
}

// A power-supply tree with one battery.
void WriteSupply(const std::string& root, bool ac_online) {
  ASSERT_TRUE(platform::MakeDirectories(root + "/AC").ok());
  ASSERT_TRUE(platform::MakeDirectories(root + "/BAT0").ok());
  testing_support::WriteTextFile(root + "/AC/type", "Mains\n");
  testing_support::WriteTextFile(root + "/AC/online", ac_online ? "1\n" : "0\n");
  const std::map<std::string, std::string> battery = {{"type", "Battery"},      {"energy_full_design", "50000000"},
                                                      {"energy_full", "40000000"}, {"energy_now", "10000000"},
                                                      {"status", ac_online ? "Charging" : "Discharging"}};
  for (const auto& [file, value] : battery) testing_support::WriteTextFile(root + "/BAT0/" + file, value + "\n");
}

TEST_F(MachineActionsTest, BatteryConditionAndTheWaitForTheUnplug) {
  TempDir power;
  WriteSupply(power.path(), true);
  ScopedEnv supply("VANTREL_POWER_SUPPLY_ROOT", power.path());
  MessageData condition = Ask(request::kGetBatteryCondition);
  EXPECT_EQ(Text(condition, "batterycount"), "1");
  EXPECT_EQ(Text(condition, "percent1"), "0.250000");
  EXPECT_EQ(Text(condition, "wear1"), "0.200000");
  EXPECT_EQ(Text(condition, "plugged"), "true");

  // Unplugging during the wait ends it.
  MessageData wait(request::kGetPowerState);
  wait.SetBool("waitforunplug", true);
  ASSERT_TRUE(run_.Request(wait));
  // Two status records show that the wait is under way. The single response counted next belongs
  // to the earlier battery condition request.
  ASSERT_TRUE(RunUntil([&] { return run_.controller.OfType(record::kStatus).size() >= 2; }));
  EXPECT_TRUE(run_.controller.Responses().size() == 1);
  // Rewrites the files while the action is waiting; it has to notice the change by itself, as no
  // further request is sent.
  WriteSupply(power.path(), false);
  ASSERT_TRUE(RunUntil([&] { return run_.controller.Responses().size() == 2; }));
  EXPECT_EQ(Text(run_.controller.Responses().back(), "plugged"), "false");

  // So does a halt, on a machine that stays plugged in.
  WriteSupply(power.path(), true);
  ASSERT_TRUE(run_.Request(wait));
  // The count includes the status records of the first wait, so 6 is a total and not what this
  // wait sends.
  ASSERT_TRUE(RunUntil([&] { return run_.controller.OfType(record::kStatus).size() >= 6; }));
  // The supply is still on mains, so the halt is the only thing that can end this wait.
  ASSERT_TRUE(run_.Request(MessageData(record::kInterruptHalt)));
  ASSERT_TRUE(RunUntil([&] { return run_.controller.Responses().size() == 3; }));
}

TEST_F(MachineActionsTest, SystemConfigurationRoundTripThroughTheHarness) {
  ASSERT_TRUE(install::RunSqlFile(testing_support::SourceDir() + "/install/scenarios/50-sysconfig-templates.sql").ok());
  const std::string before = Dump();
  EXPECT_EQ(Text(Ask(request::kRunSystemConfig), "status"), "0");
  // Makes sure that the template changed something; without this, the comparison after the restore
  // would prove nothing.
  EXPECT_NE(Dump(), before);
  EXPECT_EQ(Text(Ask(request::kRestoreSystemConfig), "status"), "0");
  EXPECT_EQ(Dump(), before);

  // A template the machine cannot follow: 1009 and nothing changed.
  Sql("UPDATE sysconfig_services SET service_name = 'NoSuchService';");
  MessageData failed = Ask(request::kRunSystemConfig);
  EXPECT_EQ(Text(failed, "status"), "1009");
  EXPECT_EQ(Text(failed, "errormessage"), "Error in running system configuration");
  EXPECT_EQ(Dump(), before);
  // The template still names the missing service. A status of 0 with an unchanged machine shows
  // that automatic configuration was skipped and not tried.
  Sql("UPDATE settings SET value = '1' WHERE name = 'no_auto_config' AND project_id IS NULL;");
  EXPECT_EQ(Text(Ask(request::kRunSystemConfig), "status"), "0");
  EXPECT_EQ(Dump(), before);
}

// The restore row puts the machine back unless the project's setting says
// false ("0", as the command line stores it, or "false" in any letter case).
// Any other value chose nothing: the machine goes back, and the log names
// the value; a setting that is missing or NULL is said as well.
TEST_F(MachineActionsTest, TheRestoreRowKeepsTheMachineChangedOnlyWhenTheSettingSaysFalse) {
  ASSERT_TRUE(install::RunSqlFile(testing_support::SourceDir() + "/install/scenarios/50-sysconfig-templates.sql").ok());
  struct Case {
    const char* value;  // stored, as an SQL literal; nullptr: the row is gone
    bool restored;
    const char* warning;  // in the log; nullptr: no warning about the setting
  };
  const char* const kMissing = "restore_sysconfig is missing or NULL: the system configuration is put back";
  // The values are SQL literals, quotes included: NULL without quotes is a real NULL. The value '
  // 0' shows that spaces are not trimmed, and '%d;' that the value is logged as text and not used
  // as a format.
  const Case cases[] = {
      {nullptr, true, kMissing},
      {"NULL", true, kMissing},
      {"'1'", true, nullptr},
      {"'TRUE'", true, nullptr},
      {"'true'", true, nullptr},
      {"'0'", false, nullptr},
      {"'FALSE'", false, nullptr},
      {"'false'", false, nullptr},
      {"'yes'", true, "restore_sysconfig holds \"yes\""},
      {"'no'", true, "restore_sysconfig holds \"no\""},
      {"''", true, "restore_sysconfig holds \"\""},
      {"' 0'", true, "restore_sysconfig holds \" 0\""},
      {"'%d;'", true, "restore_sysconfig holds \"%d;\""},
  };
  const std::string before = Dump();
  for (const Case& c : cases) {
    const std::string value = c.value != nullptr ? c.value : "<row gone>";
    SCOPED_TRACE(value);
    // Removes the setting for every project, so the row inserted next is the only one that can
    // apply. The case with a null pointer goes on without a row.
    Sql("DELETE FROM settings WHERE name = 'restore_sysconfig';");
    if (c.value != nullptr) {
      Sql(std::string("INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'restore_sysconfig', ") +
          c.value + ", '1');");
    }
    ASSERT_EQ(Text(Ask(request::kRunSystemConfig), "status"), "0");
    const std::string applied = Dump();
    // The template must have changed the machine, or a kept and a restored configuration would
    // look the same.
    ASSERT_NE(applied, before);
    {
      // Captures the log of the restore request alone; what applying the template logs is left
      // out.
      testing_support::LogCapture log;
      EXPECT_EQ(Text(Ask(request::kRestoreSystemConfig), "status"), "0");
      if (c.warning != nullptr) {
        EXPECT_TRUE(log.Has(wxLOG_Warning, c.warning));
      } else {
        // Searches for the setting's name and not a whole message, so a warning about it in any
        // wording fails the case.
        EXPECT_FALSE(log.Has(wxLOG_Warning, "restore_sysconfig"));
      }
    }
    EXPECT_EQ(Dump(), c.restored ? before : applied);
    // What the case kept goes back for the next one.
    sysconfig::SystemConfigApp().Restore(0);
    // Stops the test here, because each later case assumes that it starts from the untouched
    // machine.
    ASSERT_EQ(Dump(), before);
  }
}

TEST_F(MachineActionsTest, PrefetchCleaningSnapshotsAndTheServiceComesBack) {
  const std::string prefetch = Machine() + "/Windows/Prefetch";
  const std::string before = ConfigurationDump();
  // The group names the folder the snapshot goes to, so the later requests have to pass the same
  // one to find it.
  EXPECT_EQ(Text(Ask(request::kSavePrefetchFolder, {{"group", "OP"}, {"saveprefetch", "true"}}), "status"), "0");
  const std::string snapshot = installation_.dir() + "/AppData/Zelko/Prefetch/OP/Prefetch/CMD.EXE-0BD30981.pf";
  EXPECT_TRUE(platform::IsRegularFile(snapshot));

  EXPECT_EQ(Text(Ask(request::kCleanPrefetchFolder, {{"group", "OP"}, {"restore", "false"}}), "status"), "0");
  EXPECT_FALSE(platform::IsRegularFile(prefetch + "/CMD.EXE-0BD30981.pf"));
  // Cleaning removes the files but has to keep the folder itself.
  EXPECT_TRUE(platform::IsDirectory(prefetch));
  // Compares without the prefetch files, which are meant to be gone at this point.
  EXPECT_EQ(ConfigurationDump(), before);  // SysMain runs again, the prefetcher values are back

  // The file was deleted by the request before, so finding it again shows that it came from the
  // snapshot.
  EXPECT_EQ(Text(Ask(request::kCleanPrefetchFolder, {{"group", "OP"}, {"restore", "true"}}), "status"), "0");
  EXPECT_TRUE(platform::IsRegularFile(prefetch + "/CMD.EXE-0BD30981.pf"));

  EXPECT_EQ(Text(Ask(request::kRemoveSnapshot), "status"), "0");
  EXPECT_FALSE(platform::IsDirectory(installation_.dir() + "/AppData/Zelko"));
  {
    // Without windir the prefetch folder cannot be located, and the request has to fail with 1.
    ScopedEnv no_windir("windir");
    EXPECT_EQ(Text(Ask(request::kCleanPrefetchFolder), "status"), "1");
  }
}

// Writes a shell script under the program's name. The execute permission is needed for it to be
// started, and the .exe ending makes no difference to the kernel.
void WriteProgram(const std::string& path, const std::string& body) {
  testing_support::WriteTextFile(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
}

TEST_F(MachineActionsTest, IdleTasksRunBetweenTheDimmingPrograms) {
  const std::string scripts = installation_.benchmark_dir() + "/Scripts/ScriptCommon";
  ASSERT_TRUE(platform::MakeDirectories(scripts).ok());
  // Both scripts append to this one file, so its lines show the order in which they ran.
  const std::string trace = installation_.dir() + "/dimming";
  WriteProgram(scripts + "/DisableDimming.exe", "echo off >> '" + trace + "'");
  WriteProgram(scripts + "/EnableDimming.exe", "echo on >> '" + trace + "'");

  MessageData off = Ask(request::kProcessIdleTasks, {{"preidle", "1"}, {"postidle", "1"}});  // the setting is off
  EXPECT_EQ(Text(off, "status"), "0");
  EXPECT_EQ(Text(off, "preidle"), "1");
  std::vector<std::string> pending;
  ASSERT_TRUE(platform::ListPendingIdleTasks(&pending).ok());
  // With the setting off the request still answers 0 and echoes its values, but both idle tasks
  // have to be left pending.
  EXPECT_EQ(pending.size(), 2u);

  Sql("UPDATE settings SET value = '1' WHERE name = 'process_idle_task' AND project_id IS NULL;");
  MessageData done = Ask(request::kProcessIdleTasks, {{"preidle", "1"}, {"postidle", "1"}});
  EXPECT_EQ(Text(done, "status"), "0");
  ASSERT_TRUE(platform::ListPendingIdleTasks(&pending).ok());
  EXPECT_TRUE(pending.empty());
  // Waits for the file, as the enabling program may still be writing when the response arrives.
  // The exact text also shows that neither program ran while the setting was off.
  EXPECT_TRUE(RunUntil([&] { return testing_support::ReadTextFile(trace) == "off\non\n"; }));

  WriteProgram(scripts + "/EnableDimming.exe", "exit 3");
  MessageData failed = Ask(request::kProcessIdleTasks);
  EXPECT_EQ(Text(failed, "status"), "0");  // a later step's success replaces 1027
}

TEST_F(MachineActionsTest, DisconnectAndReconnectRestoreEveryInterfaceField) {
  platform::NetworkInterfaces network(Machine());
  std::vector<platform::NetworkInterface> before, off, after;
  ASSERT_TRUE(network.List(&before).ok());
  // The dump covers the configuration as a whole, so the comparison after reconnecting includes
  // fields this test does not name.
  const std::string dump = Dump();

  EXPECT_EQ(Text(Ask(request::kDisableNetwork), "status"), "0");
  ASSERT_TRUE(network.List(&off).ok());
  ASSERT_EQ(off.size(), 3u);
  // Each enabled interface gets an address of its own in place of the real one.
  EXPECT_EQ(off[0].addresses[0].address, "169.253.1.1");
  EXPECT_EQ(off[1].addresses[0].address, "169.253.1.3");
  EXPECT_TRUE(off[2].dhcp);  // a disabled interface is left alone
  const std::string saved_path = installation_.benchmark_dir() + "/bin/netsh_config";
  const std::string saved = testing_support::ReadTextFile(saved_path);

  // A second disconnect keeps what the first one saved.
  EXPECT_EQ(Text(Ask(request::kDisableNetwork), "status"), "0");
  // If the second disconnect saved again, it would store the replacement addresses and the
  // original ones would be lost.
  EXPECT_EQ(testing_support::ReadTextFile(saved_path), saved);

  EXPECT_EQ(Text(Ask(request::kEnableNetwork), "status"), "0");
  EXPECT_EQ(Dump(), dump);
  // The saved file must go once it has been used; the next request then finds nothing to restore.
  EXPECT_FALSE(platform::IsRegularFile(saved_path));
  EXPECT_EQ(Text(Ask(request::kEnableNetwork), "status"), "0");  // nothing saved: nothing to do
  EXPECT_EQ(Dump(), dump);
}

TEST_F(MachineActionsTest, SavedNetworkFileWithBadInputChangesNothing) {
  const std::string dump = Dump();
  const std::string saved_path = installation_.benchmark_dir() + "/bin/netsh_config";
  ASSERT_TRUE(platform::MakeDirectories(installation_.benchmark_dir() + "/bin").ok());
  // The first entry names a real interface, but its address line has more text after the address.
  // It must be refused as an address and not passed on. The second entry is well formed but names
  // an interface the machine does not have.
  const std::string text =
      "interfacename:Wi-Fi \r\n"
      "    DHCP enabled:                         No\r\n"
      "    IP Address:                           10.0.0.5 & netsh interface ip set address Ethernet dhcp\r\n"
      "interfacename:No such interface \r\n"
      "    DHCP enabled:                         Yes\r\n";
  testing_support::WriteTextFile(saved_path, text);
  // Entries that cannot be restored do not fail the request; the kept file is what shows that
  // something remains.
  EXPECT_EQ(Text(Ask(request::kEnableNetwork), "status"), "0");
  EXPECT_EQ(Dump(), dump);
  EXPECT_EQ(testing_support::ReadTextFile(saved_path), text);  // kept: not everything was restored
}

}  // namespace

namespace {

TEST_F(MachineActionsTest, WirelessAdapterCheck) {
  const std::string path = Machine() + "/network/interfaces";
  const std::string seeded = testing_support::ReadTextFile(path);
  // The fields are separated by tabs. As the cases show, the first three flags after the GUID are
  // enabled, associated and wireless, and the last two fields are the address with its mask and
  // the gateway.
  const std::string wifi = "interface\tWi-Fi\t3F2504E0-4F89-41D3-9A0C-0305E82C3301\t1\t1\t1\t0\t10.0.0.5/255.255.255.0\t10.0.0.1";
  // Each case swaps this exact line for its own, so the test cannot go on without it.
  ASSERT_NE(seeded.find(wifi), std::string::npos);
  struct Case {
    const char* what;
    std::string wifi_line;
    const char* finding, *address, *gateway;
  } cases[] = {
      {"connected", wifi, "0", "10.0.0.5", "10.0.0.1"},
      {"no wireless adapter",
       "interface\tWi-Fi\t3F2504E0-4F89-41D3-9A0C-0305E82C3301\t1\t1\t0\t0\t10.0.0.5/255.255.255.0\t10.0.0.1", "1021", "",
       ""},
      {"not associated",
       "interface\tWi-Fi\t3F2504E0-4F89-41D3-9A0C-0305E82C3301\t1\t0\t1\t0\t10.0.0.5/255.255.255.0\t10.0.0.1", "1022", "",
       ""},
      {"adapter disabled",
       "interface\tWi-Fi\t3F2504E0-4F89-41D3-9A0C-0305E82C3301\t0\t1\t1\t0\t10.0.0.5/255.255.255.0\t10.0.0.1", "1022", "",
       ""},
      {"gateway is the adapter itself",
       "interface\tWi-Fi\t3F2504E0-4F89-41D3-9A0C-0305E82C3301\t1\t1\t1\t0\t10.0.0.5/255.255.255.0\t10.0.0.5", "1023", "",
       ""},
      {"no gateway", "interface\tWi-Fi\t3F2504E0-4F89-41D3-9A0C-0305E82C3301\t1\t1\t1\t0\t10.0.0.5/255.255.255.0\t",
       "1023", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the seeded text each time, so one case's change does not carry over into the
    // next.
    std::string text = seeded;
    text.replace(text.find(wifi), wifi.size(), c.wifi_line);
    testing_support::WriteTextFile(path, text);
    MessageData response = Ask(request::kWirelessAdapterStatus);
    // The request itself succeeds in every case, and the finding travels in a variable of its own.
    // Address and gateway are filled in only when the finding is 0.
    EXPECT_EQ(Text(response, "status"), "0");
    EXPECT_EQ(Text(response, "wirelssadaptertatus"), c.finding);
    EXPECT_EQ(Text(response, "ipaddress"), c.address);
    EXPECT_EQ(Text(response, "gateway"), c.gateway);
  }
}

}  // namespace

namespace {

// An XPath expression's value over an XML text, by xmllint.
std::string XPathOf(const std::string& xml, const std::string& expression) {
  // The dash makes xmllint read the document from its standard input. A failure comes back as text
  // with the tool's message, so the comparison that uses it fails and shows the reason.
  testing_support::ProcessResult r = testing_support::RunProcess({"xmllint", "--xpath", expression, "-"}, xml);
  if (r.exit_code != 0) return "<xmllint failed: " + r.errors + ">";
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  return r.output;
}

TEST_F(MachineActionsTest, VolumeCheckFindsTheLabelAsGiven) {
  const std::string wmi = Machine() + "/windows/wmi";
  // Adds three volumes to what the machine already has: a plain label, one with both kinds of
  // quotes and a backslash, and one with no label.
  testing_support::WriteTextFile(wmi, testing_support::ReadTextFile(wmi) +
                                          "\n[ROOT\\CIMV2 Win32_Volume]\nDeviceID = string:\\\\?\\Volume{1}\\\n"
                                          "Label = string:WORKLOAD_DISC\n"
                                          "\n[ROOT\\CIMV2 Win32_Volume]\nDeviceID = string:\\\\?\\Volume{2}\\\n"
                                          "Label = string:it's \"x\" \\ y\n"
                                          "\n[ROOT\\CIMV2 Win32_Volume]\nDeviceID = string:\\\\?\\Volume{3}\\\n"
                                          "Label = null\n");
  const std::string before = Dump();
  struct Case {
    const char* what;
    const char* label;  // null: no "label" in the request
    const char* finding;
  } const cases[] = {
      {"present", "WORKLOAD_DISC", "0"},
      {"case does not matter", "workload_disc", "0"},
      {"quotes and a backslash, verbatim", "it's \"x\" \\ y", "0"},
      {"absent", "OTHER_DISC", "1025"},
      {"a text that would widen the query", "x' OR Label <> '", "1025"},
      {"empty: a volume without a label does not count", "", "1025"},
      {"no label in the request", nullptr, "1025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> values;
    // Leaves the variable out for a null label, which is a different request from one with an
    // empty label. Both must answer 1025.
    if (c.label != nullptr) values["label"] = c.label;
    MessageData response = Ask(request::kVolumeCheck, values);
    EXPECT_EQ(Text(response, "status"), "0");
    EXPECT_EQ(Text(response, "volumestatus"), c.finding);
  }
  EXPECT_EQ(Dump(), before);
}

TEST_F(MachineActionsTest, SystemDescriptionRequest) {
  ASSERT_TRUE(msinfo::RegisterSystemInformationTool(testing_support::BinDir(), Machine()).ok());
  // Taken after the tool is registered, as registering may change the machine; the requests
  // themselves must not.
  const std::string before = Dump();
  struct Case {
    const char* what;
    const char* tool_mode;
    const char* nosysinfo;
    const char* status, *error;
    const char* expression, *value;  // null: no document
  } const cases[] = {
      {"only the root", "", "true", "0", "<missing>", "count(/MsInfo/*)", "0"},
      {"whole description, with the active power plan", "", "false", "0", "<missing>",
       "string(/MsInfo/PowerPolicy/Active)", "Balanced"},
      {"a report that never parses", "mode=never_valid\n", "false", "2019",
       "Failed to obtain system hardware information", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written for each case, so an empty mode also clears the one before.
    testing_support::WriteTextFile(Machine() + "/windows/msinfo_test", c.tool_mode);
    MessageData response = Ask(request::kGetSystemDescription, {{"nosysinfo", c.nosysinfo}});
    EXPECT_EQ(Text(response, "status"), c.status);
    // On success the expected "<missing>" means that the response has no errormessage variable at
    // all, not an empty one.
    EXPECT_EQ(Text(response, "errormessage"), c.error);
    const std::string doc = Text(response, "doc");
    // When no report can be parsed, doc is still in the response but empty, and there is no XML to
    // query.
    if (c.expression == nullptr) {
      EXPECT_EQ(doc, "");
      continue;
    }
    EXPECT_EQ(XPathOf(doc, "name(/*)"), "MsInfo");
    EXPECT_EQ(XPathOf(doc, c.expression), c.value);
  }
  EXPECT_EQ(Dump(), before);
}

// The processes of the stand-in tool that this process started and that
// still run.
std::vector<int> OwnToolProcesses() {
  std::vector<int> pids;
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  while (dirent* item = proc ? readdir(proc.get()) : nullptr) {
    const std::string entry = item->d_name;
    // Processes are the entries made of digits alone; the others hold kernel information.
    if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = testing_support::ReadTextFile("/proc/" + entry + "/stat");
    // The name in the stat line stands in parentheses and may itself contain spaces or a closing
    // one, so the fields are read from after the last. The state and the parent's id come next.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // A killed child stays as a zombie until it is collected; it counts as ended here.
    if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != getpid() || state == 'Z')
      continue;
    const std::string command = testing_support::ReadTextFile("/proc/" + entry + "/cmdline");
    // The arguments in cmdline are separated by zero bytes, so the text up to the first one is the
    // program's path.
    const std::string program = command.substr(0, command.find('\0'));
    // The length is checked first, because the subtraction in the next condition would wrap around
    // for a shorter path.
    if (program.size() >= strlen(msinfo::kToolFileName) &&
        program.compare(program.size() - strlen(msinfo::kToolFileName), std::string::npos, msinfo::kToolFileName) == 0)
      pids.push_back(std::stoi(entry));
  }
  return pids;
}

// Knows only this process's own children; any other id counts as not running.
bool IsRunning(int pid) {
  for (int p : OwnToolProcesses()) {
    if (p == pid) return true;
  }
  return false;
}

// Sends the halt as soon as a tool other than `bystander` runs.
class HaltWhenToolRuns : public wxTimer {
 public:
  HaltWhenToolRuns(int bystander, std::function<void(int pid)> halt) : bystander_(bystander), halt_(std::move(halt)) {}
  void Notify() override {
    for (int pid : OwnToolProcesses()) {
      if (pid == bystander_) continue;
      // Stops before the callback, so that only one halt is sent.
      Stop();
      halt_(pid);
      return;
    }
  }

 private:
  int bystander_;
  std::function<void(int)> halt_;
};

TEST_F(MachineActionsTest, HaltEndsOnlyTheSystemInformationToolTheRequestStarted) {
  // Real time: the tool's wait bound must not be what ends it.
  ScopedEnv real_time("VANTREL_TIME_SCALE", "1");
  ASSERT_TRUE(msinfo::RegisterSystemInformationTool(testing_support::BinDir(), Machine()).ok());
  // The tool would run for 120 seconds, far beyond the 20 seconds Ask waits, so the response can
  // arrive in time only if the halt works.
  testing_support::WriteTextFile(Machine() + "/windows/msinfo_test", "mode=delay\ndelay_ms=120000\n");
  // A tool of the same name that the request did not start.
  platform::ChildProcess bystander;
  // Started by this same process and under the same file name, so it passes every check of
  // OwnToolProcesses. Only its process id tells it apart from the request's tool.
  ASSERT_TRUE(bystander
                  .Start({testing_support::BinDir() + "/" + msinfo::kToolFileName, "/nfo", installation_.dir() + "/other.nfo"},
                         std::string(), [](int, int) {})
                  .ok());
  int halted = 0;
  HaltWhenToolRuns halter(bystander.pid(), [&](int pid) {
    halted = pid;
    run_.Request(MessageData(record::kInterruptHalt));
  });
  // Looks every 20 milliseconds, starting before the request is sent, so the tool is found soon
  // after it starts.
  halter.Start(20);
  MessageData response = Ask(request::kGetSystemDescription);
  EXPECT_EQ(Text(response, "status"), "2012");
  EXPECT_EQ(Text(response, "doc"), "");
  // Shows that the timer did find a second tool; with 0 the checks below would say nothing about
  // the halt.
  ASSERT_GT(halted, 0);
  // The process may need a moment to disappear after the response, so this waits. The bystander
  // has to be alive still once it is gone.
  EXPECT_TRUE(RunUntil([&] { return !IsRunning(halted); }));
  EXPECT_TRUE(IsRunning(bystander.pid()));
  EXPECT_TRUE(bystander.Kill().ok());
}

TEST_F(MachineActionsTest, UiModeRecordsTheThemeStateAndGoesDarkOnlyWhenAsked) {
  ASSERT_TRUE(install::RunSqlFile(testing_support::SourceDir() + "/install/scenarios/50-sysconfig-templates.sql").ok());
  // This test needs a stored description, which belongs to a project, so it switches from the
  // global settings to project 7.
  Sql("INSERT INTO project (id, name) VALUES (7, 'P');");
  Sql("UPDATE state SET value = '7' WHERE key = 'project_id';");
  // Status 0 means that dark mode is not asked for; the test later sets it to 1.
  Sql("INSERT INTO sysconfig (id, project_id, name, priority, status) VALUES (6, 7, 'EnableDarkMode', 'Optional', 0);");
  Sql("INSERT INTO sysinfo (project_id, language, xml) VALUES "
      "(7, 'english', CAST('<MsInfo><Metadata><Version>8.0</Version></Metadata></MsInfo>' AS BLOB));");
  // Reads the stored description through a separate database tool, so the checks see what was
  // written to the file. The cast turns the BLOB into text that xmllint can read.
  auto stored = [&] { return installation_.Sqlcipher("SELECT CAST(xml AS TEXT) FROM sysinfo WHERE project_id = 7;").output; };

  // Not asked for: nothing is written, and the light state is recorded.
  const std::string before = Dump();
  EXPECT_EQ(Text(Ask(request::kSetUiMode), "status"), "0");
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(XPathOf(stored(), "string(/MsInfo/DarkMode/State)"), "Disabled/Disabled");
  // What the description held before must still be there after the new section is added.
  EXPECT_EQ(XPathOf(stored(), "string(/MsInfo/Metadata/Version)"), "8.0");

  // Asked for: dark everywhere, recorded in a second section after the first.
  Sql("UPDATE sysconfig SET status = 1 WHERE id = 6 AND project_id = 7;");
  EXPECT_EQ(Text(Ask(request::kSetUiMode), "status"), "0");
  EXPECT_NE(Dump(), before);
  // The second request adds a section and does not replace the first, so both states stay on
  // record in order.
  EXPECT_EQ(XPathOf(stored(), "count(/MsInfo/DarkMode)"), "2");
  EXPECT_EQ(XPathOf(stored(), "string(/MsInfo/DarkMode[2]/State)"), "Enabled/Enabled");
  EXPECT_EQ(XPathOf(stored(), "string(/MsInfo/DarkMode[2]/AcrobatUsesDarkTheme)"), "True");
  EXPECT_EQ(XPathOf(stored(), "string(/MsInfo/DarkMode[2]/OfficeUsesDarkTheme)"), "True");

  // A stored description that does not parse is left as it is.
  Sql("UPDATE sysinfo SET xml = CAST('<MsInfo><Metadata>' AS BLOB) WHERE project_id = 7;");
  // Read back through the same tool as the later check, so both sides have the same form.
  const std::string damaged = stored();
  EXPECT_EQ(Text(Ask(request::kSetUiMode), "status"), "0");
  EXPECT_EQ(stored(), damaged);
}

}  // namespace

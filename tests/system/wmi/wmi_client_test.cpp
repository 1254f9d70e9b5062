/*
 * Tests the WMI client against a fixture file and against data taken from the emulated machine.
 * Each test writes what the machine should report, connects a client to a namespace, runs a query
 * and reads the result as text by property name. Failures show up as a false return or as empty
 * text. Several tests also follow the COM initialisation count, which must return to its starting
 * value once clients are gone.
 */
#include "system/wmi/wmi.h"

#include <gtest/gtest.h>

#include "platform/com_apartment.h"
#include "platform/files.h"
#include "support/test_environment.h"

namespace {

using sys::WMI;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// A machine root whose WMI fixture holds the given text.
class WmiClientTest : public ::testing::Test {
 protected:
  // Replaces the whole fixture. The tests call it before they construct a client, since a fixture
  // that does not parse already makes the connection fail.
  void SetFixture(const std::string& text) { testing_support::WriteTextFile(machine_.File("windows/wmi"), text); }
  // Starts with an empty fixture, so a test that never calls SetFixture still has a file that can
  // be read.
  void SetUp() override {
    platform::MakeDirectories(machine_.File("windows"));
    testing_support::WriteTextFile(machine_.File("windows/wmi"), "");
  }

  TempDir machine_;
  ScopedEnv machine_env_{"VANTREL_MACHINE", machine_.path()};
};

TEST_F(WmiClientTest, ConvertsEachTypeAsWindowsDoes) {
  const std::string long_text(400, 'x');
  // A header names the namespace and the class, and each line below gives a property with its type
  // and value. Repeating a name adds an element to an array, so Strings has two; a bare string[]
  // is an array with none.
  SetFixture(
      "[ROOT\\CIMV2 Test_Values]\n"
      "Text = string:Micron & <Co> Ünïcode\n"
      "Long = string:" + long_text + "\n"
      "Empty = string:\n"
      "Big = string:18446744073709551615\n"
      "I8 = i8:-9000000000\n"
      "I4 = i4:-42\n"
      "I2 = i2:7\n"
      "UI1 = ui1:255\n"
      "R4 = r4:1.5\n"
      "R8 = r8:2.25\n"
      "True = bool:true\n"
      "False = bool:false\n"
      "Strings = string[]:first\n"
      "Strings = string[]:second\n"
      "NoStrings = string[]\n"
      "Numbers = other[]:1\n"
      "UI2 = ui2:3\n"
      "UI4 = ui4:4000000000\n"
      "Date = date:20240101000000.000000+000\n"
      "Null = null\n"
      "Nothing = empty\n");
  // Reals come back with six decimals and an array gives its first string. The types without a
  // conversion, such as ui2, ui4 and date, read as empty text, the same as null or a property that
  // does not exist. The last row shows that property names ignore case.
  struct Case {
    const char* property;
    std::string text;
  } const cases[] = {
      {"Text", "Micron & <Co> Ünïcode"}, {"Long", long_text}, {"Empty", ""}, {"Big", "18446744073709551615"},
      {"I8", "-9000000000"}, {"I4", "-42"}, {"I2", "7"}, {"UI1", "255"}, {"R4", "1.500000"}, {"R8", "2.250000"},
      {"True", "true"}, {"False", "false"}, {"Strings", "first"}, {"NoStrings", ""}, {"Numbers", ""}, {"UI2", ""},
      {"UI4", ""}, {"Date", ""}, {"Null", ""}, {"Nothing", ""}, {"NoSuchProperty", ""}, {"text", "Micron & <Co> Ünïcode"},
  };
  WMI wmi(platform::kCimv2Namespace);
  ASSERT_TRUE(wmi.IsConnected());
  // The class is written in another case than in the fixture and must still be found.
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM test_values"));
  for (const Case& c : cases) EXPECT_EQ(wmi.GetValue(c.property), c.text) << c.property;
}

TEST_F(WmiClientTest, ReadsWalkEveryObjectAndStartAgainEachTime) {
  SetFixture(
      "[ROOT\\CIMV2 Win32_BaseBoard]\nProduct = string:\nVersion = string:1.0\n"
      "[ROOT\\CIMV2 Win32_BaseBoard]\nProduct = string:Board B\nVersion = string:2.0\n"
      "[ROOT\\CIMV2\\SECURITY\\MICROSOFTVOLUMEENCRYPTION Win32_BaseBoard]\nProduct = string:other namespace\n");
  // The lower-case name must match the fixture's namespace, yet not the deeper one that also holds
  // a Win32_BaseBoard.
  WMI wmi("root\\cimv2");
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_BaseBoard"));
  // The first read asks for a property no object has; the later ones still
  // start from the first object.
  EXPECT_EQ(wmi.GetValue("SerialNumber"), "");
  // The first board's Product is empty, so the read goes on to the second. Version is answered by
  // the first board, because its text is not empty.
  EXPECT_EQ(wmi.GetValue("Product"), "Board B");
  EXPECT_EQ(wmi.GetValue("Version"), "1.0");
  // Unlike the single read, this one keeps the empty text, so there is one entry for each object.
  EXPECT_EQ(wmi.GetValues("Product"), (std::vector<std::string>{"", "Board B"}));
  EXPECT_EQ(wmi.GetValues("Version"), (std::vector<std::string>{"1.0", "2.0"}));

  // The condition may use a column that is not selected.
  ASSERT_TRUE(wmi.ExecQuery("SELECT Product FROM Win32_BaseBoard WHERE version = '2.0'"));
  EXPECT_EQ(wmi.GetValues("Product"), (std::vector<std::string>{"Board B"}));
  // Only the selected columns come back.
  EXPECT_EQ(wmi.GetValue("Version"), "");
}

TEST_F(WmiClientTest, NoMatchUnknownClassBadQueryAndFailedConnectionAnswerEmpty) {
  SetFixture("[ROOT\\CIMV2 Win32_BaseBoard]\nProduct = string:Board\n");
  // The counts below are compared with this value, so initialisations made earlier do not matter.
  const int baseline = platform::ComInitializationCount();
  {
    WMI wmi(platform::kCimv2Namespace);
    EXPECT_EQ(platform::ComInitializationCount(), baseline + 1);
    // A query that matches nothing succeeds and gives an empty result, whereas the bad queries
    // below are refused.
    ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_BaseBoard WHERE Product = 'none'"));
    EXPECT_EQ(wmi.GetValue("Product"), "");
    EXPECT_TRUE(wmi.GetValues("Product").empty());
    EXPECT_EQ(wmi.GetValue("Product"), "");

    // An unknown class, an unknown column and a text value without quotes.
    for (const char* bad : {"SELECT * FROM Win32_NoSuchClass", "SELECT Missing FROM Win32_BaseBoard",
                            "SELECT * FROM Win32_BaseBoard WHERE Product = x"}) {
      EXPECT_FALSE(wmi.ExecQuery(bad)) << bad;
      EXPECT_EQ(wmi.GetValue("Product"), "");
      EXPECT_TRUE(wmi.GetValues("Product").empty());
    }
    // A second client on the same thread connects too.
    WMI second(platform::kCimv2Namespace);
    EXPECT_TRUE(second.IsConnected());
    // Each connected client holds an initialisation of its own.
    EXPECT_EQ(platform::ComInitializationCount(), baseline + 2);
  }
  // Both clients went out of scope with the block, and each gave back its own.
  EXPECT_EQ(platform::ComInitializationCount(), baseline);

  WMI failed("ROOT\\NOSUCH");
  EXPECT_FALSE(failed.IsConnected());
  // The failed connection must not leave an initialisation behind.
  EXPECT_EQ(platform::ComInitializationCount(), baseline);
  EXPECT_FALSE(failed.ExecQuery("SELECT * FROM Win32_BaseBoard"));
  EXPECT_EQ(failed.GetValue("Product"), "");
  EXPECT_TRUE(failed.GetValues("Product").empty());
}

TEST_F(WmiClientTest, ADisconnectedClientUndoesItsInitialisationOnce) {
  const int baseline = platform::ComInitializationCount();
  {
    sys::WMIBase base(platform::kCimv2Namespace);
    // The base class does not connect on construction, so a query is refused until Connect is
    // called.
    EXPECT_FALSE(base.ExecQuery("SELECT * FROM Win32_OperatingSystem"));
    ASSERT_TRUE(base.Connect());
    // A second call succeeds without initialising again; the count below stays one above the
    // baseline.
    ASSERT_TRUE(base.Connect());
    EXPECT_EQ(platform::ComInitializationCount(), baseline + 1);
    base.Disconnect();
    EXPECT_EQ(platform::ComInitializationCount(), baseline);
  }
  // The destructor has run after the explicit Disconnect. Undoing the initialisation a second time
  // would leave the count below the baseline.
  EXPECT_EQ(platform::ComInitializationCount(), baseline);
}

TEST_F(WmiClientTest, AFixtureThatDoesNotParseFailsTheConnection) {
  // "number" is not a type the fixture format knows.
  SetFixture("[ROOT\\CIMV2 Win32_BaseBoard]\nProduct = number:1\n");
  WMI wmi(platform::kCimv2Namespace);
  EXPECT_FALSE(wmi.IsConnected());
  EXPECT_EQ(wmi.GetValue("Product"), "");
}

TEST_F(WmiClientTest, FixtureClassReplacesTheLinuxOneAndLanguageFollowsTheLocale) {
  SetFixture("[ROOT\\CIMV2 Win32_DiskDrive]\nPNPDeviceID = string:SCSI\\DISK&VEN_X\\1\nIndex = i4:3\n");
  ScopedEnv all("LC_ALL", "de_AT.UTF-8");
  WMI wmi(platform::kCimv2Namespace);
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_DiskDrive"));
  // Exactly one drive with index 3 shows that the fixture's object stands in place of the host's
  // drives and is not added to them.
  EXPECT_EQ(wmi.GetValues("Index"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(wmi.GetValue("PNPDeviceID"), "SCSI\\DISK&VEN_X\\1");
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_OperatingSystem"));
  // The locale de_AT.UTF-8 loses its character set and gets a hyphen.
  EXPECT_EQ(wmi.GetValue("MUILanguages"), "de-AT");
  // The Windows language number for German in Austria: sublanguage 3 times 1024 plus language 7
  // gives 3079.
  EXPECT_EQ(wmi.GetValue("OSLanguage"), "3079");
}

}  // namespace

namespace {

// With an emulated network the adapter classes describe its interfaces, by
// the GUIDs the emulated netsh lists; a GUID comes back in braces.
TEST_F(WmiClientTest, NetworkAdaptersOfTheEmulatedMachine) {
  platform::MakeDirectories(machine_.File("network"));
  testing_support::WriteTextFile(
      machine_.File("network/interfaces"),
      "vantrel-network 1\n"
      "interface\tWi-Fi\t3F2504E0-4F89-41D3-9A0C-0305E82C3301\t1\t1\t1\t0\t10.0.0.5/255.255.255.0,10.0.0.6/255.0.0.0"
      "\t10.0.0.1,10.0.0.2\t\t\t\n"
      "interface\tEthernet\tAAAAAAAA-0000-0000-0000-000000000001\t1\t0\t0\t1\t\t\t\t192.168.1.9/255.255.255.0\t192.168.1.1\n"
      "interface\tSpare\tBBBBBBBB-0000-0000-0000-000000000002\t0\t0\t0\t1\t\t\t\t192.168.2.9/255.255.255.0\t192.168.2.1\n");
  WMI wmi(platform::kCimv2Namespace);
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_NetworkAdapter"));
  EXPECT_EQ(wmi.GetValues("NetConnectionID"), (std::vector<std::string>{"Wi-Fi", "Ethernet", "Spare"}));
  EXPECT_EQ(wmi.GetValues("NetEnabled"), (std::vector<std::string>{"true", "true", "false"}));
  // Connected, media disconnected, disabled.
  EXPECT_EQ(wmi.GetValues("NetConnectionStatus"), (std::vector<std::string>{"2", "7", "0"}));

  // The Wi-Fi entry lists two addresses, masks and gateways, and only the first of each is read.
  // The second GUID is in lower case and must still match. The last one contains quotes: taken as
  // query syntax, its OR part would select other adapters, so empty answers show that it stayed a
  // plain value.
  struct Case {
    const char* guid;
    const char* address, *mask, *gateway, *dhcp;
  } const cases[] = {
      {"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}", "10.0.0.5", "255.255.255.0", "10.0.0.1", "false"},
      {"{aaaaaaaa-0000-0000-0000-000000000001}", "192.168.1.9", "255.255.255.0", "192.168.1.1", "true"},  // the lease
      {"{BBBBBBBB-0000-0000-0000-000000000002}", "", "", "", "true"},  // disabled: nothing in force
      {"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}' OR SettingID <> '", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guid);
    ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_NetworkAdapterConfiguration WHERE SettingID=" +
                              sys::WmiQuoteLiteral(c.guid)));
    EXPECT_EQ(wmi.GetValue("IPAddress"), c.address);
    EXPECT_EQ(wmi.GetValue("IPSubnet"), c.mask);
    EXPECT_EQ(wmi.GetValue("DefaultIPGateway"), c.gateway);
    // This separates the last two rows: a disabled adapter still answers "true", while a GUID that
    // matches no adapter gives empty text.
    EXPECT_EQ(wmi.GetValue("DHCPEnabled"), c.dhcp);
  }
}

}  // namespace

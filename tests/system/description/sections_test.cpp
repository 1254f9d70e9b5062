// The gathered sections, each from a machine root made for the case.
#include <gtest/gtest.h>

#include "description_test_support.h"
#include "platform/emulated_power_schemes.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "support/test_environment.h"
#include "system/description/sys_des_controller.h"

namespace {

using description_test::CapturedLog;
using description_test::ParseText;
using platform::RegValue;
using sys::SysDesController;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

// Exercises the section writers of SysDesController against an emulated machine kept in a
// temporary folder. Most tests first put facts into that machine, as text files below windows/ and
// power/ or as registry values, then call Add... writers on a controller and read the resulting
// nodes back by XPath. The controller gets no path from the tests; the VANTREL_MACHINE environment
// variable points at the folder. Facts must be in place before the writer that needs them runs.
// Because writers append, a test that changes the facts takes a new controller to look at the
// second outcome.
class SectionsTest : public ::testing::Test {
 protected:
  // The folder has to exist before the two files can be written into it. The identity is Windows
  // 10, build 19045; tests about another Windows version overwrite this file before calling the
  // writers, and tests about WMI facts overwrite the other.
  void SetUp() override {
    platform::MakeDirectories(machine_.File("windows"));
    WriteTextFile(machine_.File("windows/identity"), "major_version=10\nminor_version=0\nbuild_number=19045\n");
    WriteTextFile(machine_.File("windows/wmi"), "");
  }
  // A controller editing an empty description.
  std::unique_ptr<SysDesController> Controller() {
    // The parsed document is a local that goes out of scope on return, while the tests go on using
    // the controller's document. The controller must therefore not depend on this local staying
    // alive.
    auto stored = ParseText("<MsInfo/>");
    return std::make_unique<SysDesController>(stored->GetRoot());
  }
  // Reads one node, so where a section occurs several times the path must carry an index or a
  // predicate, or the first one answers. Tests that need to know whether a section exists at all
  // ask IsOk() or count nodes instead.
  std::string Text(SysDesController& c, const std::string& path) { return c.document()->XPath(path).GetContent(); }
  // ASSERT_TRUE returns from this helper alone: a failed registry write marks the test as failed,
  // but the test body carries on with its next line.
  void Set(const std::string& key, const std::string& name, const RegValue& value) {
    ASSERT_TRUE(registry_.SetValue(key, name, value).ok());
  }

  // Must stay the first member, because the two below are initialised from its path. Destruction
  // runs in reverse, so the registry object and the environment setting are gone before the folder
  // object is.
  TempDir machine_;
  ScopedEnv machine_env_{"VANTREL_MACHINE", machine_.path()};
  platform::Registry registry_{machine_.path()};
};

// The root element here is Results, so no writer has an MsInfo element to append to. The calls
// must leave the document as it was rather than create one.
TEST_F(SectionsTest, WritersSkipADocumentWithoutMsInfoAndChooseTheNullReader) {
  auto stored = ParseText("<Results><x/></Results>");
  SysDesController c(stored->GetRoot());
  // The cast also proves that reader() is not null: the controller supplies an object of the null
  // type, so there is something to call even for a foreign document.
  EXPECT_NE(dynamic_cast<sys::SysDesParseNULL*>(c.reader()), nullptr);
  c.AddKeyboard();
  c.AddHDVideoCapture();
  c.AddDiskDrivePolicies();
  c.AddVolumesInfo();
  c.AddDarkMode("Enabled", "True", "True", "True", "True");
  // Comparing the whole text catches a section added anywhere. The input's <x/> comes back as
  // <x></x>, which is a difference in spelling and not in content.
  EXPECT_EQ(c.document()->ToString(true), "<Results><x></x></Results>");
  EXPECT_EQ(c.version(), "");
}

TEST_F(SectionsTest, RegistryDrivenSections) {
  // The preload entry 00000409 leads to the language entry named 0409, its last four digits. The
  // text found there is expected back whole, with its semicolon and ampersand.
  Set("HKCU\\Keyboard Layout\\Preload", "1", RegValue::String("00000409"));
  Set("HKLM\\SOFTWARE\\Classes\\MIME\\Database\\Rfc1766", "0409", RegValue::String("en-us;English & more"));
  Set("HKLM\\SOFTWARE\\Microsoft\\DirectX", "Version", RegValue::String("4.09.00.0904"));
  // Here the key names are the data, with no values beneath them. Of the three, Standards must be
  // left out, while v2.0 and V4.0 both count, so the case of the leading letter does not matter
  // and is kept in the output.
  registry_.CreateKey("HKLM\\Software\\Microsoft\\.NETFramework\\Policy\\v2.0");
  registry_.CreateKey("HKLM\\Software\\Microsoft\\.NETFramework\\Policy\\Standards");
  registry_.CreateKey("HKLM\\Software\\Microsoft\\.NETFramework\\Policy\\V4.0");
  Set("HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", RegValue::Dword(0x26));
  Set("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VisualEffects", "VisualFXSetting", RegValue::Dword(2));
  Set("HKCU\\Software\\Microsoft\\Windows\\DWM", "EnableAeroPeek", RegValue::Dword(1));
  Set("HKCU\\Software\\Microsoft\\Windows\\DWM", "ColorizationOpaqueBlend", RegValue::Dword(1));
  // The length is passed explicitly because the bytes are binary data and not text.
  // RegistryFallbacks stores the first three of these same bytes and expects Unknown, so a shorter
  // mask is not evaluated.
  Set("HKCU\\Control Panel\\Desktop", "UserPreferencesMask", RegValue::Binary(std::string("\x9e\x1e\x07\x80", 4)));
  Set("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", "ThemeActive", RegValue::String("1"));
  auto c = Controller();
  c->AddKeyboard();
  c->AddDirectX();
  c->AddDotNet();
  c->AddVisualEffects();
  c->AddProcessorScheduling();
  EXPECT_EQ(Text(*c, "/MsInfo/keyboard/language"), "en-us;English & more");
  EXPECT_EQ(Text(*c, "/MsInfo/DirectX/version"), "DirectX 9.0c");
  core::Xml2NodeArray versions = c->document()->SelectNodes("/MsInfo/DotNet/version");
  // An ASSERT and not an EXPECT, so that a wrong count ends the test before the array is indexed.
  ASSERT_EQ(versions.Count(), 2u);
  EXPECT_EQ(versions[0].GetContent(), "Version: v2.0");
  EXPECT_EQ(versions[1].GetContent(), "Version: V4.0");
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/VisualFXSetting"), "Adjust for best performance");
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/EnableAeroPeek"), "Enabled");
  // The sense is turned round: ColorizationOpaqueBlend was set to 1, and an opaque blend means
  // that transparency is off.
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/EnableTransparentGlass"), "Disabled");
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/EnableVisualStyles"), "Enabled");
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/ThemeActive"), "Enabled");
  EXPECT_EQ(Text(*c, "/MsInfo/ProcessorScheduling/QuantumDuration"), "Long");
  EXPECT_EQ(Text(*c, "/MsInfo/ProcessorScheduling/QuantumVariation"), "Variable");
  EXPECT_EQ(Text(*c, "/MsInfo/ProcessorScheduling/ForegroundBoostPriority"), "High");
}

// The same writers on a machine that lacks nearly all of the values. The two that are set are
// malformed: a mask one byte short and a ThemeActive that is not a number. Sections are still
// written, with a fallback text chosen per field.
TEST_F(SectionsTest, RegistryFallbacks) {
  Set("HKCU\\Control Panel\\Desktop", "UserPreferencesMask", RegValue::Binary(std::string("\x9e\x1e\x07", 3)));
  Set("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", "ThemeActive", RegValue::String("x"));
  auto c = Controller();
  c->AddKeyboard();
  c->AddDirectX();
  c->AddDotNet();
  c->AddVisualEffects();
  c->AddProcessorScheduling();
  // With no preload entry there is no language child, not even one saying unknown.
  EXPECT_EQ(c->document()->XPath("/MsInfo/keyboard").GetChildCount(), 0);
  EXPECT_EQ(Text(*c, "/MsInfo/DirectX/version"), "unknown");
  EXPECT_TRUE(c->document()->XPath("/MsInfo/DotNet").IsOk());
  // A missing VisualFXSetting falls back to the first choice of the Windows dialog, unlike the
  // neighbouring fields, which fall back to Unknown.
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/VisualFXSetting"), "Let Windows choose what's best for my computer");
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/EnableAeroPeek"), "Unknown");
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/EnableVisualStyles"), "Unknown");
  EXPECT_EQ(Text(*c, "/MsInfo/VisualEffects/ThemeActive"), "Unknown");
  EXPECT_EQ(Text(*c, "/MsInfo/ProcessorScheduling/QuantumDuration"), "Unknown");
  // A writer called twice appends twice.
  c->AddDirectX();
  // One section comes from the call near the top of the test and one from the call just above.
  // Nothing replaces or merges an earlier section, so code that wants a single one must call the
  // writer once per document.
  EXPECT_EQ(c->document()->SelectNodes("/MsInfo/DirectX").Count(), 2u);
}

TEST_F(SectionsTest, ProxyAddressesAreData) {
  // The address contains an ampersand and angle brackets, which are markup in XML. It has to be
  // stored as text content; pasted into the document as raw XML it would break the document or
  // change its structure.
  WriteTextFile(machine_.File("windows/internet"),
                "flags=14\nautoconfig_url=http://proxy.example/pac?a=1&b=<2>\nproxy_server=proxy:8080\n");
  auto c = Controller();
  c->AddInternetProxy();
  EXPECT_EQ(Text(*c, "/MsInfo/InternetProxy/AutoDetect"), "Enabled");
  EXPECT_EQ(Text(*c, "/MsInfo/InternetProxy/AutoProxy"), "Enabled");
  EXPECT_EQ(Text(*c, "/MsInfo/InternetProxy/AutoProxySettings/Address"), "http://proxy.example/pac?a=1&b=<2>");
  EXPECT_EQ(Text(*c, "/MsInfo/InternetProxy/ProxyServer"), "Enabled");
  EXPECT_EQ(Text(*c, "/MsInfo/InternetProxy/ProxyServerSettings/Address"), "proxy:8080");
  // The text survives a round trip through the stored form.
  auto stored = ParseText(c->GetXml());
  // The first checks read the document in memory, where a missing escape would not show.
  // Serialising and parsing again fails here if GetXml() leaves the ampersand or the brackets
  // unescaped.
  EXPECT_EQ(stored->XPath("/MsInfo/InternetProxy/AutoProxySettings/Address").GetContent(),
            "http://proxy.example/pac?a=1&b=<2>");
}

TEST_F(SectionsTest, CollectorSectionsFromTheMachinesDevicesAndDisks) {
  // Three disks with Index 0, 1 and 2. The one with Index 1 must not appear in the output, hence
  // its model name Hidden, and the others keep their own index instead of being renumbered.
  WriteTextFile(machine_.File("windows/wmi"),
                "[ROOT\\CIMV2 Win32_DiskDrive]\nPNPDeviceID = string:SCSI\\DISK&VEN_A&PROD_B\\0\nName = string:D0\n"
                "Index = i4:0\nModel = string:Model & Co\n"
                "[ROOT\\CIMV2 Win32_DiskDrive]\nPNPDeviceID = string:\nName = string:D1\nIndex = i4:1\nModel = string:Hidden\n"
                "[ROOT\\CIMV2 Win32_DiskDrive]\nPNPDeviceID = string:USB\\X\nName = string:D2\nIndex = i4:2\nModel = string:M2\n");
  // The key path is the first disk's PNPDeviceID set between Enum and Device Parameters\Disk. The
  // id in the WMI text and the one in this path must stay identical, or the policy is not found.
  Set("HKLM\\SYSTEM\\CurrentControlSet\\Enum\\SCSI\\DISK&VEN_A&PROD_B\\0\\Device Parameters\\Disk",
      "UserWriteCacheSetting", RegValue::Dword(1));
  Set("HKLM\\SYSTEM\\CurrentControlSet\\Enum\\SCSI\\DISK&VEN_A&PROD_B\\0\\Device Parameters\\Disk",
      "CacheIsPowerProtected", RegValue::Dword(0));
  // Three tuners for three outcomes: one with a name, one without, which is listed as
  // UnspecifiedName, and one that cannot be bound, which is dropped. That is why two names are
  // expected below.
  WriteTextFile(machine_.File("windows/devices"),
                "[KSCATEGORY_BDA_NETWORK_TUNER Device]\nFriendlyName = string:Tuner & Co\n"
                "[KSCATEGORY_BDA_NETWORK_TUNER Device]\n"
                "[KSCATEGORY_BDA_NETWORK_TUNER Device]\nBindFails = bool:true\n");
  auto c = Controller();
  c->AddHDVideoCapture();
  c->AddDiskDrivePolicies();
  core::Xml2NodeArray tuners = c->document()->SelectNodes("/MsInfo/HDVideoCapture/item/Name");
  ASSERT_EQ(tuners.Count(), 2u);
  EXPECT_EQ(tuners[0].GetContent(), "Tuner & Co");
  EXPECT_EQ(tuners[1].GetContent(), "UnspecifiedName");
  core::Xml2NodeArray disks = c->document()->SelectNodes("/MsInfo/DiskDrivePolicies/Disk");
  ASSERT_EQ(disks.Count(), 2u);
  EXPECT_EQ(disks[0].GetAttribute("Model"), "Model & Co");
  EXPECT_EQ(Text(*c, "/MsInfo/DiskDrivePolicies/Disk[@Index='0']/UserWriteCacheSetting"), "Enabled");
  EXPECT_EQ(Text(*c, "/MsInfo/DiskDrivePolicies/Disk[@Index='0']/CacheIsPowerProtected"), "Disabled");
  // The disk with Index 2 has no registry values, and that reads as Default. It is kept apart from
  // Disabled, which the first disk reports for a stored 0.
  EXPECT_EQ(Text(*c, "/MsInfo/DiskDrivePolicies/Disk[@Index='2']/CacheIsPowerProtected"), "Default");

  // No tuner: the section is there, empty. A failed WMI query: no policies.
  WriteTextFile(machine_.File("windows/devices"), "");
  WriteTextFile(machine_.File("windows/wmi"), "broken");
  // A new controller, since the first one's document already holds these sections. The facts have
  // changed in between, so results remembered from the first run would make the checks below fail.
  auto empty = Controller();
  empty->AddHDVideoCapture();
  empty->AddDiskDrivePolicies();
  EXPECT_EQ(empty->document()->XPath("/MsInfo/HDVideoCapture").GetChildCount(), 0);
  EXPECT_FALSE(empty->document()->XPath("/MsInfo/DiskDrivePolicies").IsOk());
}

TEST_F(SectionsTest, GraphicsFromDxgiOnVersionSixOnly) {
  // The middle adapter fails when asked for its description and must be skipped without ending the
  // listing: the integrated one after it is still expected, as item 2.
  WriteTextFile(machine_.File("windows/dxgi"),
                "[DXGI Adapter]\nDescription = string:Discrete GPU\nDedicatedVideoMemory = i8:2147483648\n"
                "DedicatedSystemMemory = i8:0\nSharedSystemMemory = i8:0\n"
                "[DXGI Adapter]\nDescription = string:Broken\nGetDescFails = bool:true\n"
                "[DXGI Adapter]\nDescription = string:Integrated\nDedicatedVideoMemory = i8:0\n"
                "DedicatedSystemMemory = i8:134217728\nSharedSystemMemory = i8:1073741824\n");
  auto windows10 = Controller();
  windows10->AddGraphics();
  // Windows 10 never asks DXGI; the empty report has no display entries.
  EXPECT_FALSE(windows10->document()->XPath("/MsInfo/graphics").IsOk());

  // Version 6.1 takes the place of the fixture's 10.0 while the adapter list stays the same, so
  // the version alone decides the different outcome.
  WriteTextFile(machine_.File("windows/identity"), "major_version=6\nminor_version=1\nbuild_number=7601\n");
  auto windows7 = Controller();
  windows7->AddGraphics();
  core::Xml2NodeArray items = windows7->document()->SelectNodes("/MsInfo/graphics/item");
  ASSERT_EQ(items.Count(), 2u);
  // Bytes are reported in units of 1048576: 2147483648 / 1048576 = 2048. In the same way the
  // integrated adapter's 134217728 becomes 128. XPath positions count from 1.
  EXPECT_EQ(Text(*windows7, "/MsInfo/graphics/item[1]/DedicatedVideoMemory"), "2048");
  EXPECT_EQ(Text(*windows7, "/MsInfo/graphics/item[1]/Discrete"), "true");
  // The integrated adapter has no dedicated video memory, and its dedicated system memory does not
  // make it count as discrete.
  EXPECT_EQ(Text(*windows7, "/MsInfo/graphics/item[2]/Discrete"), "false");
  EXPECT_EQ(Text(*windows7, "/MsInfo/graphics/item[2]/DedicatedSystemMemory"), "128");
}

TEST_F(SectionsTest, MemoryBoardLanguageAndVolumes) {
  // The order and the gaps are deliberate. Volume b comes before a, so the sorting shows; volume c
  // has no encryption entry, so it must be left out; encryption entry zz has no volume, so it must
  // be logged. The two MUILanguages lines form one array, of which the first element is the one
  // reported.
  WriteTextFile(machine_.File("windows/wmi"),
                "[ROOT\\CIMV2 Win32_PhysicalMemory]\nCapacity = string:8589934592\nSpeed = i4:3200\nConfiguredClockSpeed = null\n"
                "[ROOT\\CIMV2 Win32_PhysicalMemory]\nCapacity = string:4294967296\nSpeed = null\nConfiguredClockSpeed = null\n"
                "[ROOT\\CIMV2 Win32_BaseBoard]\nProduct = string:B & B\nManufacturer = string:M\nSerialNumber = string:S\nVersion = string:V\n"
                "[ROOT\\CIMV2 Win32_OperatingSystem]\nMUILanguages = string[]:fr-FR\nMUILanguages = string[]:en-US\nOSLanguage = i4:1036\n"
                "[ROOT\\CIMV2 Win32_Volume]\nDeviceID = string:\\\\?\\Volume{b}\\\nName = string:\\\\?\\Volume{b}\\\nDriveLetter = null\n"
                "Capacity = string:100\nLabel = string:STICK\nBootVolume = bool:false\n"
                "[ROOT\\CIMV2 Win32_Volume]\nDeviceID = string:\\\\?\\Volume{a}\\\nName = string:C:\\\nDriveLetter = string:C:\n"
                "Capacity = string:200\nLabel = null\nBootVolume = bool:true\n"
                "[ROOT\\CIMV2 Win32_Volume]\nDeviceID = string:\\\\?\\Volume{c}\\\nName = string:D:\\\nDriveLetter = string:D:\n"
                "Capacity = string:300\n"
                "[ROOT\\CIMV2\\SECURITY\\MICROSOFTVOLUMEENCRYPTION Win32_EncryptableVolume]\nDeviceID = string:\\\\?\\Volume{b}\\\n"
                "ConversionStatus = i4:5\nEncryptionMethod = i4:5\nProtectionStatus = i4:5\nVolumeType = i4:5\n"
                "[ROOT\\CIMV2\\SECURITY\\MICROSOFTVOLUMEENCRYPTION Win32_EncryptableVolume]\nDeviceID = string:\\\\?\\Volume{a}\\\n"
                "ConversionStatus = string:\nEncryptionMethod = i4:0\nProtectionStatus = i4:2\nVolumeType = i4:0\n"
                "[ROOT\\CIMV2\\SECURITY\\MICROSOFTVOLUMEENCRYPTION Win32_EncryptableVolume]\nDeviceID = string:\\\\?\\Volume{zz}\\\n");
  auto c = Controller();
  // Has to exist before the writers run, as the message checked at the end is logged during
  // AddVolumesInfo().
  CapturedLog log;
  c->AddOSLanguage();
  c->AddMemoryInfo();
  c->AddMotherboard();
  c->AddVolumesInfo();
  EXPECT_EQ(Text(*c, "/MsInfo/OSLanguage/Lang"), "fr-FR");
  EXPECT_EQ(Text(*c, "/MsInfo/OSLanguage/LCID"), "1036");
  // Two memory rows give two channels, with Ids that start at 1. A null speed becomes Unknown
  // without a unit, whereas a present one gets MHz appended. The capacity stays the plain number
  // of bytes.
  EXPECT_EQ(Text(*c, "/MsInfo/MemoryInfo/Channels"), "2");
  EXPECT_EQ(Text(*c, "/MsInfo/MemoryInfo/Channel[@Id='1']/Speed"), "3200 MHz");
  EXPECT_EQ(Text(*c, "/MsInfo/MemoryInfo/Channel[@Id='1']/ConfiguredClockSpeed"), "Unknown");
  EXPECT_EQ(Text(*c, "/MsInfo/MemoryInfo/Channel[@Id='2']/Speed"), "Unknown");
  EXPECT_EQ(Text(*c, "/MsInfo/MemoryInfo/Channel[@Id='2']/Capacity"), "4294967296");
  EXPECT_EQ(Text(*c, "/MsInfo/Motherboard/Product"), "B & B");
  EXPECT_EQ(c->reader()->GetMemorySize(), "");  // the tool's part is missing
  // Volumes in device-id order; only those BitLocker lists; an unknown one logged.
  core::Xml2NodeArray volumes = c->document()->SelectNodes("/MsInfo/VolumeInfo");
  ASSERT_EQ(volumes.Count(), 2u);
  // Volume a is now first although it was listed second, because the order follows the device id
  // and not the WMI listing.
  EXPECT_EQ(volumes[0].GetAttribute("VolumeLetter"), "C:");
  // Its label is null, and the fallback is spelled UnKnown here. The reader's BitLocker text
  // further down uses Unknown, so the two spellings must not be unified on one side alone.
  EXPECT_EQ(volumes[0].GetAttribute("VolumeUse"), "UnKnown");
  EXPECT_EQ(volumes[0].GetAttribute("VolumeType"), "OS Volume");
  EXPECT_EQ(volumes[0].GetAttribute("BootVolume"), "true");
  // Without a drive letter the volume's path stands in. Name and DeviceID hold the same text for
  // this volume, so the check does not tell which of them is used.
  EXPECT_EQ(volumes[1].GetAttribute("VolumeLetter"), "\\\\?\\Volume{b}\\");
  EXPECT_EQ(volumes[1].GetAttribute("VolumeUse"), "STICK");
  EXPECT_EQ(c->reader()->GetBitLocker(), "Volume C: Unknown");
  EXPECT_EQ(Text(*c, "/MsInfo/VolumeInfo[1]/Item[@Name='Conversion Status']/@Value"), "FullyDecrypted");
  // Volume b has the code 5 in all four encryption fields. For the conversion status and the
  // encryption method 5 has a name; for the protection status and the volume type it has none and
  // must give UnKnown.
  struct Item {
    const char* name;
    const char* value;
  } const items[] = {{"Size", "100"}, {"Conversion Status", "DecryptionPaused"}, {"Encryption Method", "HARDWARE_ENCRYPTION"},
                     {"Protection Status", "UnKnown"}, {"Volume", "UnKnown"}};
  for (const Item& item : items) {
    // The volume type is an attribute of VolumeInfo itself and not an Item child, so this row is
    // checked separately and skips the lookup below.
    if (std::string(item.name) == "Volume") {
      EXPECT_EQ(volumes[1].GetAttribute("VolumeType"), item.value);
      continue;
    }
    // The path is relative and starts from the second volume. An absolute path would also match
    // the Item of the first volume, which has the same name.
    EXPECT_EQ(c->document()->XPath(volumes[1], std::string("Item[@Name='") + item.name + "']").GetAttribute("Value"),
              item.value)
        << item.name;
  }
  EXPECT_TRUE(log.Contains("SysDesController::AddVolumesInfo: wmic volume description returned invalid results"));
}

TEST_F(SectionsTest, PowerAndSecuritySections) {
  // The plan in force is the power schemes' active one; a stale registry
  // value naming another plan does not count.
  const std::string balanced = "381b4222-f694-41f0-9685-ff5bb260df2e";
  const std::string custom_plan = "12345678-0000-0000-0000-000000000000";
  platform::MakeDirectories(machine_.File("power"));
  // Fields are separated by tabs, and their positions matter. In the value line the setting for
  // mains power is 2 and the one for battery is left empty, which is why the AC node is expected
  // to read 2 and the DC node to have no text.
  WriteTextFile(machine_.File("power/schemes"),
                "vantrel-power-schemes 1\nactive\t" + balanced + "\nscheme\t" + balanced +
                    "\tAusgewogen & mehr\t\nscheme\t" + custom_plan + "\tMein Plan\t\nvalue\t" + balanced +
                    "\t501a4d13-42af-4429-9fd1-a8218c268e20\tee12f906-d277-404b-b6da-e5fa1a576df5\t2\t\n");
  Set("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes", "ActivePowerScheme",
      RegValue::String("{" + custom_plan + "}"));
  // This entry makes the balanced plan one that the Flyout key names. The custom plan gets no such
  // entry, which the last part of the test relies on.
  Set("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Applets\\SysTray\\BattMeter\\Flyout", balanced,
      RegValue::String(balanced));
  Set("HKLM\\SYSTEM\\ControlSet001\\Control\\Power\\User\\PowerSchemes", "ActiveOverlayAcPowerScheme",
      RegValue::String("00000000-0000-0000-0000-000000000000"));
  Set("HKLM\\System\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\HypervisorEnforcedCodeIntegrity", "Enabled",
      RegValue::Dword(1));
  Set("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "UBR", RegValue::Dword(2364));
  // A desktop: mains power online, no battery.
  TempDir supplies;
  platform::MakeDirectories(supplies.File("AC"));
  WriteTextFile(supplies.File("AC/type"), "Mains\n");
  WriteTextFile(supplies.File("AC/online"), "1\n");
  // Declared after the folder it names, so the environment variable is restored before the folder
  // object is destroyed. It redirects the lookup of power supplies away from those of the computer
  // running the test.
  ScopedEnv supply_root("VANTREL_POWER_SUPPLY_ROOT", supplies.path());
  auto c = Controller();
  c->AddPowerPolicy();
  c->AddOSInformation();
  c->AddPowerScheme();
  c->AddTamperProtection();
  c->AddPowerSource();
  c->AddMemoryIntegrity();
  c->AddWindowsSecurityCenter();
  EXPECT_EQ(Text(*c, "/MsInfo/PowerPolicy/Active"), "Ausgewogen & mehr");
  EXPECT_EQ(Text(*c, "/MsInfo/PowerPolicy/PCIExpress/LinkStatePowerManagementAC"), "2");
  EXPECT_EQ(Text(*c, "/MsInfo/PowerPolicy/PCIExpress/LinkStatePowerManagementDC"), "");
  // The number comes from the UBR value and not from the identity file, whose build number is
  // 19045.
  EXPECT_EQ(Text(*c, "/MsInfo/OSInformation/OSBuildNumber"), "2364");
  EXPECT_EQ(Text(*c, "/MsInfo/ActiveOverlayPowerScheme/PowerType"), "AC");
  EXPECT_EQ(Text(*c, "/MsInfo/ActiveOverlayPowerScheme/PowerPlanMode"), "Balanced");
  EXPECT_EQ(Text(*c, "/MsInfo/ActiveOverlayPowerScheme/PowerSliderPosition"), "Better Performance");
  EXPECT_EQ(Text(*c, "/MsInfo/TamperProtection/State"), "Not Available");
  EXPECT_EQ(Text(*c, "/MsInfo/PowerSource/Status"), "AC");
  EXPECT_EQ(Text(*c, "/MsInfo/MemoryIntegrity/Enabled"), "Enabled");
  EXPECT_EQ(Text(*c, "/MsInfo/WindowsSecurityCenter/State"), "Enabled");

  // The same on Windows 11: the all-zero overlay is "Balanced".
  WriteTextFile(machine_.File("windows/identity"), "major_version=10\nminor_version=0\nbuild_number=22621\n");
  // The overlay value in the registry is untouched. The same value was called Better Performance
  // for build 19045 and is called Balanced for 22621, so the wording depends on the build.
  auto w11 = Controller();
  w11->AddPowerScheme();
  EXPECT_EQ(Text(*w11, "/MsInfo/ActiveOverlayPowerScheme/PowerSliderPosition"), "Balanced");
  // A plan the Flyout key does not name.
  ASSERT_TRUE(platform::EmulatedPowerSchemes(machine_.path()).SetActive(custom_plan).ok());
  // Power schemes are switched through the emulated store, so a new controller must now report the
  // custom plan. The link state value was stored for the balanced plan alone and must not carry
  // over.
  auto custom = Controller();
  custom->AddPowerScheme();
  custom->AddPowerPolicy();
  EXPECT_EQ(Text(*custom, "/MsInfo/PowerPolicy/Active"), "Mein Plan");
  EXPECT_EQ(Text(*custom, "/MsInfo/PowerPolicy/PCIExpress/LinkStatePowerManagementAC"), "");
  EXPECT_EQ(Text(*custom, "/MsInfo/ActiveOverlayPowerScheme/PowerPlanMode"), "Unknown");
  // The overlay value is still set, but the slider position is not derived from it once the active
  // plan is not one the Flyout key names.
  EXPECT_EQ(Text(*custom, "/MsInfo/ActiveOverlayPowerScheme/PowerSliderPosition"), "Not Applicable");
}

// Covers how the Windows and app settings combine. Equal True or False values give a short state,
// and mixed ones spell out both modes. The lower-case true in the last row counts as Light, so the
// comparison is exact and case-sensitive.
TEST_F(SectionsTest, DarkModeStates) {
  struct Case {
    const char* windows;
    const char* apps;
    const char* state;
  } const cases[] = {
      {"True", "True", "Enabled/Enabled"},
      {"False", "False", "Enabled/Disabled"},
      {"True", "False", "Enabled/Custom; Windows Mode: Dark; App Mode: Light"},
      {"true", "True", "Enabled/Custom; Windows Mode: Light; App Mode: Dark"},
  };
  auto c = Controller();
  // The calls share one document and each appends a DarkMode section, so the sections come in the
  // order of the table. The first argument becomes the part of the state before the slash.
  for (const Case& k : cases) c->AddDarkMode("Enabled", k.windows, k.apps, "True", "False");
  core::Xml2NodeArray states = c->document()->SelectNodes("/MsInfo/DarkMode/State");
  // The 4 here and in the loop is the number of rows in the table; a new row needs both changed.
  ASSERT_EQ(states.Count(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(states[i].GetContent(), cases[i].state);
  EXPECT_EQ(Text(*c, "/MsInfo/DarkMode/AcrobatUsesDarkTheme"), "True");
  // With four sections present the reader answers from the first, which belongs to the first row.
  EXPECT_EQ(c->reader()->GetDarkMode(), "Enabled/Enabled");
}

}  // namespace

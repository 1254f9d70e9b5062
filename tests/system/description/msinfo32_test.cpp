/*
 * Checks the readers that answer questions about a system description held as an XML document.
 * MSInfo32 looks its answers up in a document it borrows, and SysDesParseNULL gives fixed answers
 * whatever the document holds. Plain lookups are compared with xmllint's reading of the same
 * fixture, while composed answers, lists and missing facts are compared with literal values. Small
 * documents written in the tests cover what the fixture cannot, such as sections added or absent.
 * One method, AddGraphicsFromDisplay, writes to the document, so its results are read from there.
 */
#include "system/description/msinfo32.h"

#include <gtest/gtest.h>

#include "description_test_support.h"
#include "support/process.h"

namespace {

using description_test::CapturedLog;
using description_test::FixturePath;
using description_test::LoadFixture;
using description_test::ParseText;
using sys::MSInfo32;

// xmllint's reading of one XPath string over the fixture.
std::string Xmllint(const std::string& expression) {
  // The string() wrapper gives the first match's text, or an empty text when nothing matches. The
  // arguments go as a list, so the double quotes that Summary puts in the expression need no
  // escaping.
  auto result = testing_support::RunProcess({"xmllint", "--xpath", "string(" + expression + ")", FixturePath("description.xml")});
  std::string text = result.output;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Selects by the Item child's text and then steps to the Value beside it, since the report names
// its facts in text and not by element names.
std::string Summary(const std::string& item) {
  return "/MsInfo/Category[@name=\"System Summary\"]/Data[Item=\"" + item + "\"]/Value";
}

TEST(MSInfo32Test, SingleLookupAnswersAgreeWithXmllint) {
  auto document = LoadFixture("description.xml");
  ASSERT_TRUE(document->IsOk());
  MSInfo32 reader(document.get());
  // The answers are taken while the table is built, so each row already holds plain text and only
  // xmllint runs in the loop.
  struct Case {
    std::string answer;
    std::string expression;
  } const cases[] = {
      {reader.GetBIOS(), Summary("BIOS Version/Date")},
      {reader.GetOSName(), Summary("OS Name")},
      {reader.GetProcessor(), Summary("Processor")},
      {reader.GetBaseBoardManufacturer(), Summary("BaseBoard Manufacturer")},
      {reader.GetAvailablePhysicalMemory(), Summary("Available Physical Memory")},
      {reader.GetHardwareAbstractionLayer(), Summary("Hardware Abstraction Layer")},
      {reader.GetSecureBootState(), Summary("Secure Boot State")},
      {reader.GetMotherboard(), "/MsInfo/Motherboard/Product"},
      {reader.GetOSLanguage(), "/MsInfo/OSLanguage/Lang"},
      {reader.GetActivePowerPlan(), "/MsInfo/PowerPolicy/Active"},
      {reader.GetPowerSliderPosition(), "/MsInfo/ActiveOverlayPowerScheme/PowerSliderPosition"},
      {reader.GetMemoryIntegrity(), "/MsInfo/MemoryIntegrity/Enabled"},
      {reader.GetVisualFXSetting(), "/MsInfo/VisualEffects/VisualFXSetting"},
      {reader.GetDesktopComposition(), "/MsInfo/VisualEffects/EnableDesktopComposition"},
      {reader.GetPowerSource(), "/MsInfo/PowerSource/Status"},
      {reader.GetTamperProtection(), "/MsInfo/TamperProtection/State"},
      {reader.GetDarkMode(), "/MsInfo/DarkMode/State"},
      {reader.GetWindowsDefenderAntivirus(), "/MsInfo/WindowsDefenderAntivirus/State"},
      {reader.GetWindowsSecurityCenter(), "/MsInfo/WindowsSecurityCenter/State"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, Xmllint(c.expression)) << c.expression;
  // Values are data: the "&" comes back as written.
  EXPECT_EQ(reader.GetProcessor(), "Intel(R) Core(TM) i7 & Co, 2904 Mhz, 4 Core(s), 8 Logical Processor(s)");
  // Two empty texts would agree as well, so literal values here show that the lookups do find
  // something.
  EXPECT_EQ(reader.GetSecureBootState(), "On");
}

// These answers are more than one node's text: they join several facts, turn a text into a number
// or reword it. They have no single XPath to compare with, so the expected values are written out
// for the fixture.
TEST(MSInfo32Test, ComposedAnswers) {
  auto document = LoadFixture("description.xml");
  MSInfo32 reader(document.get());
  EXPECT_EQ(reader.GetMemorySize(), "8.00 GB, 1 Channel, 2667 MHz");
  EXPECT_EQ(reader.GetTotalPhysicalMemoryMB(), 8040);
  EXPECT_EQ(reader.GetOSVersion(), "10.0.18363.418");
  EXPECT_EQ(reader.GetBitLocker(), "Volume C: Protection Off");
  EXPECT_EQ(reader.GetScreenResolution(), "1920 x 1080 x 60 hertz");
  EXPECT_EQ(reader.GetVirtualization(), "Enabled in firmware");
  EXPECT_EQ(reader.GetVirtualMemory(), "9.75 GB Total, 8.45 GB Free");
  EXPECT_EQ(reader.GetVirtualizationBasedSecurity(), "Enabled");
  EXPECT_TRUE(reader.HasHDVideoCapture());
  // GetProcessors lists both packages in document order, whereas GetProcessor answers with the
  // first alone.
  EXPECT_EQ(reader.GetProcessors(),
            (std::vector<std::string>{"Intel(R) Core(TM) i7 & Co, 2904 Mhz, 4 Core(s), 8 Logical Processor(s)",
                                      "Second package"}));
  EXPECT_EQ(reader.GetNotAvailableText(), "Not Available");
  EXPECT_FALSE(reader.GetReservedFlag());
  EXPECT_EQ(reader.GetReservedNumber(), -1);
  // Indexes 2 and -1 answer "Unknown" for both facts, the same text that index 0 gives in an empty
  // description, so a caller may ask for an index without checking its range.
  struct Disk {
    int index;
    const char* caching;
    const char* protection;
  } const disks[] = {{0, "Enabled", "Disabled"}, {1, "Disabled", "Default"}, {2, "Unknown", "Unknown"}, {-1, "Unknown", "Unknown"}};
  for (const Disk& d : disks) {
    EXPECT_EQ(reader.GetDriveWriteCaching(d.index), d.caching) << d.index;
    EXPECT_EQ(reader.GetDrivePowerProtected(d.index), d.protection) << d.index;
  }
}

// The report lists a device's facts as a flat run of items, so where one device ends and the next
// begins has to be worked out from the item names. Each list getter does that and appends what it
// finds.
TEST(MSInfo32Test, DeviceRecordsGroupTheFlatItems) {
  auto document = LoadFixture("description.xml");
  MSInfo32 reader(document.get());
  // The list starts with an entry to show that the getter appends and does not clear. A caller
  // that reuses a list therefore keeps the old entries, and here versions[0] belongs to names[1].
  std::vector<std::string> names{"kept"}, versions;
  ASSERT_TRUE(reader.GetDisplayAdapters(&names));
  ASSERT_TRUE(reader.GetDisplayDriverVersions(&versions));
  // The trailing lone "Name" starts no stored record; item names match case.
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "Adapter One", "Adapter Two"}));
  EXPECT_EQ(versions, (std::vector<std::string>{"1.0", "2.0"}));

  std::vector<sys::DriveRecord> drives;
  ASSERT_TRUE(reader.GetDrives(&drives));
  // Only the disk of the last "Description" before the first "Media Type"
  // starts the walk; the exact "Removable media" is left out, other case kept.
  ASSERT_EQ(drives.size(), 2u);
  // The record form of GetDrives keeps maker and model apart, and the model's "&" is already
  // decoded.
  EXPECT_EQ(drives[0].maker, "Micron");
  EXPECT_EQ(drives[0].model, "MTFDDAK256 & more");
  EXPECT_EQ(drives[1].maker, "Other drive");
  std::vector<std::string> drive_texts;
  reader.GetDrives(&drive_texts);
  // The text form puts the size before the model and leaves the maker out. The size is in units of
  // 1024 cubed: 256,052,966,400 / 1,073,741,824 is 238.47.
  EXPECT_EQ(drive_texts.front(), "238.47 GB (256,052,966,400 bytes) MTFDDAK256 & more");

  std::vector<std::string> adapters, addresses;
  // Names and addresses go to two lists that belong together by index, so one adapter gives one
  // entry in each.
  ASSERT_TRUE(reader.GetNetworkAdapters(&adapters, &addresses));
  EXPECT_EQ(adapters, std::vector<std::string>{"Wired"});
  EXPECT_EQ(addresses, std::vector<std::string>{"192.168.1.5"});
}

// The reader looks in the document at each call and keeps no earlier answer. The same reader is
// used before and after each change to show this.
TEST(MSInfo32Test, AnswersFollowTheDocumentAsItChanges) {
  auto document = ParseText(
      "<MsInfo><Category name=\"System Summary\">"
      "<Data><Item>Version</Item><Value>10.0.19045</Value></Data>"
      "<Data><Item>Total Physical Memory</Item><Value>4096 MB</Value></Data>"
      "<Data><Item>Hyper-V - Virtualization Enabled in Firmware</Item><Value>No</Value></Data>"
      "<Data><Item>Virtualization-based security</Item><Value>Off</Value></Data>"
      "</Category><ScreenResolution>Not Available</ScreenResolution></MsInfo>");
  MSInfo32 reader(document.get());
  EXPECT_EQ(reader.GetOSVersion(), "10.0.19045");
  EXPECT_EQ(reader.GetTotalPhysicalMemoryMB(), 4096);
  // The firmware item's "No" is reworded to "Disabled", and so is the "Off" of
  // virtualization-based security.
  EXPECT_EQ(reader.GetVirtualization(), "Disabled");
  EXPECT_EQ(reader.GetVirtualizationBasedSecurity(), "Disabled");
  // A "Not Available" that is written in the document is passed on, while a section that is
  // absent, like the power plan below, answers with an empty text.
  EXPECT_EQ(reader.GetScreenResolution(), "Not Available");
  EXPECT_EQ(reader.GetActivePowerPlan(), "");
  // A section appended after the reader was made is seen at once.
  document->GetRoot().AddChild("PowerPolicy").AddTextChild("Active", "High performance");
  EXPECT_EQ(reader.GetActivePowerPlan(), "High performance");
  // The first child of the root is the System Summary category. The new item has an empty Value,
  // so its presence alone counts, and it outranks the firmware item, which still says "No".
  core::Xml2Node hypervisor = document->GetRoot().GetFirstChild().AddChild("Data");
  hypervisor.AddTextChild("Item", "A hypervisor has been detected. Features required for Hyper-V will not be displayed.");
  hypervisor.AddChild("Value");
  EXPECT_EQ(reader.GetVirtualization(), "Enabled in hardware");
}

// A missing fact has an answer that fits its kind: empty text for most getters, "Unknown" for a
// disk's settings, -1 for the memory number, an empty list or false.
TEST(MSInfo32Test, AnEmptyDescriptionAnswersItsMissingFactValues) {
  auto document = ParseText("<MsInfo/>");
  // The log is declared outside the inner block so that its messages can be read after the reader
  // has been destroyed.
  CapturedLog log;
  {
    MSInfo32 reader(document.get());
    // The getters all run before the first comparison, so a failure shows the wrong text but not
    // which getter gave it.
    for (const std::string& text :
         {reader.GetActivePowerPlan(), reader.GetPowerSliderPosition(), reader.GetMemoryIntegrity(),
          reader.GetMemorySize(), reader.GetAvailablePhysicalMemory(), reader.GetProcessor(),
          reader.GetBaseBoardManufacturer(), reader.GetMotherboard(), reader.GetOSName(), reader.GetOSVersion(),
          reader.GetOSLanguage(), reader.GetSecureBootState(), reader.GetBitLocker(), reader.GetScreenResolution(),
          reader.GetBIOS(), reader.GetVirtualization(), reader.GetVirtualMemory(), reader.GetVisualFXSetting(),
          reader.GetDesktopComposition(), reader.GetHardwareAbstractionLayer(), reader.GetPowerSource(),
          reader.GetTamperProtection(), reader.GetDarkMode(), reader.GetVirtualizationBasedSecurity(),
          reader.GetWindowsDefenderAntivirus(), reader.GetWindowsSecurityCenter()}) {
      EXPECT_EQ(text, "");
    }
    EXPECT_EQ(reader.GetDriveWriteCaching(0), "Unknown");
    EXPECT_EQ(reader.GetDrivePowerProtected(0), "Unknown");
    EXPECT_EQ(reader.GetTotalPhysicalMemoryMB(), -1);
    EXPECT_TRUE(reader.GetProcessors().empty());
    EXPECT_FALSE(reader.HasHDVideoCapture());
    EXPECT_FALSE(reader.HasValidMinimumSystemInformation());
    // With no Display category there is nothing to take over and no section is added; the child
    // count of 0 below depends on it.
    reader.AddGraphicsFromDisplay();
  }
  // The BIOS is the fact named when everything is missing, because the check stops at its first
  // gap.
  EXPECT_TRUE(log.Contains("MSInfo32::HasValidMinimumSystemInformation: BIOS Information not found"));
  // The reader is gone; the document it borrowed is whole and unchanged.
  EXPECT_EQ(document->GetRoot().GetChildCount(), 0);
  EXPECT_EQ(document->GetRoot().GetName(), "MsInfo");
}

TEST(MSInfo32Test, GraphicsFromTheDisplayCategory) {
  auto plain = LoadFixture("description.xml");
  // The reader lasts for this one statement. Its result stays in the document, which is where the
  // test looks for it.
  MSInfo32(plain.get()).AddGraphicsFromDisplay();
  // The report's plain Item/Value entries carry no "Property": an empty section.
  core::Xml2Node graphics = plain->XPath("/MsInfo/graphics");
  // The section is created as soon as a Display category exists, even if no entry can be used. The
  // last case below has no such category and gets no section at all.
  ASSERT_TRUE(graphics.IsOk());
  EXPECT_EQ(graphics.GetChildCount(), 0);

  // Here the facts are attributes of Item and not child elements, which is the form the method
  // reads. "Display Adapter" makes one graphics item, and the property "Other" makes none.
  auto described = ParseText(
      "<MsInfo><Category name=\"System Summary\"><Category name=\"Components\"><Category name=\"Display\">"
      "<Data><Item Property=\"Display Adapter\" Value=\"GPU &amp; Co\"/><Item Property=\"Other\" Value=\"x\"/></Data>"
      "</Category></Category></Category></MsInfo>");
  MSInfo32(described.get()).AddGraphicsFromDisplay();
  EXPECT_EQ(described->XPath("/MsInfo/graphics/item/Description").GetContent(), "GPU & Co");
  EXPECT_EQ(described->SelectNodes("/MsInfo/graphics/item").Count(), 1u);
  // A field with no source in the Display category is still written, with the text "Unknown".
  EXPECT_EQ(described->XPath("/MsInfo/graphics/item/SharedSystemMemory").GetContent(), "Unknown");

  auto without = ParseText("<MsInfo/>");
  MSInfo32(without.get()).AddGraphicsFromDisplay();
  EXPECT_FALSE(without->XPath("/MsInfo/graphics").IsOk());
}

// For each fact the run needs, a description that lacks only it fails the
// check with that fact's message, and only that message.
TEST(MSInfo32Test, MinimumInformationCheckNamesTheFirstMissingFact) {
  struct Case {
    const char* remove;  // XPath of the nodes to take out
    const char* message;
  } const cases[] = {
      {"//Data[Item='BIOS Version/Date']", "BIOS Information not found"},
      {"/MsInfo/Motherboard/Product", "Motherboard type Information not found"},
      {"//Data[Item='Processor']", "CPU Count Information not found"},
      {"//Data[Item='Installed Physical Memory (RAM)']", "Memory Size Information not found"},
      {"//Data[Item='Total Virtual Memory']", "Total Virtual Memory Information not found"},
      {"//Data[Item='Available Virtual Memory']", "Free Virtual Memory Information not found"},
      {"//Data[Item='Hyper-V - Virtualization Enabled in Firmware']", "Virtualization Information not found"},
      {"//Data[Item='Secure Boot State']", "Secure Boot Information not found"},
      {"/MsInfo/ScreenResolution", "Resolution List Information not found"},
      {"//Category[@name='Disks']/Data", "Drive List Information not found"},
      {"//UserWriteCacheSetting", "Drive User Write List Information not found"},
      {"//CacheIsPowerProtected", "Drive Power Protected List Information not found"},
      {"//Data[Item='OS Name']", "OS Type Information not found"},
      {"//Data[Item='Version']", "OS Version Information not found"},
      {"/MsInfo/TamperProtection/State", "Tamper Protection Information not found"},
      {"/MsInfo/WindowsSecurityCenter/State", "Windows Security Center Information not found"},
  };
  {
    // The whole fixture passes and logs nothing, so a failure in the loop below comes from the
    // node that was removed.
    auto document = LoadFixture("description.xml");
    CapturedLog log;
    EXPECT_TRUE(MSInfo32(document.get()).HasValidMinimumSystemInformation());
    EXPECT_TRUE(log.messages().empty());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    auto document = LoadFixture("description.xml");
    core::Xml2NodeArray nodes = document->SelectNodes(c.remove);
    // A path that matches nothing would leave the fixture whole and the case would test no
    // removal, so the matches are checked first.
    ASSERT_FALSE(nodes.IsEmpty());
    // Every match is removed, since a path such as //UserWriteCacheSetting can match once per disk
    // and a remaining one could satisfy the check. The matches were collected beforehand, so
    // removing nodes does not disturb the loop.
    for (size_t i = 0; i < nodes.Count(); ++i) {
      core::Xml2Node node = nodes[i];
      node.GetParent().RemoveChild(node);
    }
    // Capturing starts after loading and removing, so the count of one covers the check's own
    // messages.
    CapturedLog log;
    EXPECT_FALSE(MSInfo32(document.get()).HasValidMinimumSystemInformation());
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find(std::string("MSInfo32::HasValidMinimumSystemInformation: ") + c.message),
              std::string::npos)
        << log.messages()[0];
  }
  // A found node with an empty text passes.
  auto document = LoadFixture("description.xml");
  // The check asks whether the node is there, not what it says, so clearing the text differs from
  // removing the node as the table above does.
  document->XPath("/MsInfo/WindowsSecurityCenter/State").SetContent("");
  EXPECT_TRUE(MSInfo32(document.get()).HasValidMinimumSystemInformation());
}

// The answers do not depend on the document, so a root other than MsInfo serves as well. Three
// facts answer with an empty text and the other texts with "Unknown".
TEST(SysDesParseNULLTest, FixedAnswersAndListsLeftAlone) {
  auto document = ParseText("<Other><x/></Other>");
  {
    sys::SysDesParseNULL reader(document.get());
    EXPECT_EQ(reader.GetMemorySize(), "");
    EXPECT_EQ(reader.GetAvailablePhysicalMemory(), "");
    EXPECT_EQ(reader.GetPowerSource(), "");
    // The disk getters ignore their index: -5 and 3 give the same answer.
    for (const std::string& text :
         {reader.GetActivePowerPlan(), reader.GetOSName(), reader.GetBIOS(), reader.GetSecureBootState(),
          reader.GetNotAvailableText(), reader.GetDriveWriteCaching(-5), reader.GetDrivePowerProtected(3),
          reader.GetWindowsSecurityCenter(), reader.GetVirtualizationBasedSecurity()}) {
      EXPECT_EQ(text, "Unknown");
    }
    // The memory number is 0 here, where MSInfo32 answers -1 for a missing one, so a caller that
    // tests for -1 alone does not notice this reader.
    EXPECT_EQ(reader.GetTotalPhysicalMemoryMB(), 0);
    EXPECT_EQ(reader.GetReservedNumber(), -1);
    std::vector<std::string> list{"a"}, other{"b"};
    // The list getters return false and leave the caller's lists as they were, so old entries must
    // not be taken for results.
    EXPECT_FALSE(reader.GetDrives(&list));
    EXPECT_FALSE(reader.GetDisplayAdapters(&list));
    EXPECT_FALSE(reader.GetNetworkAdapters(&list, &other));
    EXPECT_EQ(list, std::vector<std::string>{"a"});
    EXPECT_TRUE(reader.GetProcessors().empty());
    reader.AddGraphicsFromDisplay();
  }
  // The document is unchanged; writing the empty element as a pair of tags is only how ToString
  // prints it.
  EXPECT_EQ(document->ToString(true), "<Other><x></x></Other>");
}

}  // namespace

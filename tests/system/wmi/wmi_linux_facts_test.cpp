// The provider's honest answers against the system's own tools.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/process.h"
#include "platform/files.h"
#include "support/test_environment.h"
#include "system/wmi/wmi.h"

namespace {

using sys::WMI;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Splits on newlines and drops empty lines, so a tool's trailing newline adds no record and the
// result can be counted: "a\n\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// "KEY=\"value\" ..." pairs of lsblk -P.
std::map<std::string, std::string> Pairs(const std::string& line) {
  std::map<std::string, std::string> pairs;
  // A value runs to the next double quote, so blanks inside it survive and an empty value is still
  // stored: NAME="sda" MODEL="" gives sda and an empty model. Keys may hold only capitals, colons
  // and hyphens.
  static const std::regex pair("([A-Z:-]+)=\"([^\"]*)\"");
  for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it) pairs[(*it)[1]] = (*it)[2];
  return pairs;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// findmnt -r writes blanks and other special bytes as \xHH.
std::string UnescapeFindmnt(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound makes sure both hex digits exist; a cut-off sequence is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      // Together with the loop's own step this passes the four characters of \x20, so
      // "/mnt/a\x20b" becomes "/mnt/a b".
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

class WmiLinuxFactsTest : public ::testing::Test {
 protected:
  // An empty fixture: every class Linux knows is answered by Linux.
  void SetUp() override {
    platform::MakeDirectories(machine_.File("windows"));
    testing_support::WriteTextFile(machine_.File("windows/wmi"), "# nothing pinned\n");
  }
  // Must stay declared before machine_env_, whose initializer reads this folder's path.
  TempDir machine_;
  ScopedEnv machine_env_{"VANTREL_MACHINE", machine_.path()};
};

TEST_F(WmiLinuxFactsTest, DisksAgreeWithLsblk) {
  auto lsblk = RunProcess({"lsblk", "-d", "-n", "-P", "-o", "NAME,TYPE,SUBSYSTEMS,MODEL"});
  ASSERT_EQ(lsblk.exit_code, 0) << lsblk.errors;
  // Disks on a bus; a disk whose only subsystem is "block" is a virtual one.
  std::map<std::string, std::string> expected;  // name -> model
  for (const std::string& line : Lines(lsblk.output)) {
    auto pairs = Pairs(line);
    // SUBSYSTEMS is a colon-separated chain: "block:scsi:pci" is kept, a bare "block" is dropped.
    if (pairs["TYPE"] == "disk" && pairs["SUBSYSTEMS"] != "block") expected[pairs["NAME"]] = pairs["MODEL"];
  }
  WMI wmi(platform::kCimv2Namespace);
  ASSERT_TRUE(wmi.ExecQuery("SELECT * from Win32_DiskDrive"));
  const auto ids = wmi.GetValues("PNPDeviceID");
  const auto models = wmi.GetValues("Model");
  const auto indexes = wmi.GetValues("Index");
  const auto names = wmi.GetValues("Name");
  ASSERT_EQ(ids.size(), expected.size());
  size_t i = 0;
  // The map iterates in name order, so the provider must list its disks sorted by name too: with
  // sda and sdb, sdb has to be row 1, with Index "1" and a name ending in PHYSICALDRIVE1.
  for (const auto& [name, model] : expected) {
    SCOPED_TRACE(name);
    // Compares what follows the last backslash of the id with the kernel name in capitals, SDA for
    // sda.
    EXPECT_EQ(ids[i].substr(ids[i].rfind('\\') + 1), Upper(name));
    // Where lsblk knows no model there is nothing to compare with, so the provider's answer is
    // left open.
    if (!model.empty()) {
      EXPECT_EQ(models[i], model);
    }
    EXPECT_EQ(indexes[i], std::to_string(i));
    EXPECT_EQ(names[i], "\\\\.\\PHYSICALDRIVE" + std::to_string(i));
    ++i;
  }
}

TEST_F(WmiLinuxFactsTest, VolumesAgreeWithFindmntAndDf) {
  auto findmnt = RunProcess({"findmnt", "-r", "-n", "-o", "TARGET,SOURCE,FSROOT,MAJ:MIN"});
  ASSERT_EQ(findmnt.exit_code, 0) << findmnt.errors;
  std::vector<std::string> expected;
  std::set<std::string> devices;
  for (const std::string& line : Lines(findmnt.output)) {
    std::istringstream fields(line);
    std::string target, source, root, device;
    fields >> target >> source >> root >> device;
    // Decoded only after the split, as a blank in the mount point would otherwise shift the later
    // fields.
    target = UnescapeFindmnt(target);
    // Keeps mounts that show a filesystem from its own root, which leaves out bind mounts of a
    // subfolder. The source must be under /dev/, except for "/", which counts whatever backs it,
    // such as an overlay in a container.
    if (root != "/" || (target != "/" && source.compare(0, 5, "/dev/") != 0)) continue;
    // A device mounted in several places counts once, under the target findmnt lists first.
    if (!devices.insert(device).second) continue;
    expected.push_back(target);
  }
  WMI wmi(platform::kCimv2Namespace);
  ASSERT_TRUE(wmi.ExecQuery("select * from win32_volume"));
  const auto names = wmi.GetValues("Name");
  const auto capacities = wmi.GetValues("Capacity");
  const auto ids = wmi.GetValues("DeviceID");
  // Compared as sets, so the order of the volumes is not part of the check.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "device ids are unique";
  for (size_t i = 0; i < names.size(); ++i) {
    // df prints a heading and then the size in bytes, hence the two lines expected below.
    auto df = RunProcess({"df", "-B1", "--output=size", names[i]});
    ASSERT_EQ(df.exit_code, 0) << df.errors;
    auto lines = Lines(df.output);
    ASSERT_EQ(lines.size(), 2u);
    // df pads the number to the width of its heading, so the blanks are stripped before the texts
    // are compared.
    EXPECT_EQ(capacities[i], std::regex_replace(lines[1], std::regex("\\s+"), "")) << names[i];
  }
  // The encryption namespace lists the same volumes by the same ids.
  WMI encryption(platform::kVolumeEncryptionNamespace);
  ASSERT_TRUE(encryption.ExecQuery("select * from win32_Encryptablevolume"));
  // Whole lists are compared here, so both namespaces must also agree on the order.
  EXPECT_EQ(encryption.GetValues("DeviceID"), ids);
}

TEST_F(WmiLinuxFactsTest, NetworkAdaptersAgreeWithIpLink) {
  auto ip = RunProcess({"ip", "-o", "link"});
  ASSERT_EQ(ip.exit_code, 0) << ip.errors;
  std::vector<std::string> names, macs;
  // From "2: eth0@if5: <UP> ... link/ether 0a:00:00:00:00:01" this takes eth0, ether and the
  // address. The name stops at "@", and the address is optional because some link kinds print
  // none.
  static const std::regex line_form(R"(^\d+:\s+([^:@]+)[^:]*:.*?link/(\S+)(?:\s+([0-9a-f:]+))?)");
  for (const std::string& line : Lines(ip.output)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, line_form)) << line;
    names.push_back(m[1]);
    // Only Ethernet links get an expected address, in capitals; an empty entry tells the loop
    // below to skip the adapter, as for loopback.
    macs.push_back(m[2] == "ether" ? Upper(m[3]) : "");
  }
  WMI wmi(platform::kCimv2Namespace);
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_NetworkAdapter"));
  // Adapters must come in the order ip lists them, which lets the loop below pair rows by index.
  EXPECT_EQ(wmi.GetValues("NetConnectionID"), names);
  const auto found_macs = wmi.GetValues("MACAddress");
  const auto types = wmi.GetValues("AdapterType");
  ASSERT_EQ(found_macs.size(), macs.size());
  for (size_t i = 0; i < macs.size(); ++i) {
    if (!macs[i].empty()) {
      EXPECT_EQ(found_macs[i], macs[i]) << names[i];
      EXPECT_EQ(types[i], "Ethernet 802.3") << names[i];
    }
  }
  // An adapter is found by its connection name, quoted by the one helper.
  ASSERT_FALSE(names.empty());
  // The class is spelled with a different case than in the first query, and must still be
  // answered.
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_NetWorkAdapter WHERE NetConnectionID=" + sys::WmiQuoteLiteral(names.back())));
  EXPECT_EQ(wmi.GetValues("NetConnectionID"), std::vector<std::string>{names.back()});
  // Read before the next query reuses the object; this GUID is the key that leads from the adapter
  // to its configuration row.
  const std::string guid = wmi.GetValue("GUID");
  ASSERT_TRUE(wmi.ExecQuery("SELECT * FROM Win32_NetWorkAdapterConfiguration WHERE SettingID=" + sys::WmiQuoteLiteral(guid)));
  EXPECT_EQ(wmi.GetValues("Description"), std::vector<std::string>{names.back()});
}

}  // namespace

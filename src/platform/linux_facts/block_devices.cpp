/*
 * Collects disks from sysfs and mounted volumes from a mountinfo text, and words both in Windows'
 * style. The two listings stand apart: disks come from the entries of the block folder, while
 * volumes start from mount lines and go back to sysfs by device number to learn whether their disk
 * is removable. Each listing clears the caller's vector only once its source could be opened or
 * read, so a failed call leaves the old content. A detail missing for one disk or volume does not
 * fail the listing. The id and size functions are pure formatting of what the listings found.
 */
#include "platform/linux_facts/block_devices.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/files.h"
#include "platform/linux_facts/sysfs_text.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows every link to the real path; empty when the path does not exist or cannot be resolved,
// which callers take as "not known".
std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// mountinfo writes blanks, tabs, newlines and backslashes as octal escapes.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // The last of the three digits sits at i + 3, so that index must exist. "\040" is octal for 32
    // and becomes a blank; a backslash without three octal digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The disk that holds a block device: itself, or the parent of a partition.
std::string DiskOfDevice(const std::string& sys_root, const std::string& device) {
  // The link for "8:1" may resolve to ".../block/sda/sda1". A partition's folder has a "partition"
  // file, so its last component is cut off and "sda" is returned; a whole disk keeps its own name.
  // File systems without a block device have no such link and give an empty name.
  std::string resolved = ResolvedPath(JoinPath(sys_root, "dev/block/" + device));
  if (resolved.empty()) return std::string();
  // sysfs lives in memory: a refused look is no disk fault, and the fact is
  // only shown.
  if (IsRegularFile(JoinPath(resolved, "partition"))) resolved = resolved.substr(0, resolved.find_last_of('/'));
  return BaseName(resolved);
}

// The label is the name of a link, not its content, so the folder is searched for the link that
// leads to the same device as the source. Both sides are resolved because the source may itself be
// a link, as device mapper names are.
std::string LabelOf(const std::string& source) {
  const std::string labels = "/dev/disk/by-label";
  DIR* dir = ::opendir(labels.c_str());
  if (dir == nullptr) return std::string();
  std::string label;
  const std::string target = ResolvedPath(source);
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!target.empty() && ResolvedPath(JoinPath(labels, name)) == target) {
      label = UnescapeMountField(name);
      break;
    }
  }
  ::closedir(dir);
  return label;
}

std::string GroupThousands(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    // Digits are taken from the right, and a comma goes in before the 4th, 7th and so on: 1234567
    // becomes "1,234,567", while 123 gets no leading comma.
    if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return out;
}

std::string UpperWithUnderscores(const std::string& text) {
  std::string out = AsciiUpper(text);
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

}  // namespace

Status ListLinuxDisks(const std::string& sys_root, std::vector<LinuxDisk>* disks) {
  const std::string block = JoinPath(sys_root, "block");
  DIR* dir = ::opendir(block.c_str());
  if (dir == nullptr) return Status::NotFound("cannot read " + block);
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // IsDirectory has to see through the "device" link here, as the entry points to the device's
    // folder elsewhere in sysfs.
    if (IsDirectory(JoinPath(JoinPath(block, name), "device"))) names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting keeps the list the same from one call to the next.
  std::sort(names.begin(), names.end());
  disks->clear();
  for (const std::string& name : names) {
    const std::string folder = JoinPath(block, name);
    LinuxDisk disk;
    disk.name = name;
    disk.vendor = ReadTrimmedText(JoinPath(folder, "device/vendor"));
    disk.model = ReadTrimmedText(JoinPath(folder, "device/model"));
    if (disk.model.empty()) {
      // The driver link ends in the driver's name, so a disk bound to virtio_blk without a model
      // reads "virtio_blk disk". With no driver link either, the disk's own name is used.
      std::string driver = BaseName(ResolvedPath(JoinPath(folder, "device/driver")));
      disk.model = (driver.empty() ? name : driver) + " disk";
    }
    disk.removable = ReadTrimmedText(JoinPath(folder, "removable")) == "1";
    // "size" counts 512-byte sectors whatever the device's block size.
    disk.size_bytes = static_cast<uint64_t>(ParseLeadingInt64(ReadTrimmedText(JoinPath(folder, "size")))) * 512u;
    int block_size = ParseLeadingInt(ReadTrimmedText(JoinPath(folder, "queue/logical_block_size")));
    // A missing or unusable value leaves the default of 512.
    if (block_size > 0) disk.logical_block_size = block_size;
    disks->push_back(std::move(disk));
  }
  return Status::Ok();
}

// Vendor "ATA", model "My Disk" and name "sda" give "SCSI\DISK&VEN_ATA&PROD_MY_DISK\SDA". The name
// at the end keeps two disks of the same model apart.
std::string DiskDeviceInstanceId(const LinuxDisk& disk) {
  std::string vendor = disk.vendor.empty() ? "GENERIC" : disk.vendor;
  return "SCSI\\DISK&VEN_" + UpperWithUnderscores(vendor) + "&PROD_" + UpperWithUnderscores(disk.model) + "\\" +
         AsciiUpper(disk.name);
}

std::string FormatDiskSize(uint64_t bytes) {
  const double gib = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
  return FormatReal(gib, 2) + " GB (" + GroupThousands(bytes) + " bytes)";
}

Status ListLinuxVolumes(const std::string& mount_info, const std::string& sys_root, std::vector<LinuxVolume>* volumes) {
  std::string text;
  Status s = ReadFile(mount_info, &text);
  if (!s.ok()) return s;
  volumes->clear();
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point, options, field;
    if (!(fields >> id >> parent >> device >> root >> mount_point >> options)) continue;
    // A mountinfo line has any number of optional fields, none included, ended by a single "-";
    // the file system type and the source follow it.
    while (fields >> field && field != "-") {
    }
    std::string file_system, source;
    if (!(fields >> file_system >> source)) continue;
    mount_point = UnescapeMountField(mount_point);
    source = UnescapeMountField(source);
    const bool is_root = mount_point == "/";
    // A mount root other than "/" shows just a part of a file system, as a bind mount of a folder
    // does. Sources outside /dev, such as proc or tmpfs, are dropped unless mounted at "/".
    if (root != "/" || (!is_root && source.compare(0, 5, "/dev/") != 0)) continue;
    bool seen = false;
    for (LinuxVolume& v : *volumes) {
      if (v.device == device) seen = true;
    }
    if (seen) continue;
    LinuxVolume volume;
    volume.mount_point = mount_point;
    volume.source = source;
    volume.device = device;
    volume.file_system = file_system;
    volume.is_root = is_root;
    if (source.compare(0, 5, "/dev/") == 0) volume.label = LabelOf(source);
    std::string disk = DiskOfDevice(sys_root, device);
    // The flag belongs to the whole disk, so a partition has to be traced to its disk first.
    volume.on_removable_disk = !disk.empty() && ReadTrimmedText(JoinPath(sys_root, "block/" + disk + "/removable")) == "1";
    struct statvfs stats;
    if (::statvfs(mount_point.c_str(), &stats) == 0) {
      volume.capacity_bytes = static_cast<uint64_t>(stats.f_blocks) * stats.f_frsize;
      // f_bavail leaves out the blocks reserved for root, so this is what an ordinary user can
      // still fill. Both counts are in units of f_frsize, not f_bsize.
      volume.free_bytes = static_cast<uint64_t>(stats.f_bavail) * stats.f_frsize;
    }
    volumes->push_back(std::move(volume));
  }
  return Status::Ok();
}

std::string VolumeDeviceId(const LinuxVolume& volume) {
  // Device "8:1" gives "\\?\Volume{00000008-0000-0000-0000-000000000001}\". Numbers that cannot be
  // parsed stay 0.
  unsigned major = 0, minor = 0;
  std::sscanf(volume.device.c_str(), "%u:%u", &major, &minor);
  char id[64];
  std::snprintf(id, sizeof id, "\\\\?\\Volume{%08x-0000-0000-0000-%012x}\\", major, minor);
  return id;
}

}  // namespace platform

#pragma once
// Disks and mounted volumes as Linux knows them. The roots are parameters so
// that tests can hand in a tree of their own; the defaults are the host's.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

constexpr const char* kDefaultSysRoot = "/sys";
constexpr const char* kDefaultMountInfo = "/proc/self/mountinfo";

struct LinuxDisk {
  std::string name;    // "vda", "sda", "nvme0n1"
  std::string vendor;  // device/vendor, trimmed; may be empty
  std::string model;   // device/model, trimmed, else "<driver> disk"
  bool removable = false;
  uint64_t size_bytes = 0;
  int logical_block_size = 512;
};

// The disks below <sys_root>/block that sit on a bus (a "device" link), in
// name order; virtual block devices (loop, zram, ram, dm) are no disks.
Status ListLinuxDisks(const std::string& sys_root, std::vector<LinuxDisk>* disks);

// Windows' kind of device instance id for a disk, also the name of its
// registry key below "SYSTEM\CurrentControlSet\Enum".
std::string DiskDeviceInstanceId(const LinuxDisk& disk);

// "238.47 GB (256,052,966,400 bytes)", as the system information tool
// writes sizes.
std::string FormatDiskSize(uint64_t bytes);

struct LinuxVolume {
  std::string mount_point;
  std::string source;       // "/dev/vda1", or the file system's name for "/"
  std::string device;       // "major:minor"
  std::string file_system;  // "ext4"
  std::string label;        // from /dev/disk/by-label, may be empty
  uint64_t capacity_bytes = 0;
  uint64_t free_bytes = 0;
  bool is_root = false;
  bool on_removable_disk = false;
};

// The mounted volumes: every whole file system (mount root "/") mounted from
// a block device, plus the file system of "/" whatever its source; each
// device once, at its first mount point in mount order.
Status ListLinuxVolumes(const std::string& mount_info, const std::string& sys_root, std::vector<LinuxVolume>* volumes);

// A stable volume id in Windows' form, "\\?\Volume{...}\".
std::string VolumeDeviceId(const LinuxVolume& volume);

}  // namespace platform

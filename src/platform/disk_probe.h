#pragma once
// Whether the disk of a folder takes a write now. Asked once something has
// failed, so that what is stored says that the disk was full or turned
// read-only, in the system's own words, instead of a bare status.
//
// The probe writes one byte into a file of the folder that has no name
// (O_TMPFILE) and makes it durable: nothing of it stays, even when the
// process dies half way, and nobody else can see it.

#include <string>

namespace platform {

// The system's reason ("No space left on device", "Read-only file system",
// "Input/output error", "Disk quota exceeded") when the folder's disk
// refused the write; empty when it took it, and when the folder cannot tell
// (it is missing, or its file system makes no unnamed files).
std::string DiskRefusal(const std::string& folder);

// The same for the disks a run writes on: the installation's folder
// (BENCHMARK_DIR: the database and the workloads' work files), then the
// temporary folder (TMPDIR: the scripts' status files). The first refusal
// as "the disk of <folder> refused a write (<reason>)"; empty when both
// took it.
std::string RunDiskRefusal();

}  // namespace platform

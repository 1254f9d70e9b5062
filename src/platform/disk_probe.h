#pragma once
// Whether the disk of a folder takes a write now. Asked once something has
// failed, so that what is stored says that the disk was full or turned
// read-only, in the system's own words, instead of a bare status.
//
// The probe writes one byte into a file of the folder that has no name
// (O_TMPFILE) and makes it durable: nothing of it stays, even when the
// process dies half way, and nobody else can see it.

#include <string>
#include <vector>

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

// The last line of `errors` (what a program wrote to its standard error)
// in which the system named a disk's refusal, in its own untranslated
// words ("gzip: data.txt.gz: No space left on device"); empty when none
// does; `more_words` are other words for it (a library's own, such as the
// database engine's for a full disk). A refusal a program met may be gone
// by the time it has ended (its own clean-up freed the room): its words
// stay.
std::string DiskRefusalLine(const std::string& errors, const std::vector<std::string>& more_words = {});

}  // namespace platform

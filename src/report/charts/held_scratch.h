#pragma once
// HeldScratch: a chart picture's file or folder in the temporary folder,
// held for as long as a window or a report needs it.
//
// Its owner removes it when done, but a process that ends without its
// clean-up (killed, or ended by the machine's reboot the way a power loss
// ends it) cannot. So each one is held under an advisory lock on an open
// descriptor, which ends with its process: whoever finds an unheld one
// later knows that nobody uses it, and RemoveUnheldScratch removes it.
//
// The descriptor is not inherited by the programs the process starts, so a
// workload that outlives the program never holds a picture.

#include <string>

namespace report {

enum class ScratchKind { kFile, kFolder };

class HeldScratch {
 public:
  // Makes and holds a new file "<folder><prefix>XXXXXX<suffix>" (mode 0600)
  // or a new folder "<folder><prefix>XXXXXX" (mode 0700); `folder` ends in
  // "/". See path().
  HeldScratch(ScratchKind kind, const std::string& folder, const std::string& prefix, const std::string& suffix);
  // Lets it go; its owner removes it first.
  ~HeldScratch();
  HeldScratch(const HeldScratch&) = delete;
  HeldScratch& operator=(const HeldScratch&) = delete;

  // The file or folder made; empty when none could be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Removes the files or folders (with what they hold) of that kind named
// "<prefix>XXXXXX<suffix>" in `folder` that no process holds and that
// belong to this user. Links are never followed.
void RemoveUnheldScratch(ScratchKind kind, const std::string& folder, const std::string& prefix,
                         const std::string& suffix);

}  // namespace report

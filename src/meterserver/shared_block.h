#pragma once
// The shared block as a POSIX shared-memory object (mode 0600), named by
// VANTREL_AMPWELL_SHM or else "/vantrel-ampwell-" and a tag of the real path
// of the installation (BENCHMARK_DIR), so the program and the scripts of one
// installation share one block and two installations never share theirs,
// even when they run one program folder's library.
//
// Who has it attached is kept by open-file-description locks on the object
// itself, which the kernel drops when a process ends in any way, SIGKILL
// included:
//   byte 0  guard: held exclusively while a process attaches or detaches;
//   byte 1  presence: a shared lock per attached process;
//   byte 2  state: held exclusively by a process while it uses the block.
// The first process to attach finds nobody present and zeroes the block (so
// a block left behind by a killed last user starts clean); the last one to
// detach removes the name. A measurement that may still run (its handle in
// the block, no end yet) outlives both: the block keeps its handle and
// plug-in, and the name stays, so that the next configuration ends it.

#include <mutex>
#include <string>

#include "meterserver/shared_meter_state.h"
#include "platform/status.h"

namespace meterserver {

class SharedBlock {
 public:
  SharedBlock() = default;
  ~SharedBlock() { Detach(); }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // Attaches to the named block, creating it zeroed when nobody else has it
  // attached. Refuses an empty name, and an object owned by another user or
  // open to others.
  platform::Status Attach(const std::string& name);
  // Drops this process's presence; removes the name when it was the last.
  void Detach();

  // Null while not attached.
  SharedMeterState* state() const { return state_; }

  // The block's name: from VANTREL_AMPWELL_SHM, else from the installation;
  // empty when neither is set.
  static std::string NameFromEnvironment();

  // Exclusive use of the block by one thread of one process at a time.
  class Guard {
   public:
    explicit Guard(SharedBlock* block);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    SharedBlock* block_;
  };

 private:
  std::string name_;
  int fd_ = -1;
  SharedMeterState* state_ = nullptr;
  std::mutex thread_lock_;
};

}  // namespace meterserver

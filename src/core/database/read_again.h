#pragma once
// A read of the database that the disk refused once is made again: a
// passing fault must not be taken for what the database holds (an empty
// text, a missing row) and decide what the program does with it.

#include <cstdint>

#include "core/database/database.h"

namespace core {

// Runs `read` (reads that keep what they read) and, when a read of the
// database failed meanwhile, runs it once more. False when that failed too:
// what `read` kept is then not what the database holds.
template <typename Read>
bool ReadAgainOnce(Read&& read) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint64_t failed_reads = FailedReadCount();
    read();
    if (FailedReadCount() == failed_reads) return true;
  }
  return false;
}

}  // namespace core

#pragma once
// A read of the database that the disk refused once is made again: a
// passing fault must not be taken for what the database holds (an empty
// text, a missing row) and decide what the program does with it.

#include <cstdint>
#include <type_traits>

#include "core/database/database.h"
#include "platform/try_again.h"

namespace core {

// Runs `read` (reads that keep what they read) and, when a read of the
// database failed meanwhile, runs it once more. False when that failed too:
// what `read` kept is then not what the database holds. A `read` that
// returns bool fails its try by returning false as well.
template <typename Read>
bool ReadAgainOnce(Read&& read) {
  return platform::TryAgainOnce([&read] {
    const std::uint64_t failed_reads = FailedReadCount();
    bool answered = true;
    if constexpr (std::is_same_v<decltype(read()), bool>) {
      answered = read();
    } else {
      read();
    }
    return answered && FailedReadCount() == failed_reads;
  });
}

}  // namespace core

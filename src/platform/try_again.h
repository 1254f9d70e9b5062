#pragma once
// Trying again what a passing disk error refused, the one way the program
// does it: a read is made once more, a write that must not be decided by
// one refusal is made up to three times. Each try must be whole on its
// own (a write all or none), so that a failed one leaves nothing behind.

namespace platform {

// Runs `attempt` (returning true when it succeeded) until it succeeds, at
// most `tries` times. True when one try succeeded.
template <typename Attempt>
bool TryUpTo(int tries, Attempt&& attempt) {
  for (int tried = 0; tried < tries; ++tried) {
    if (attempt()) return true;
  }
  return false;
}

// A read: the first try and one more.
template <typename Attempt>
bool TryAgainOnce(Attempt&& attempt) {
  return TryUpTo(2, attempt);
}

// A write whose refusal would decide how a run goes on or ends.
template <typename Attempt>
bool TryUpToThreeTimes(Attempt&& attempt) {
  return TryUpTo(3, attempt);
}

}  // namespace platform

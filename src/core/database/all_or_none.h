#pragma once
// Writes that the database keeps all of or none of, and the database's own
// word for why it did not, for every writer that must not leave half of a
// change behind (the run state, the end of a run, its scores).

#include <functional>
#include <string>

namespace core {

// The connection's last error as a reason to show, for a caller that just
// saw a statement fail: when a taking back has cleared it since, the failed
// statement's own; `when_silent` when the database gave none.
std::string DatabaseReason(const char* when_silent = "the database gave no reason");

// Runs `writes` inside a savepoint so that the database keeps all of them
// or none: a write that fails, or a commit the disk refuses (a full
// journal), takes back the others. `writes` stops at its first failure:
// once a full journal has rolled the transaction back, a later write would
// be kept on its own. A read that fails on the way fails them too: what is
// written is decided from what was read. Nests inside a transaction a
// caller holds. On failure `*reason` (when given) is the database's own
// word for it, taken before the taking back clears it, or `when_silent`.
bool WriteAllOrNone(const std::function<bool()>& writes, std::string* reason = nullptr,
                    const char* when_silent = "the database gave no reason");

}  // namespace core

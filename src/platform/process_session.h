#pragma once
// Ending a whole session of processes at once: a program started as the
// leader of a session of its own (posix_spawn's POSIX_SPAWN_SETSID) and
// every process it started, whatever process groups they lead, as a power
// loss ends everything a program started. Only for a session the caller
// made itself.

namespace platform {

// Sends SIGKILL to every living process of the session `session_id` (not to
// the caller), again until none is left, also catching processes started
// while it runs. Answers how many signals it sent.
int KillSession(int session_id);

// Whether a process of the process group `group_id` still lives (zombies,
// which hold nothing open any more, left out).
bool GroupHasLivingMembers(int group_id);

}  // namespace platform

#pragma once
// What a benchmark must not leave behind however it ends: the sessions of
// the programs it started (child_session.h) and its temporary folders
// (temporary_folder.h). Their owners undo them when they go; a benchmark
// that ends past its destructors, through a failed Check (exit) or a
// terminating signal (SIGTERM, SIGINT, SIGHUP: a time limit around it),
// ends the sessions still remembered and then removes the folders still
// remembered, processes first, as they may still write into the folders.
// The handlers are installed with the first thing remembered. Not
// thread-safe; at most 16 sessions and 8 folders at a time.

#include <sys/types.h>

#include <string>

namespace bench {

void RememberSession(pid_t session);
void ForgetSession(pid_t session);
// Check-fails when 8 folders are remembered already or the path is too long.
void RememberFolder(const std::string& path);
void ForgetFolder(const std::string& path);

// Sends SIGKILL to every process of `session` but this one; how many. Only
// system calls: safe in a signal handler.
int KillSession(pid_t session);

// Removes `path` with everything below it, without following symbolic
// links. Only system calls: safe in a signal handler.
void RemoveTree(const char* path);

}  // namespace bench

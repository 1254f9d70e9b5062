#include "platform/process_session.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

enum class Membership { kSession, kGroup };

// The living processes (zombies left out) of the session or process group
// `id`, from /proc.
std::vector<pid_t> LivingMembers(Membership membership, int id) {
  std::vector<pid_t> members;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return members;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == getpid()) continue;
    // /proc is the kernel's own view, never a disk: a stat file that cannot
    // be read is one whose process has just gone, and none is left out
    // otherwise.
    std::ifstream stat_file(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) continue;
    // "pid (name) state ppid pgrp session ...": the name may hold anything.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, group = 0, session = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4) continue;
    const long member_of = membership == Membership::kSession ? session : group;
    if (member_of == id && state != 'Z' && state != 'X') members.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return members;
}

}  // namespace

int KillSession(int session_id) {
  if (session_id <= 1) return 0;
  int sent = 0;
  // A killed process may have started another before the signal arrived.
  for (int round = 0; round < 100; ++round) {
    const std::vector<pid_t> members = LivingMembers(Membership::kSession, session_id);
    if (members.empty()) break;
    for (pid_t pid : members) {
      if (kill(pid, SIGKILL) == 0) ++sent;
    }
    usleep(1000);
  }
  return sent;
}

bool GroupHasLivingMembers(int group_id) {
  return group_id > 1 && !LivingMembers(Membership::kGroup, group_id).empty();
}

}  // namespace platform

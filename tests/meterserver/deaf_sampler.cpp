// Stands for the power meter's sampler in the stop tests, one that does not
// end on SIGTERM. Called as the plug-in calls the sampler
// ("--source <name> --session <folder>"), it detaches the way the sampler
// does, leaves its pid in the session and ignores SIGTERM, as a sampler
// stuck in a read would. It ends on its own after ten minutes only, so that
// a failed test leaves nothing running for long.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>
#include <thread>

#include "platform/files.h"
#include "platform/numbers.h"
#include "session.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string session = argv[4];
  ::signal(SIGTERM, SIG_IGN);
  int ready[2];
  if (::pipe(ready) != 0) return 1;
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child > 0) {
    ::close(ready[1]);
    char byte = 0;
    return ::read(ready[0], &byte, 1) == 1 ? 0 : 1;
  }
  ::close(ready[0]);
  ::setsid();
  if (!platform::WriteFileAtomically(powermeter::SessionPidFile(session), platform::FormatInt(::getpid()), 0600)
           .ok() ||
      ::write(ready[1], "1", 1) != 1) {
    return 1;
  }
  ::close(ready[1]);
  // Memory of its own to let go of when killed: its end takes a while after
  // its command line is gone, as a real sampler's may.
  std::vector<char> memory(256 << 20, 1);
  std::this_thread::sleep_for(std::chrono::minutes(10));
  return memory[0] - 1;
}

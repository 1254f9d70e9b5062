#pragma once

// Ports on the loopback address for an upload to meet: one that takes a
// connection and holds it, unanswered, until the test lets it go (an upload
// waits on it meanwhile, so what the program shows during the upload can be
// looked at before its outcome comes; one never let go is a service that
// never answers), and one that refuses.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// A socket bound to a free port of the loopback address; its port in *port.
inline int BoundLoopbackSocket(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

// A loopback port nothing listens on (taken and let go again): a
// connection to it is refused at once, as an offline machine's would be.
inline int ClosedLoopbackPort() {
  int port = 0;
  close(BoundLoopbackSocket(&port));
  return port;
}

class HeldPort {
 public:
  HeldPort() {
    fd_ = BoundLoopbackSocket(&port_);
    listen(fd_, 8);
  }
  ~HeldPort() {
    Release();
    close(fd_);
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  int port() const { return port_; }
  // True once a connection came, within the deadline.
  bool AwaitConnection(int timeout_ms) {
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, timeout_ms) != 1) return false;
    held_ = accept(fd_, nullptr, nullptr);
    return held_ >= 0;
  }
  // Closes the held connection: the client sees it end unanswered.
  void Release() {
    if (held_ >= 0) close(held_);
    held_ = -1;
  }

 private:
  int fd_ = -1;
  int held_ = -1;
  int port_ = 0;
};

}  // namespace testing_support

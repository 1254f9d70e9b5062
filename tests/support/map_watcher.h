#pragma once
// An eye on one top-level window's arrival: a thread with a connection of
// its own looks for the window by its name among the root's children and
// theirs (a manager's frames hold the windows they frame), and from the
// moment it finds it listens to that window's own structure events alone,
// so that it changes nothing of what the window's program and the manager
// see. It keeps where the window stood and how large it was when it was
// first mapped; a window found already mapped keeps where it stood then.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

struct FirstMap {
  // The client window's corner on the root and its size.
  int x = 0, y = 0, width = 0, height = 0;
  // Mapped already when it was found: seen a little after its first map.
  bool mapped_when_found = false;
};

class MapWatcher {
 public:
  // Watches for the top-level window whose name begins with `name_start`.
  explicit MapWatcher(std::string name_start);
  ~MapWatcher();
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  // Whether the display could be opened.
  bool watching() const { return watching_; }
  // The window's first map, once seen within `timeout_ms`; false otherwise.
  bool WaitForFirstMap(int timeout_ms, FirstMap* seen);

 private:
  void Watch();

  const std::string name_start_;
  bool watching_ = false;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  bool seen_ = false;
  FirstMap first_;
  std::thread thread_;
};

}  // namespace testing_support

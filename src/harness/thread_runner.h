#pragma once
// The worker thread of an ActionThread, which joins and frees it. The action
// and the worker share a WorkerLink, so the worker tells the action of its
// end only while the action still exists, and the action knows when the
// worker has left DoWork.

#include <wx/thread.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "harness/action.h"

namespace harness {

struct ActionThread::WorkerLink {
  // Guards action, started and finished; work_done waits on it.
  std::mutex lock;
  std::condition_variable work_done;
  ActionThread* action = nullptr;  // null once the action has gone
  bool started = false;
  bool finished = false;
};

class ThreadRunner : public wxThread {
 public:
  // Command id of the exit event posted to the action.
  static constexpr int kExitEventId = 0;

  explicit ThreadRunner(std::shared_ptr<ActionThread::WorkerLink> link)
      : wxThread(wxTHREAD_JOINABLE), link_(std::move(link)) {}

 protected:
  ExitCode Entry() override;
  void OnExit() override;

 private:
  std::shared_ptr<ActionThread::WorkerLink> link_;
};

}  // namespace harness

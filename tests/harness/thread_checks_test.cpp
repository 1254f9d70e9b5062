// The GUI-thread promise is checked where events enter: a handler reached
// from a worker thread stops the program instead of racing the GUI thread.
#include "platform/thread_checks.h"

#include <gtest/gtest.h>

#include <thread>

#include "controller_double.h"
#include "protocol/status_event.h"

namespace {

TEST(ThreadChecksTest, AHarnessEventFromAWorkerThreadStopsTheProgram) {
#if VANTREL_THREAD_CHECKS
  GTEST_FLAG_SET(death_test_style, "fast");
  harness_test::Run<> run;
  EXPECT_DEATH(
      {
        std::thread worker([&] {
          protocol::StatusEvent event(0);
          event.SetStatusMessage("from the wrong thread");
          run.harness->GetEventHandler()->ProcessEvent(event);
        });
        worker.join();
      },
      "runs on the GUI thread");
  // On the GUI thread the same event is simply forwarded.
  protocol::StatusEvent event(0);
  event.SetStatusMessage("from the GUI thread");
  run.harness->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(run.controller.OfType(protocol::MessageData::kStatus).size(), 1u);
#else
  GTEST_SKIP() << "thread checks are compiled out of this build";
#endif
}

}  // namespace

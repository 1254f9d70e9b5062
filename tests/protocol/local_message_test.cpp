/*
 * Exercises a pair of LocalMessage ends, each with a handler that takes records out as their
 * events arrive. Send puts a record in the peer's queue and raises an event there: unposted on the
 * main thread it is handled within the call, while a posted one waits until RunUntil or RunFor
 * runs the event loop. The tests follow records through that path, then cut, rejoin or destroy an
 * end to see which queues, connection flags and events survive. The last one sends from several
 * threads at once.
 */
#include "protocol/local_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "channel_double.h"
#include "harness/event_loop.h"

namespace {

using harness_test::RunFor;
using harness_test::RunUntil;
using protocol::LocalMessage;
using protocol::MessageData;
using protocol::channel::kController;
using protocol::channel::kHarness;

// Both ends of a pair, each with a handler that takes records out at once.
class ChannelTest : public ::testing::Test {
 protected:
  // The controller end is made first because the harness end takes it as its peer. Handlers are
  // attached before any record can be sent. Connect is called on both ends and succeeds on both,
  // so connecting one does not connect the other.
  ChannelTest() {
    controller_end_ = std::make_unique<LocalMessage>(&controller_, kController);
    harness_end_ = std::make_unique<LocalMessage>(&harness_, kHarness, controller_end_.get());
    controller_.Attach(controller_end_.get());
    harness_.Attach(harness_end_.get());
    EXPECT_TRUE(controller_end_->Connect());
    EXPECT_TRUE(harness_end_->Connect());
  }

  // The harness side is a controller double too: it only collects.
  protocol_test::ChannelDouble controller_;
  protocol_test::ChannelDouble harness_{kHarness};
  // The ends are declared after the handlers and so are destroyed before them, which keeps the
  // handler pointers they were given valid for as long as they live.
  std::unique_ptr<LocalMessage> controller_end_;
  std::unique_ptr<LocalMessage> harness_end_;
};

TEST_F(ChannelTest, AnImmediateSendIsHandledBeforeSendReturns) {
  MessageData status(MessageData::kStatus);
  status.SetString("statusmessage", "Idle");
  ASSERT_TRUE(harness_end_->Send(status, false));
  // No event loop has run since Send, so the record can only have been handled inside that call.
  ASSERT_EQ(controller_.records.size(), 1u);
  EXPECT_EQ(controller_.records[0].GetType(), MessageData::kStatus);
  EXPECT_FALSE(controller_end_->HasData());
}

TEST_F(ChannelTest, PostedSendsArriveLaterInTheOrderSent) {
  for (int type :
       {protocol::request::kCheckpoint, protocol::request::kIterationBegin, protocol::request::kIterationEnd})
    ASSERT_TRUE(controller_end_->Send(MessageData(type), true));
  // The records are already queued at the harness end, but its handler has not run, since nothing
  // has run the event loop yet.
  EXPECT_TRUE(harness_.records.empty());
  EXPECT_TRUE(harness_end_->HasData());
  ASSERT_TRUE(RunUntil([&] { return harness_.records.size() == 3; }));
  EXPECT_EQ(harness_.records[0].GetType(), protocol::request::kCheckpoint);
  EXPECT_EQ(harness_.records[1].GetType(), protocol::request::kIterationBegin);
  EXPECT_EQ(harness_.records[2].GetType(), protocol::request::kIterationEnd);
  RunFor(50);
  EXPECT_EQ(harness_.records.size(), 3u);  // one INPUT event per record, no more
}

TEST_F(ChannelTest, DisconnectTellsThePeerOnceAndKeepsItsQueue) {
  ASSERT_TRUE(harness_end_->Send(MessageData(8206), true));  // posted before the cut
  EXPECT_TRUE(controller_end_->Disconnect());
  EXPECT_FALSE(controller_end_->IsConnected());
  EXPECT_FALSE(harness_end_->IsConnected());
  // A Disconnect on one side clears the connected state of both, so sending fails in either
  // direction.
  EXPECT_FALSE(harness_end_->Send(MessageData(8207), true));
  EXPECT_FALSE(controller_end_->Send(MessageData(protocol::request::kCheckpoint), true));
  EXPECT_FALSE(harness_end_->HasData());

  ASSERT_TRUE(RunUntil([&] { return harness_.lost_events == 1; }));
  // Running the loop a little longer gives a second LOST event the chance to show up.
  RunFor(50);
  EXPECT_EQ(harness_.lost_events, 1);
  EXPECT_EQ(controller_.lost_events, 0);
  // The controller's own queue was emptied by its own Disconnect.
  EXPECT_TRUE(controller_.records.empty());

  // Both ends have to connect again. The first record to arrive must then be 8208; an 8206 here
  // would mean the emptied queue had kept its old record.
  EXPECT_TRUE(harness_end_->Connect());
  EXPECT_TRUE(controller_end_->Connect());
  EXPECT_TRUE(harness_end_->Send(MessageData(8208), true));
  ASSERT_TRUE(RunUntil([&] { return controller_.records.size() == 1; }));
  EXPECT_EQ(controller_.records[0].GetType(), 8208);
}

TEST_F(ChannelTest, RecordsPostedBeforeTheSenderDisconnectsStillArrive) {
  // Unlike a Disconnect by the receiver, one by the sender leaves the receiver's queue as it is,
  // so both the record and the LOST event arrive.
  ASSERT_TRUE(harness_end_->Send(MessageData(8206), true));
  harness_end_->Disconnect();
  ASSERT_TRUE(RunUntil([&] { return controller_.records.size() == 1 && controller_.lost_events == 1; }));
  EXPECT_EQ(controller_.records[0].GetType(), 8206);
}

TEST_F(ChannelTest, ConnectNeedsAPeerAndHappensOnce) {
  EXPECT_FALSE(controller_end_->Connect());  // already connected
  protocol_test::ChannelDouble lonely_handler;
  LocalMessage lonely(&lonely_handler, kController);
  EXPECT_FALSE(lonely.Connect());
  EXPECT_FALSE(lonely.IsConnected());
  EXPECT_FALSE(lonely.Send(MessageData(protocol::request::kCheckpoint), true));
}

TEST_F(ChannelTest, HasDataNeedsAConnectionAndAQueuedRecord) {
  EXPECT_FALSE(controller_end_->HasData());  // connected, empty
  ASSERT_TRUE(harness_end_->Send(MessageData(8206), true));
  EXPECT_TRUE(controller_end_->HasData());
  harness_end_->Disconnect();  // leaves the controller's queue alone
  // The record is still queued; HasData turns false because the connection is gone.
  EXPECT_FALSE(controller_end_->HasData());
  MessageData received;
  EXPECT_TRUE(controller_end_->Receive(&received));  // Receive ignores the flag
  EXPECT_EQ(received.GetType(), 8206);
  // A Receive on an empty queue fails and must leave its argument as it was, here with type 77.
  MessageData untouched(77);
  EXPECT_FALSE(controller_end_->Receive(&untouched));
  EXPECT_EQ(untouched.GetType(), 77);
}

TEST_F(ChannelTest, ADestroyedEndUnlinksItsPeer) {
  harness_end_.reset();
  EXPECT_FALSE(controller_end_->HasPeer());
  EXPECT_FALSE(controller_end_->Send(MessageData(protocol::request::kCheckpoint), true));
  EXPECT_TRUE(controller_end_->Disconnect());  // must not touch the gone peer
  EXPECT_FALSE(controller_end_->Connect());
}

TEST_F(ChannelTest, SendsFromWorkerThreadsAreDeliveredOnTheGuiThreadAndNoneIsLost) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the workers run. The other captures
    // are references, which hold because the workers are joined before the test ends.
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        MessageData status(MessageData::kStatus);
        // The value carries both the thread and the position: record 7 of thread 2 is 2007, and
        // 2007 / 1000 gives back 2 and 2007 % 1000 gives 7. This needs kPerThread to be no more
        // than 1000.
        status.SetInt("progress", t * 1000 + i);
        harness_end_->Send(status, /*post=*/false);  // asked for at once
      }
    });
  }
  // Joining blocks the main thread without running the event loop, so a Send that waited for its
  // record to be handled would hang here.
  for (std::thread& worker : workers) worker.join();
  ASSERT_TRUE(RunUntil([&] { return controller_.records.size() == kThreads * kPerThread; }));
  for (bool on_gui : controller_.on_gui_thread) EXPECT_TRUE(on_gui);
  // Each thread's records keep their order.
  std::vector<int> last(kThreads, -1);
  // Records of different threads may be mixed, so order is checked per thread. last starts at -1
  // so that position 0 counts as an advance.
  for (const MessageData& record : controller_.records) {
    int progress = 0;
    ASSERT_TRUE(record.GetInt("progress", &progress));
    EXPECT_GT(progress % 1000, last[progress / 1000]);
    last[progress / 1000] = progress % 1000;
  }
}

}  // namespace

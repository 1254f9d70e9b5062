/*
 * Checks the scaled waits and the settable machine time of the platform clock. Both depend on
 * environment variables, which the tests set or clear through ScopedEnv before calling the clock.
 * The machine tests each get their own temporary folder as VANTREL_MACHINE, so a time set by one
 * does not carry into the next. Clock readings are compared within two seconds, because time runs
 * on between two reads.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "support/test_environment.h"

namespace {

using platform::MachineTime;
using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(ClockScaleTest, ScaledMillisecondsFollowTheScale) {
  struct Case {
    const char* scale;  // nullptr: unset
    int ms;
    int expected;
  } cases[] = {
      {nullptr, 1500, 1500}, {"1", 180000, 180000}, {"100", 180000, 1800}, {"1000", 43000, 43},
      {"1000", 1, 1},        // a positive wait never becomes 0
      {"100", 0, 0},         {"100", -5, 0},
      {"0", 250, 250},       // not above 0: no scaling
      {"-3", 250, 250},      {"fast", 250, 250},
      {"0.5", 100, 200},     // a scale below 1 slows down
  };
  for (const Case& c : cases) {
    // Held by pointer so that either constructor can be chosen, with a value or with the name
    // alone to unset it, and the setting still lasts until the end of the row.
    std::unique_ptr<ScopedEnv> env = c.scale ? std::make_unique<ScopedEnv>(platform::kTimeScaleVariable, c.scale)
                                             : std::make_unique<ScopedEnv>(platform::kTimeScaleVariable);
    EXPECT_EQ(platform::ScaledMilliseconds(c.ms), c.expected) << (c.scale ? c.scale : "unset") << " " << c.ms;
  }
}

TEST(ClockScaleTest, SleepScaledWaitsTheScaledTime) {
  ScopedEnv scale(platform::kTimeScaleVariable, "1000");
  auto start = std::chrono::steady_clock::now();
  platform::SleepScaled(60000);  // a minute of system time
  auto elapsed = std::chrono::steady_clock::now() - start;
  // 60000 ms at scale 1000 is 60 ms. The upper bound leaves room for a busy machine, yet stays far
  // below the unscaled minute.
  EXPECT_GE(elapsed, std::chrono::milliseconds(60));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

class MachineClockTest : public ::testing::Test {
 protected:
  // Declared before root_, whose initialiser needs the folder's path; members are built in this
  // order.
  TempDir machine_;
  ScopedEnv root_{"VANTREL_MACHINE", machine_.path()};
};

int64_t HostNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST_F(MachineClockTest, StartsAtTheHostsTime) {
  EXPECT_NEAR(static_cast<double>(platform::GetMachineTimeMilliseconds()), static_cast<double>(HostNowMs()), 2000.0);
}

TEST_F(MachineClockTest, SetTimeMovesOnlyTheMachine) {
  MachineTime wanted;
  wanted.year = 2031;
  wanted.month = 2;
  wanted.day = 28;
  wanted.hour = 23;
  wanted.minute = 59;
  wanted.second = 58;
  // 1.5 s before midnight at the end of February in a common year: the date checks below hold only
  // if the read follows within that time.
  wanted.milliseconds = 500;
  ASSERT_TRUE(platform::SetMachineTime(wanted).ok());

  MachineTime now = platform::GetMachineTime();
  EXPECT_EQ(now.year, 2031);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 28);
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.minute, 59);
  EXPECT_EQ(now.day_of_week, 5);  // a Friday
  EXPECT_NEAR(now.second * 1000 + now.milliseconds, 58500, 2000);
  // The host's clock is where it was: years before the machine's.
  EXPECT_LT(HostNowMs(), platform::GetMachineTimeMilliseconds() - 86400000LL);
}

TEST_F(MachineClockTest, RefusesTimesThatDoNotExist) {
  auto make = [](int y, int mo, int d, int h, int mi, int s, int ms) {
    MachineTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.milliseconds = ms;
    return t;
  };
  // After the all-zero entry, each row puts one field out of range and keeps the others valid, so
  // a wrong acceptance points to that field.
  const MachineTime bad[] = {
      MachineTime{},                    // all zeros
      make(2024, 13, 1, 0, 0, 0, 0),    make(2023, 2, 29, 0, 0, 0, 0), make(2024, 4, 31, 0, 0, 0, 0),
      make(2024, 1, 1, 24, 0, 0, 0),    make(2024, 1, 1, 0, 60, 0, 0), make(2024, 1, 1, 0, 0, 60, 0),
      make(2024, 1, 1, 0, 0, 0, 1000),  make(1600, 1, 1, 0, 0, 0, 0),
  };
  int64_t before = platform::GetMachineTimeMilliseconds();
  for (const MachineTime& t : bad) {
    platform::Status status = platform::SetMachineTime(t);
    EXPECT_EQ(status.code(), platform::Status::Code::kInvalidArgument) << t.year << "-" << t.month << "-" << t.day;
  }
  // Compared before the valid set below, which does move the clock.
  EXPECT_NEAR(static_cast<double>(platform::GetMachineTimeMilliseconds()), static_cast<double>(before), 2000.0);
  EXPECT_TRUE(platform::SetMachineTime(make(2024, 2, 29, 12, 0, 0, 0)).ok());  // a leap day exists
}

TEST(MachineClockNoRootTest, SetWithoutMachineFailsAndGetFallsBackToHost) {
  ScopedEnv no_root("VANTREL_MACHINE");
  MachineTime t;
  // A date that exists, so the refusal comes from the unset variable and not from the fields.
  t.year = 2030, t.month = 1, t.day = 1;
  EXPECT_FALSE(platform::SetMachineTime(t).ok());
  EXPECT_NEAR(static_cast<double>(platform::GetMachineTimeMilliseconds()), static_cast<double>(HostNowMs()), 2000.0);
}

}  // namespace

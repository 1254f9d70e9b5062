#include "platform/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/fault_child.h"
#include "support/test_environment.h"

namespace {

using platform::Registry;
using platform::RegType;
using platform::RegValue;
using testing_support::TempDir;

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Vantrel25\\Component";

class RegistryTest : public ::testing::Test {
 protected:
  TempDir machine_;
  Registry registry_{machine_.path()};
};

TEST_F(RegistryTest, EveryTypeRoundTrips) {
  const std::pair<const char*, RegValue> values[] = {
      {"Text", RegValue::String("tab\there\nline \\ back")},
      {"Expand", RegValue::ExpandString("%BENCHMARK_DIR%\\bin")},
      {"Dword", RegValue::Dword(0xffffffffu)},
      {"Qword", RegValue::Qword(0x1234567890abcdefull)},
      {"Multi", RegValue::MultiString({"one", "", "three"})},
      {"EmptyMulti", RegValue::MultiString({})},
      {"Binary", RegValue::Binary(std::string("\x00\x01\xff", 3))},
      {"", RegValue::String("default value")},
  };
  for (const auto& [name, value] : values) ASSERT_TRUE(registry_.SetValue(kKey, name, value).ok()) << name;
  Registry reader(machine_.path());  // a fresh object reads the hive file again
  for (const auto& [name, value] : values) {
    RegValue read;
    ASSERT_TRUE(reader.GetValue(kKey, name, &read).ok()) << name;
    EXPECT_EQ(read, value) << name;
  }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirSpelling) {
  ASSERT_TRUE(registry_.SetValue(kKey, "POWER_METER_TEST_ENABLED", RegValue::Dword(1)).ok());
  RegValue value;
  EXPECT_TRUE(
      registry_.GetValue("hklm\\software\\corvane\\VANTREL25\\component", "power_meter_test_enabled", &value).ok());
  ASSERT_TRUE(registry_.SetValue(kKey, "Power_Meter_Test_Enabled", RegValue::Dword(0)).ok());
  std::vector<std::string> names;
  ASSERT_TRUE(registry_.ListValues(kKey, &names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"POWER_METER_TEST_ENABLED"});
  ASSERT_TRUE(registry_.GetValue(kKey, "POWER_METER_TEST_ENABLED", &value).ok());
  EXPECT_EQ(value.number, 0u);
}

TEST_F(RegistryTest, KeysAreCreatedEnumeratedAndDeleted) {
  ASSERT_TRUE(registry_.CreateKey("HKCU\\Software\\A\\B").ok());
  ASSERT_TRUE(registry_.CreateKey("HKCU\\Software\\C").ok());
  std::vector<std::string> names;
  ASSERT_TRUE(registry_.ListSubkeys("HKEY_CURRENT_USER\\Software", &names).ok());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(registry_.KeyExists("HKCU\\software\\a\\b"));
  ASSERT_TRUE(registry_.DeleteKey("HKCU\\Software\\A").ok());
  EXPECT_FALSE(registry_.KeyExists("HKCU\\Software\\A\\B"));
  EXPECT_TRUE(registry_.KeyExists("HKCU\\Software\\C"));
  EXPECT_TRUE(registry_.DeleteKey("HKCU\\Software\\A").IsNotFound());
  // Hives are separate: nothing of HKCU shows in HKLM.
  EXPECT_FALSE(registry_.KeyExists("HKLM\\Software\\C"));
}

TEST_F(RegistryTest, MissingThingsAreNotFound) {
  RegValue value;
  EXPECT_TRUE(registry_.GetValue(kKey, "Nothing", &value).IsNotFound());
  ASSERT_TRUE(registry_.CreateKey(kKey).ok());
  EXPECT_TRUE(registry_.GetValue(kKey, "Nothing", &value).IsNotFound());
  EXPECT_TRUE(registry_.DeleteValue(kKey, "Nothing").IsNotFound());
  EXPECT_FALSE(registry_.SetValue("HKEY_NOWHERE\\X", "v", RegValue::Dword(1)).ok());
  EXPECT_FALSE(registry_.SetValue("", "v", RegValue::Dword(1)).ok());
}

TEST_F(RegistryTest, MalformedHiveIsReportedAndNeverOverwritten) {
  ASSERT_TRUE(registry_.SetValue(kKey, "Kept", RegValue::String("yes")).ok());
  std::string file = machine_.path() + "/registry/HKEY_LOCAL_MACHINE.reg";
  const std::string good = testing_support::ReadTextFile(file);
  const char* damaged_lines[] = {
      "V\tBroken\t4\tnot-a-number\n",
      "V\tHuge\t4\t99999999999999999999\n",   // beyond 64 bits
      "V\tHuge\t11\t18446744073709551616\n",  // one beyond 64 bits
      "V\tType\t99999999999999999999\t1\n",  "V\tType\t5\t1\n", "V\tEscape\t1\tbad \\q escape\n", "garbage line\n",
  };
  for (const char* line : damaged_lines) {
    SCOPED_TRACE(line);
    const std::string damaged = good + line;
    testing_support::WriteTextFile(file, damaged);
    RegValue value;
    platform::Status read = registry_.GetValue(kKey, "Kept", &value);
    EXPECT_TRUE(read.IsCorrupt());
    EXPECT_NE(read.message().find("HKEY_LOCAL_MACHINE.reg"), std::string::npos) << read.message();
    EXPECT_TRUE(registry_.SetValue(kKey, "New", RegValue::Dword(1)).IsCorrupt());
    EXPECT_EQ(testing_support::ReadTextFile(file), damaged);
  }
}

// A hive the disk refuses to read is an error, never an empty hive that a
// write would then replace.
TEST_F(RegistryTest, AnUnreadableHiveIsReportedAndNeverWrittenBack) {
  ASSERT_TRUE(registry_.SetValue(kKey, "Kept", RegValue::String("yes")).ok());
  const std::string file = machine_.path() + "/registry/HKEY_LOCAL_MACHINE.reg";
  ASSERT_EQ(0, ::unlink(file.c_str()));
  ASSERT_EQ(0, ::symlink("/proc/self/mem", file.c_str()));
  RegValue value;
  const platform::Status read = registry_.GetValue(kKey, "Kept", &value);
  EXPECT_EQ(platform::Status::Code::kIOError, read.code()) << read.ToString();
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.SetValue(kKey, "New", RegValue::Dword(1)).code());
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.DeleteValue(kKey, "Kept").code());
  char target[64] = {};
  ASSERT_GT(::readlink(file.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ("/proc/self/mem", target);
}

// A hive the disk will not show (behind more links than a path may take:
// its stat and its open are refused, ELOOP, while its bytes are whole) is an
// error to every read and change, and never written back: once the disk
// shows it again, it holds what it held.
TEST_F(RegistryTest, AHiveTheDiskWillNotShowIsNeverWrittenBack) {
  ASSERT_TRUE(registry_.SetValue(kKey, "Kept", RegValue::String("yes")).ok());
  const std::string file = machine_.path() + "/registry/HKEY_LOCAL_MACHINE.reg";
  const TempDir scratch;
  const std::string real = scratch.File("hive");
  ASSERT_EQ(0, ::rename(file.c_str(), real.c_str()));
  const std::string bytes = testing_support::ReadTextFile(real);
  std::string target = real;
  for (int i = 0; i < 41; ++i) {
    const std::string link = scratch.File("link" + std::to_string(i));
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
    target = link;
  }
  ASSERT_EQ(0, ::symlink(target.c_str(), file.c_str()));

  RegValue value;
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.CheckKey(kKey).code());
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.GetValue(kKey, "Kept", &value).code());
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.SetValue(kKey, "New", RegValue::Dword(1)).code());
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.DeleteValue(kKey, "Kept").code());
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.DeleteKey(kKey).code());
  EXPECT_EQ(platform::Status::Code::kIOError, registry_.CreateKey(kKey + std::string("\\Below")).code());
  char link_target[4096] = {};
  ASSERT_GT(::readlink(file.c_str(), link_target, sizeof link_target - 1), 0) << "the hive was written over";
  EXPECT_EQ(target, link_target);
  EXPECT_EQ(bytes, testing_support::ReadTextFile(real));

  // The disk shows it again: all of it is there, and nothing else.
  ASSERT_EQ(0, ::unlink(file.c_str()));
  ASSERT_EQ(0, ::rename(real.c_str(), file.c_str()));
  ASSERT_TRUE(registry_.GetValue(kKey, "Kept", &value).ok());
  EXPECT_EQ("yes", value.text);
  EXPECT_TRUE(registry_.GetValue(kKey, "New", &value).IsNotFound());
}

// A read of the hive the disk refuses once is made again: a reader with no
// tries of its own (a change has three) reads the value all the same. Run
// in a child with the file-fault shim refusing the hive's first read.
TEST_F(RegistryTest, AReadOfTheHiveRefusedOnceReadsTheValue) {
  ASSERT_TRUE(registry_.SetValue(kKey, "Kept", RegValue::String("yes")).ok());
  testing_support::FileFault fault;
  fault.path_text = "/registry/HKEY_LOCAL_MACHINE.reg";
  const testing_support::FaultChildOutcome child =
      testing_support::RunTestUnderFileFault("RegistryFaultChild.DISABLED_ReadsTheKeptValue", fault, machine_.path());
  EXPECT_TRUE(child.fired) << child.output;
  EXPECT_EQ(0, child.exit_code) << child.output;
}

// The child of the test above, run only by it.
TEST(RegistryFaultChild, DISABLED_ReadsTheKeptValue) {
  const char* machine = std::getenv(testing_support::kFaultChildVariable);
  if (machine == nullptr) GTEST_SKIP() << "run by RegistryTest.AReadOfTheHiveRefusedOnceReadsTheValue";
  RegValue value;
  const platform::Status read = Registry(machine).GetValue(kKey, "Kept", &value);
  ASSERT_TRUE(read.ok()) << read.ToString();
  EXPECT_EQ("yes", value.text);
}

// A writer killed in the middle of its writes leaves a hive that reads back
// whole, holding one of the values it wrote.
TEST_F(RegistryTest, SurvivesWriterKilledMidWrite) {
  const std::string big_a(256 * 1024, 'a');
  const std::string big_b(256 * 1024, 'b');
  ASSERT_TRUE(registry_.SetValue(kKey, "Big", RegValue::String(big_a)).ok());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Registry writer(machine_.path());
    for (int i = 0;; ++i) writer.SetValue(kKey, "Big", RegValue::String(i % 2 ? big_a : big_b));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  RegValue value;
  ASSERT_TRUE(registry_.GetValue(kKey, "Big", &value).ok());
  EXPECT_TRUE(value.text == big_a || value.text == big_b);
  // The dead writer's lock is gone: the next write goes through.
  EXPECT_TRUE(registry_.SetValue(kKey, "After", RegValue::Dword(7)).ok());
}

// What one process writes, another reads.
TEST_F(RegistryTest, SecondProcessReadsWhatWasWritten) {
  ASSERT_TRUE(registry_.SetValue("HKCU\\Software\\Shared", "Counter", RegValue::Qword(41)).ok());
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Registry other(machine_.path());
    RegValue value;
    bool ok = other.GetValue("HKCU\\Software\\Shared", "Counter", &value).ok() && value.number == 41 &&
              other.SetValue("HKCU\\Software\\Shared", "Counter", RegValue::Qword(42)).ok();
    char answer = ok ? 'y' : 'n';
    ::write(pipe_fds[1], &answer, 1);
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(pipe_fds[0], &answer, 1), 1);
  ::waitpid(child, nullptr, 0);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  EXPECT_EQ(answer, 'y');
  RegValue value;
  ASSERT_TRUE(registry_.GetValue("HKCU\\Software\\Shared", "Counter", &value).ok());
  EXPECT_EQ(value.number, 42u);
}

}  // namespace

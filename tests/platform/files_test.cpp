#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fault_child.h"
#include "support/test_environment.h"

namespace {

using platform::Status;

// A read the disk refuses is an error, never a short or empty text; only a
// missing file is NotFound.
TEST(ReadFileTest, OnlyAMissingFileIsNotFound) {
  const testing_support::TempDir temp;
  testing_support::WriteTextFile(temp.File("whole"), std::string("a\0b", 3) + std::string(200000, 'x'));
  ASSERT_EQ(0, ::symlink("/proc/self/mem", temp.File("refuses-reads").c_str()));
  // A socket's name opens as no file: the open is refused (ENXIO).
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = temp.File("refuses-opens");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));

  struct Case {
    const char* name;
    std::string path;
    Status::Code code;
  } cases[] = {
      {"whole", temp.File("whole"), Status::Code::kOk},
      {"missing", temp.File("missing"), Status::Code::kNotFound},
      {"below a file", temp.File("whole/below"), Status::Code::kNotFound},
      {"a folder", temp.path(), Status::Code::kInvalidArgument},
      {"a read refused", temp.File("refuses-reads"), Status::Code::kIOError},
      {"an open refused", socket_path, Status::Code::kIOError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string contents = "before";
    const Status read = platform::ReadFile(c.path, &contents);
    EXPECT_EQ(c.code, read.code()) << read.ToString();
    if (read.ok()) {
      EXPECT_EQ(200003u, contents.size());
    } else {
      // What the caller had stays: nothing half read takes its place.
      EXPECT_EQ("before", contents);
    }
  }
  ::close(listener);
}

// What a look at each path answers: its status, and its kind when it
// answered.
struct LookCase {
  const char* name;
  std::string path;
  Status::Code code;
  platform::PathKind kind;
};

void ExpectLooks(Status (*look)(const std::string&, platform::PathKind*), const std::vector<LookCase>& cases) {
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::PathKind kind = platform::PathKind::kMissing;
    const Status status = look(c.path, &kind);
    EXPECT_EQ(c.code, status.code()) << status.ToString();
    if (status.ok()) EXPECT_EQ(c.kind, kind);
  }
}

// Only "no such file" is a missing path: a stat the disk refuses (here a
// loop of links, ELOOP) is an error the caller must handle.
TEST(StatPathTest, OnlyNoSuchFileIsMissing) {
  const testing_support::TempDir temp;
  testing_support::WriteTextFile(temp.File("file"), "x");
  ASSERT_EQ(0, ::symlink(temp.File("loop-b").c_str(), temp.File("loop-a").c_str()));
  ASSERT_EQ(0, ::symlink(temp.File("loop-a").c_str(), temp.File("loop-b").c_str()));
  ExpectLooks(platform::StatPath,
              {
                  {"a file", temp.File("file"), Status::Code::kOk, platform::PathKind::kRegularFile},
                  {"a folder", temp.path(), Status::Code::kOk, platform::PathKind::kDirectory},
                  {"missing", temp.File("missing"), Status::Code::kOk, platform::PathKind::kMissing},
                  {"below a file", temp.File("file/below"), Status::Code::kOk, platform::PathKind::kMissing},
                  {"a stat refused", temp.File("loop-a"), Status::Code::kIOError, platform::PathKind::kOther},
              });
}

// The name itself: a link is not followed, so one that points nowhere (or
// round a loop) still takes its name; "no such file" alone frees it, and a
// look the disk refuses is an error (here below a loop of links).
TEST(StatPathTest, ANamesLookFollowsNoLink) {
  const testing_support::TempDir temp;
  testing_support::WriteTextFile(temp.File("file"), "x");
  ASSERT_EQ(0, ::symlink(temp.File("nowhere").c_str(), temp.File("dangling").c_str()));
  ASSERT_EQ(0, ::symlink(temp.File("loop-b").c_str(), temp.File("loop-a").c_str()));
  ASSERT_EQ(0, ::symlink(temp.File("loop-a").c_str(), temp.File("loop-b").c_str()));
  ExpectLooks(platform::StatName,
              {
                  {"a file", temp.File("file"), Status::Code::kOk, platform::PathKind::kRegularFile},
                  {"a link to nowhere", temp.File("dangling"), Status::Code::kOk, platform::PathKind::kOther},
                  {"a loop of links", temp.File("loop-a"), Status::Code::kOk, platform::PathKind::kOther},
                  {"missing", temp.File("missing"), Status::Code::kOk, platform::PathKind::kMissing},
                  {"a look refused", temp.File("loop-a/below"), Status::Code::kIOError, platform::PathKind::kOther},
              });
}

// A write whose close or whose folder's flush the disk refuses (a close on
// a network file system may be the first to say a write was lost): the
// write fails, leaves no temporary file and the old contents in place; with
// the tries, made again and whole. Each row runs the write in a child with
// the file-fault shim.
struct RefusedWriteStep {
  const char* name;
  const char* call;
  bool of_the_folder;  // the refused call is the folder's (the fault's text is the folder), else the temp file's
  int at;              // the n-th such call on a path holding the text
  bool onward;
  const char* writer;  // "atomic", "atomic with tries", "in place with tries"
  bool written;
};

const RefusedWriteStep kRefusedWriteSteps[] = {
    {"TheTempFilesCloseRefused", "close", false, 1, false, "atomic", false},
    {"TheTempFilesCloseRefusedOnce", "close", false, 1, false, "atomic with tries", true},
    // The temp file's flush is the first fsync under the folder, the
    // folder's own the second; the same for the closes.
    {"TheFoldersFlushRefused", "fsync", true, 2, false, "atomic", false},
    {"TheFoldersFlushRefusedOnce", "fsync", true, 2, false, "atomic with tries", true},
    {"TheFoldersCloseRefused", "close", true, 2, false, "atomic", false},
    {"TheCloseInPlaceRefusedOnce", "close", true, 1, false, "in place with tries", true},
    {"TheCloseInPlaceRefusedForGood", "close", true, 1, true, "in place with tries", false},
};

class RefusedWriteStepTest : public ::testing::TestWithParam<RefusedWriteStep> {};

TEST_P(RefusedWriteStepTest, FailsTheWriteOrIsWrittenAgain) {
  const RefusedWriteStep& step = GetParam();
  const testing_support::TempDir temp;
  testing_support::WriteTextFile(temp.File("kept"), "old");
  testing_support::FileFault fault;
  fault.path_text = step.of_the_folder ? temp.path() : temp.File("kept.tmp.");
  fault.call = step.call;
  fault.at = step.at;
  fault.onward = step.onward;
  const testing_support::FaultChildOutcome child = testing_support::RunTestUnderFileFault(
      "RefusedWriteStepChild.DISABLED_Writes", fault, temp.path() + "|" + step.writer);
  EXPECT_TRUE(child.fired) << child.output;
  EXPECT_EQ(0, child.exit_code) << child.output;
  EXPECT_EQ(std::string(step.written ? "written" : "refused"), testing_support::ReadTextFile(temp.File("said")))
      << child.output;
  // A temp file refused leaves the old contents; the folder's refusal
  // comes after the move (the write is not known to last, the name has it).
  if (step.written) {
    EXPECT_EQ("new", testing_support::ReadTextFile(temp.File("kept")));
  } else if (!step.of_the_folder) {
    EXPECT_EQ("old", testing_support::ReadTextFile(temp.File("kept")));
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::vector<std::string>({"kept", "said"}), names);
}

INSTANTIATE_TEST_SUITE_P(Steps, RefusedWriteStepTest, ::testing::ValuesIn(kRefusedWriteSteps),
                         [](const ::testing::TestParamInfo<RefusedWriteStep>& info) { return info.param.name; });

// The child of the test above, run only by it: writes "new" with the
// writer asked for, and notes beside it whether the write said it was done.
TEST(RefusedWriteStepChild, DISABLED_Writes) {
  const char* given = std::getenv(testing_support::kFaultChildVariable);
  if (given == nullptr) GTEST_SKIP() << "run by RefusedWriteStepTest";
  const std::string value = given;
  const std::string folder = value.substr(0, value.find('|'));
  const std::string writer = value.substr(value.find('|') + 1);
  const std::string kept = folder + "/kept";
  Status written;
  if (writer == "atomic") written = platform::WriteFileAtomically(kept, "new");
  if (writer == "atomic with tries") written = platform::WriteFileAtomicallyWithTries(kept, "new");
  if (writer == "in place with tries") written = platform::WriteFileInPlaceWithTries(kept, "new");
  // Written after the fault, through no call the fault counts (a stream's
  // close is not the shim's close).
  std::ofstream(folder + "/said") << (written.ok() ? "written" : "refused");
}


}  // namespace

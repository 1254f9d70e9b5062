#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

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

}  // namespace

// The note of a run's end beside the database: it verifies only as the
// program wrote it, it fits a disk that filled after the run was made, and
// what a kill left of an earlier way of writing it goes, while a user's
// files of the same shape stay.

#include "controller/run_end_mark.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/secrets.h"
#include "support/ext4_image.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace controller_test {
namespace {

using controller::MarkFound;
using controller::RunEndMark;

class RunEndMarkTest : public ::testing::Test {
 protected:
  std::string NotePath() const { return installation_.benchmark_dir() + "/Config/run_end_not_stored"; }
  std::string Note() const {
    std::string text;
    EXPECT_TRUE(platform::ReadFile(NotePath(), &text).ok());
    return text;
  }

  testing_support::TestInstallation installation_;
};

TEST_F(RunEndMarkTest, OnlyANoteAsWrittenVerifies) {
  const std::string long_text = std::string(3071, 'x') + "\xc3\xa9 and more";
  ASSERT_TRUE(controller::WriteRunEndMark({7, 2000, "Failed to store\nthe run's place"}));
  const std::string written = Note();
  EXPECT_EQ(4096u, written.size());
  RunEndMark mark;
  ASSERT_EQ(MarkFound::kFound, controller::ReadRunEndMark(&mark));
  EXPECT_EQ(7, mark.project_id);
  EXPECT_EQ(2000, mark.error_number);
  EXPECT_EQ("Failed to store the run's place", mark.error_text);

  struct Case {
    const char* name;
    std::string contents;
    MarkFound found;
  } cases[] = {
      {"as written", written, MarkFound::kFound},
      {"its failure taken out", "7\n0" + written.substr(written.find('\n', 2)), MarkFound::kRefused},
      {"another project", "8" + written.substr(1), MarkFound::kRefused},
      {"cut short by a kill", written.substr(0, 40), MarkFound::kRefused},
      {"by hand, no digest", "7\n0\n\n", MarkFound::kRefused},
      {"by hand, an old note's form", "7\n0\nany text\n", MarkFound::kRefused},
      {"blank: the room made for a run", std::string(4096, '\n'), MarkFound::kNone},
      {"empty", "", MarkFound::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteTextFile(NotePath(), c.contents);
    EXPECT_EQ(c.found, controller::ReadRunEndMark(&mark));
    // Whatever was refused, nothing of it is taken.
    if (c.found != MarkFound::kFound) {
      EXPECT_EQ(-1, mark.project_id);
    }
  }

  // A text longer than the room is cut at a character's start, and verifies.
  ASSERT_TRUE(controller::WriteRunEndMark({7, 2000, long_text}));
  ASSERT_EQ(MarkFound::kFound, controller::ReadRunEndMark(&mark));
  EXPECT_EQ(std::string(3071, 'x'), mark.error_text);
  EXPECT_EQ(4096u, Note().size());

  // Another installation's key makes another digest.
  const std::string secrets = installation_.benchmark_dir() + "/Config/secrets";
  std::string keys;
  ASSERT_TRUE(platform::ReadFile(secrets, &keys).ok());
  const size_t at = keys.find("signing_key=") + 12;
  keys[at] = keys[at] == '0' ? '1' : '0';
  ASSERT_TRUE(platform::WriteFileAtomically(secrets, keys, 0600).ok());
  EXPECT_EQ(MarkFound::kRefused, controller::ReadRunEndMark(&mark));
}

TEST_F(RunEndMarkTest, AnUnreadableNoteIsNoNoteAndStays) {
  ASSERT_EQ(0, ::symlink("/proc/self/mem", NotePath().c_str()));
  RunEndMark mark;
  EXPECT_EQ(MarkFound::kFailed, controller::ReadRunEndMark(&mark));
  // Never written through: a link is no note's file.
  EXPECT_FALSE(controller::WriteRunEndMark({1, 0, ""}));
  struct stat info {};
  ASSERT_EQ(0, ::lstat(NotePath().c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(RunEndMarkTest, LeftTemporaryNotesGoAndAUsersFilesStay) {
  const std::string config = installation_.benchmark_dir() + "/Config/";
  const std::string target = installation_.dir() + "/users-file";
  testing_support::WriteTextFile(target, "user's");
  testing_support::WriteTextFile(config + "run_end_not_stored.tmp.4242", "1\n0\n");
  testing_support::WriteTextFile(config + "run_end_not_stored.tmp.42x", "user's");
  testing_support::WriteTextFile(config + "run_end_not_stored.tmp.", "user's");
  ASSERT_EQ(0, ::symlink(target.c_str(), (config + "run_end_not_stored.tmp.4343").c_str()));
  ASSERT_TRUE(controller::ReserveRunEndMark());
  EXPECT_FALSE(platform::IsRegularFile(config + "run_end_not_stored.tmp.4242"));
  EXPECT_TRUE(platform::IsRegularFile(config + "run_end_not_stored.tmp.42x"));
  EXPECT_TRUE(platform::IsRegularFile(config + "run_end_not_stored.tmp."));
  EXPECT_TRUE(platform::IsRegularFile(config + "run_end_not_stored.tmp.4343"));
  EXPECT_TRUE(platform::IsRegularFile(target));
  RunEndMark mark;
  EXPECT_EQ(MarkFound::kNone, controller::ReadRunEndMark(&mark));
}

// A disk that filled after the run was made still takes the note: its room
// was made with the run. Without that room, it does not.
TEST_F(RunEndMarkTest, ANoteFitsTheRoomMadeForItOnAFullDisk) {
  for (const bool reserved : {true, false}) {
    SCOPED_TRACE(reserved ? "room made with the run" : "no room made");
    const testing_support::TempDir temp;
    const std::string mount = temp.File("disk");
    ASSERT_TRUE(platform::MakeDirectories(mount).ok());
    testing_support::Ext4Image disk(temp.File("disk.img"), mount);
    if (!disk.error().empty()) GTEST_SKIP() << disk.error();
    ASSERT_TRUE(platform::MakeDirectories(mount + "/Config").ok());
    const testing_support::ScopedEnv benchmark("BENCHMARK_DIR", mount);
    const testing_support::ScopedEnv secrets(platform::kSecretsVariable,
                                             installation_.benchmark_dir() + "/Config/secrets");
    if (reserved) {
      ASSERT_TRUE(controller::ReserveRunEndMark());
    }
    // Filled to its last block.
    std::FILE* filler = std::fopen((mount + "/filler").c_str(), "w");
    ASSERT_NE(nullptr, filler);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);

    EXPECT_EQ(reserved, controller::WriteRunEndMark({3, 0, "the database refused the end"}));
    RunEndMark mark;
    EXPECT_EQ(reserved ? MarkFound::kFound : MarkFound::kNone, controller::ReadRunEndMark(&mark));
    EXPECT_EQ(reserved ? 3 : -1, mark.project_id);
  }
}

}  // namespace
}  // namespace controller_test

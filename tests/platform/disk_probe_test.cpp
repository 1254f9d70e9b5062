// Whether a folder's disk takes a write, asked of a real ext4 file system
// on a loop device: filled to its last block, turned read-only by the
// kernel as on a disk error, and as made. The reason is the system's own,
// and the probe leaves no entry behind in any case.

#include "platform/disk_probe.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/files.h"
#include "support/ext4_image.h"
#include "support/test_environment.h"

namespace {

using testing_support::Ext4Image;

struct DiskCase {
  const char* name;
  bool (*disturb)(Ext4Image&);
  const char* reason;  // empty: the write is taken
};

const DiskCase kDiskCases[] = {
    {"AsMade", [](Ext4Image&) { return true; }, ""},
    {"Full", [](Ext4Image& disk) { return disk.Fill(); }, std::strerror(ENOSPC)},
    {"TurnedReadOnly", [](Ext4Image& disk) { return disk.TurnReadOnly() && disk.IsReadOnly(); },
     std::strerror(EROFS)},
};

class DiskProbeTest : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskProbeTest, SaysInTheSystemsWordsWhatTheDiskRefused) {
  const testing_support::TempDir temp;
  const std::string mount = temp.File("disk");
  ASSERT_TRUE(platform::MakeDirectories(mount).ok());
  Ext4Image disk(temp.File("disk.img"), mount, {"16M", "errors=remount-ro"});
  if (!disk.error().empty()) GTEST_SKIP() << "skipped: no loop device (" << disk.error() << ")";
  ASSERT_TRUE(platform::MakeDirectories(mount + "/folder").ok());
  ASSERT_TRUE(GetParam().disturb(disk));

  EXPECT_EQ(GetParam().reason, platform::DiskRefusal(mount + "/folder"));
  const testing_support::ScopedEnv benchmark("BENCHMARK_DIR", mount + "/folder");
  const std::string run_disks = platform::RunDiskRefusal();
  if (*GetParam().reason == '\0') {
    EXPECT_EQ("", run_disks);
  } else {
    EXPECT_EQ("the disk of " + mount + "/folder refused a write (" + GetParam().reason + ")", run_disks);
  }
  // Nothing of the probe is left.
  EXPECT_EQ("", testing_support::RunProcess({"ls", "-A", mount + "/folder"}).output);
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskProbeTest, ::testing::ValuesIn(kDiskCases),
                         [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

TEST(DiskProbeTest, AMissingFolderTellsNothing) {
  const testing_support::TempDir temp;
  EXPECT_EQ("", platform::DiskRefusal(temp.File("missing")));
}

// The line of a program's errors in which the system named a disk's
// refusal: the last such line, whole; none when no line names one.
TEST(DiskProbeTest, TheLastLineThatNamesADisksRefusalIsFound) {
  struct Case {
    const char* errors;
    const char* line;
  } cases[] = {
      {"gzip: data.txt.gz: No space left on device\n", "gzip: data.txt.gz: No space left on device"},
      {"a: Read-only file system\nb: all is well\nc: Input/output error", "c: Input/output error"},
      {"quota: Disk quota exceeded\nnothing here\n", "quota: Disk quota exceeded"},
      {"sh: 1: x: not found\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    EXPECT_EQ(c.line, platform::DiskRefusalLine(c.errors));
  }
}

}  // namespace

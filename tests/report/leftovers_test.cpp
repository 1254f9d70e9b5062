// What a process leaves while it makes a report, and what goes when it
// dies: the file a report is written into before it takes its name, and the
// chart pictures and their folders. Each is made and held by a real child
// process; while it lives a sweep keeps the thing, once it is killed the
// sweep removes it, and nothing else the sweep meets is touched.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "kits/pdf/aside_file.h"
#include "platform/held_entry.h"
#include "support/holder_process.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace report_test {
namespace {

using testing_support::Holder;
using testing_support::Made;
using testing_support::ReadTextFile;
using testing_support::TempDir;
using testing_support::WriteTextFile;

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

struct Leftover {
  const char* name;
  const char* prefix;  // of the names the sweep looks at
  const char* suffix;
  bool folder;
  Made (*make)(const std::string& folder);
  void (*sweep)(const std::string& folder);
};

constexpr char kReport[] = "Demo.pdf";

const Leftover kLeftovers[] = {
    {"TheFileAReportIsWrittenInto", ".vantrel-aside-", "", false,
     [](const std::string& folder) {
       auto aside = std::make_shared<kits::pdf::AsideFile>(folder + kReport);
       return Made{aside, aside->path()};
     },
     [](const std::string& folder) { kits::pdf::RemoveAbandonedAsideFiles(folder + kReport); }},
    {"AChartPicture", "vantrel-chart-", ".png", false,
     [](const std::string& folder) {
       auto held = std::make_shared<platform::HeldEntry>(platform::EntryKind::kFile, folder, "vantrel-chart-", ".png");
       return Made{held, held->path()};
     },
     [](const std::string& folder) {
       platform::RemoveUnheldEntries(platform::EntryKind::kFile, folder, "vantrel-chart-", ".png");
     }},
    {"AReportsChartFolder", "vantrel-charts-", "", true,
     [](const std::string& folder) {
       auto held = std::make_shared<platform::HeldEntry>(platform::EntryKind::kFolder, folder, "vantrel-charts-", "");
       WriteTextFile(held->path() + "/chart-abcdef.png", "picture");
       return Made{held, held->path()};
     },
     [](const std::string& folder) {
       platform::RemoveUnheldEntries(platform::EntryKind::kFolder, folder, "vantrel-charts-", "");
     }},
};

// The program's records of what it made go to a home of the test's own,
// never the real one: a killed or failing maker leaves its records behind.
struct OwnHome {
  TempDir home;
  testing_support::ScopedEnv variable{"HOME", home.path()};
};

class LeftoverTest : public ::testing::TestWithParam<Leftover> {
 protected:
  OwnHome own_home_;
};

class AsideFileTest : public ::testing::Test {
 protected:
  OwnHome own_home_;
};

TEST_P(LeftoverTest, GoesOnceItsProcessIsDeadAndNeverBefore) {
  const Leftover& leftover = GetParam();
  TempDir dir;
  const std::string folder = dir.path() + "/";
  // What the sweep meets and must leave: a link with a leftover's name
  // (never followed), what it points to, and a name of another kind.
  TempDir outside;
  WriteTextFile(outside.File("keep"), "kept");
  const std::string link = folder + leftover.prefix + "linked" + leftover.suffix;
  ASSERT_EQ(0, ::symlink(outside.File("keep").c_str(), link.c_str()));
  WriteTextFile(folder + "other.txt", "other");
  // One of the very shape but without the program's mark: nobody's to take.
  const std::string unmarked = folder + leftover.prefix + "nomark" + leftover.suffix;
  if (leftover.folder) {
    ASSERT_EQ(0, ::mkdir(unmarked.c_str(), 0700));
    WriteTextFile(unmarked + "/inside", "inside");
  } else {
    WriteTextFile(unmarked, "unmarked");
  }

  Holder holder([&] { return leftover.make(folder); });
  ASSERT_FALSE(holder.path().empty());
  ASSERT_TRUE(Exists(holder.path()));
  leftover.sweep(folder);
  EXPECT_TRUE(Exists(holder.path())) << "held by a live process";

  holder.Kill();
  leftover.sweep(folder);
  EXPECT_FALSE(Exists(holder.path()));
  EXPECT_TRUE(Exists(link));
  EXPECT_EQ("kept", ReadTextFile(outside.File("keep")));
  EXPECT_EQ("other", ReadTextFile(folder + "other.txt"));
  EXPECT_EQ(leftover.folder ? "inside" : "unmarked", ReadTextFile(unmarked + (leftover.folder ? "/inside" : "")));

  // This process's own, held, is kept as well.
  Holder next([&] { return leftover.make(folder); });
  const Made own = leftover.make(folder);
  leftover.sweep(folder);
  EXPECT_TRUE(Exists(own.path));
  EXPECT_TRUE(Exists(next.path()));
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoverTest, ::testing::ValuesIn(kLeftovers),
                         [](const ::testing::TestParamInfo<Leftover>& info) { return std::string(info.param.name); });

// A user's files beside the report, named like aside files of any shape,
// with or without a mark that is not theirs: a report written beside them,
// and its sweep, leave every one byte for byte, while the aside file a
// killed writer left goes.
TEST_F(AsideFileTest, AUsersFilesBesideTheReportSurviveItsWritingAndItsSweep) {
  TempDir dir;
  const std::string folder = dir.path() + "/";
  struct UserFile {
    const char* name;
    const char* mark;  // the program's mark as someone put it there, or null
  };
  const UserFile kUserFiles[] = {
      {"Demo.pdf.backup", nullptr},        {"Demo.pdf.signed", nullptr},
      {"Demo.pdf.v2-old", nullptr},        {"Demo.pdf.abc123", nullptr},
      {".vantrel-aside-abc123", nullptr},  // the aside file's very shape
      {".vantrel-aside-copy01", ".vantrel-aside-orig01"},  // a marked one copied under another name
      {"Demo_01.pdf", nullptr},
  };
  struct Kept {
    std::string path, bytes;
    struct stat info;
  };
  std::vector<Kept> kept;
  for (const UserFile& file : kUserFiles) {
    Kept k{folder + file.name, std::string("user's ") + file.name + std::string(1, '\0') + "\xff", {}};
    WriteTextFile(k.path, k.bytes);
    if (file.mark != nullptr) {
      ASSERT_EQ(0, ::setxattr(k.path.c_str(), "user.vantrel.held", file.mark, std::strlen(file.mark), 0));
    }
    ASSERT_EQ(0, ::lstat(k.path.c_str(), &k.info));
    kept.push_back(k);
  }
  Holder killed([&] {
    auto aside = std::make_shared<kits::pdf::AsideFile>(folder + "Demo.pdf");
    return Made{aside, aside->path()};
  });
  ASSERT_FALSE(killed.path().empty());
  killed.Kill();

  kits::pdf::RemoveAbandonedAsideFiles(folder + "Demo.pdf");
  kits::pdf::AsideFile aside(folder + "Demo.pdf");
  std::string error;
  ASSERT_TRUE(aside.Place("%PDF-report", 0644, &error)) << error;

  EXPECT_FALSE(Exists(killed.path()));
  EXPECT_EQ("%PDF-report", ReadTextFile(folder + "Demo.pdf"));
  // The report keeps no mark of its own writing.
  EXPECT_GT(0, ::getxattr((folder + "Demo.pdf").c_str(), "user.vantrel.held", nullptr, 0));
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.path);
    struct stat after {};
    ASSERT_EQ(0, ::lstat(k.path.c_str(), &after));
    EXPECT_EQ(k.bytes, ReadTextFile(k.path));
    EXPECT_EQ(k.info.st_ino, after.st_ino);
    EXPECT_EQ(k.info.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(k.info.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  }
  // Nothing else came or stayed: the user's files, the report, no aside file.
  const std::string listing = testing_support::RunProcess({"ls", "-A", dir.path()}).output;
  EXPECT_EQ(std::size(kUserFiles) + 1, static_cast<size_t>(std::count(listing.begin(), listing.end(), '\n')))
      << listing;
}

// A document takes its name only whole, and never from anything that has
// the name already.
TEST_F(AsideFileTest, TakesOnlyAFreeNameAndLeavesNothingWhenItCannot) {
  TempDir dir;
  WriteTextFile(dir.File("outside"), "outside");
  struct Taken {
    const char* name;
    void (*make)(const TempDir& dir, const std::string& path);
  };
  const Taken kTaken[] = {
      {"a file", [](const TempDir&, const std::string& path) { WriteTextFile(path, "earlier"); }},
      {"a link", [](const TempDir& d, const std::string& path) { ::symlink(d.File("outside").c_str(), path.c_str()); }},
      {"a dangling link", [](const TempDir& d, const std::string& path) { ::symlink(d.File("none").c_str(), path.c_str()); }},
  };
  for (const Taken& taken : kTaken) {
    SCOPED_TRACE(taken.name);
    const std::string target = dir.File(std::string(taken.name) + ".pdf");
    taken.make(dir, target);
    struct stat before {};
    ASSERT_EQ(0, ::lstat(target.c_str(), &before));
    kits::pdf::AsideFile aside(target);
    ASSERT_TRUE(aside.ok()) << aside.error();
    std::string error;
    EXPECT_FALSE(aside.Place("%PDF-new", 0644, &error));
    EXPECT_NE(std::string::npos, error.find(target)) << error;
    struct stat after {};
    ASSERT_EQ(0, ::lstat(target.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(Exists(aside.path()));
  }
  EXPECT_EQ("outside", ReadTextFile(dir.File("outside")));
  EXPECT_FALSE(Exists(dir.File("none")));

  const std::string target = dir.File("free.pdf");
  kits::pdf::AsideFile aside(target);
  std::string error;
  ASSERT_TRUE(aside.Place("%PDF-whole", 0644, &error)) << error;
  EXPECT_EQ("%PDF-whole", ReadTextFile(target));
  struct stat info {};
  ASSERT_EQ(0, ::stat(target.c_str(), &info));
  EXPECT_EQ(0644u, info.st_mode & 0777);
  EXPECT_FALSE(Exists(aside.path()));
}

// The kernel refuses the bytes past a file-size limit (a real short write
// and then EFBIG): the document is not placed and nothing stays.
TEST_F(AsideFileTest, AWriteTheKernelRefusesLeavesNoDocument) {
  TempDir dir;
  const std::string target = dir.File("limited.pdf");
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    kits::pdf::AsideFile aside(target);
    std::string error;
    const bool placed = aside.ok() && aside.Place(std::string(64 * 1024, 'x'), 0644, &error);
    ::_exit(placed ? 1 : error.find("cannot write") != std::string::npos ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ("", testing_support::RunProcess({"ls", "-A", dir.path()}).output);
}

}  // namespace
}  // namespace report_test

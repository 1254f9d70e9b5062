// The program's leftovers go wherever they lie, and only they: held files
// and folders, and a child's status file, made by real processes in a
// folder on the disk and in one on a RAM disk, which takes no extended
// attribute. While their maker lives a sweep keeps them; once it is killed
// the sweep removes them, and a user's files of the very same shape stay
// byte for byte. Without the program's own record nothing is known on a RAM
// disk, and nothing is taken.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/entry_record.h"
#include "platform/held_entry.h"
#include "platform/process.h"
#include "support/ext4_image.h"
#include "support/holder_process.h"
#include "support/process.h"
#include "support/ram_disk.h"
#include "support/test_environment.h"

namespace platform_test {
namespace {

using testing_support::Holder;
using testing_support::Made;
using testing_support::ReadTextFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string Listing(const std::string& folder) {
  return testing_support::RunProcess({"ls", "-A", folder}).output;
}

// How many names in the folder's listing start with `prefix`.
int CountNamed(const std::string& listing, const std::string& prefix) {
  int count = 0;
  for (size_t at = 0; at < listing.size(); at = listing.find('\n', at) + 1) {
    if (listing.compare(at, prefix.size(), prefix) == 0) ++count;
    if (listing.find('\n', at) == std::string::npos) break;
  }
  return count;
}

// Where the entries are made: a folder of the test's, or a RAM disk or a
// fresh ext4 mounted on it.
enum class FileSystem { kTheTests, kRamDisk, kExt4 };
struct Place {
  const char* name;
  FileSystem file_system;
};

// A user's files shaped like every leftover of the program, the folder's
// content and the bytes they start with, kept to be compared after.
class UsersFiles {
 public:
  explicit UsersFiles(const std::string& folder) {
    for (const char* name : {"vantrel-status-abc123", "vantrel-chart-a1b2c3.png", ".vantrel-aside-def456"}) {
      Add(folder + name, std::string("user's ") + name + std::string(1, '\0') + "\xff");
    }
    for (const char* name : {"vantrel-charts-123abc", "vantrel-results-456def"}) {
      ::mkdir((folder + name).c_str(), 0700);
      Add(folder + name + "/inside.xml", std::string("user's ") + name);
    }
  }
  void ExpectKept() const {
    for (const auto& [path, bytes] : files_) {
      SCOPED_TRACE(path);
      EXPECT_EQ(bytes, ReadTextFile(path));
    }
  }

 private:
  void Add(const std::string& path, const std::string& bytes) {
    WriteTextFile(path, bytes);
    files_.push_back({path, bytes});
  }
  std::vector<std::pair<std::string, std::string>> files_;
};

class HeldEntryTest : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    ::mkdir(folder_.c_str(), 0700);
    folder_ += "/";
    if (GetParam().file_system == FileSystem::kRamDisk) {
      ram_disk_ = std::make_unique<testing_support::RamDisk>(dir_.File("entries"));
      if (!ram_disk_->error().empty()) GTEST_SKIP() << ram_disk_->error();
    }
    if (GetParam().file_system == FileSystem::kExt4) {
      ext4_ = std::make_unique<testing_support::Ext4Image>(dir_.File("image"), dir_.File("entries"));
      if (!ext4_->error().empty()) GTEST_SKIP() << ext4_->error();
    }
  }

  // The program's records go to a home of the test's own.
  TempDir home_;
  ScopedEnv home_variable_{"HOME", home_.path()};
  TempDir dir_;
  std::string folder_ = dir_.File("entries");
  std::unique_ptr<testing_support::RamDisk> ram_disk_;
  std::unique_ptr<testing_support::Ext4Image> ext4_;
};

struct Kind {
  const char* name;
  platform::EntryKind kind;
  const char* prefix;
  const char* suffix;
};

const Kind kKinds[] = {
    {"a picture", platform::EntryKind::kFile, "vantrel-chart-", ".png"},
    {"a report's aside file", platform::EntryKind::kFile, ".vantrel-aside-", ""},
    {"a folder of charts", platform::EntryKind::kFolder, "vantrel-charts-", ""},
    {"a folder of results", platform::EntryKind::kFolder, "vantrel-results-", ""},
};

TEST_P(HeldEntryTest, AKilledMakersEntriesGoAndAUsersFilesStay) {
  const UsersFiles users(folder_);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const auto sweep = [&] { platform::RemoveUnheldEntries(kind.kind, folder_, kind.prefix, kind.suffix); };
    Holder maker([&] {
      auto held = std::make_shared<platform::HeldEntry>(kind.kind, folder_, kind.prefix, kind.suffix);
      if (kind.kind == platform::EntryKind::kFolder) WriteTextFile(held->path() + "/part.xml", "part");
      return Made{held, held->path()};
    });
    ASSERT_FALSE(maker.path().empty());
    sweep();
    EXPECT_TRUE(Exists(maker.path())) << "held by a live process";
    maker.Kill();
    sweep();
    EXPECT_FALSE(Exists(maker.path()));
  }
  users.ExpectKept();
  // Every record served its entry and went with it.
  EXPECT_EQ("", Listing(home_.path() + "/.local/state/vantrel/held"));
}

// A process killed while its child runs (a stop cut short during a
// workload) leaves the child's status file; the next command's start
// removes it.
TEST_P(HeldEntryTest, TheStatusFileOfAKilledCommandGoesWithTheNextCommand) {
  const UsersFiles users(folder_);
  const ScopedEnv temp("TMPDIR", folder_);
  const std::string started = dir_.File("started");
  ASSERT_EQ(0, ::mkfifo(started.c_str(), 0600));
  const pid_t parent = ::fork();
  if (parent == 0) {
    ::setpgid(0, 0);  // the test kills the command with its child
    platform::RunResult result;
    platform::RunCommand({"sh", "-c", "echo started > \"$0\"; exec sleep 600", started}, {}, &result);
    ::_exit(0);
  }
  ASSERT_GT(parent, 0);
  EXPECT_EQ("started\n", ReadTextFile(started));  // the child runs
  ::kill(-parent, SIGKILL);
  ASSERT_EQ(parent, ::waitpid(parent, nullptr, 0));
  const std::string left = Listing(folder_);
  ASSERT_EQ(2, CountNamed(left, "vantrel-status-")) << "the killed command's and the user's:\n" << left;

  platform::RunResult result;
  ASSERT_TRUE(platform::RunCommand({"true"}, {}, &result).ok());
  EXPECT_EQ(0, result.exit_status);
  const std::string after = Listing(folder_);
  EXPECT_EQ(1, CountNamed(after, "vantrel-status-")) << "only the user's is left:\n" << after;
  users.ExpectKept();
}

// A leftover removed by hand (or by a cleaner of the temporary folder), and
// then a user's folder with a file inside, or a user's file, made at its
// very name: on ext4 the user's gets the leftover's inode number. The
// leftover's record is still there, and the next sweep must see that the
// entry it meets is not the one it noted.
TEST_P(HeldEntryTest, AUsersEntryMadeWhereALeftoverWasStays) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Holder maker([&] {
      auto held = std::make_shared<platform::HeldEntry>(kind.kind, folder_, kind.prefix, kind.suffix);
      if (kind.kind == platform::EntryKind::kFolder) WriteTextFile(held->path() + "/part.xml", "part");
      return Made{held, held->path()};
    });
    ASSERT_FALSE(maker.path().empty());
    maker.Kill();
    struct stat leftover {};
    ASSERT_EQ(0, ::lstat(maker.path().c_str(), &leftover));
    ASSERT_EQ(0, testing_support::RunProcess({"rm", "-rf", maker.path()}).exit_code);
    const bool folder = kind.kind == platform::EntryKind::kFolder;
    const std::string users_file = folder ? maker.path() + "/notes.txt" : maker.path();
    if (folder) ASSERT_EQ(0, ::mkdir(maker.path().c_str(), 0700));
    WriteTextFile(users_file, "the user's own");
    struct stat users {};
    ASSERT_EQ(0, ::lstat(maker.path().c_str(), &users));
    if (GetParam().file_system == FileSystem::kExt4) {
      EXPECT_EQ(leftover.st_ino, users.st_ino) << "ext4 gave the leftover's number again";
    }

    platform::RemoveUnheldEntries(kind.kind, folder_, kind.prefix, kind.suffix);
    EXPECT_EQ("the user's own", ReadTextFile(users_file));
  }
  // The records that could not vouch for what they met went.
  EXPECT_EQ("", Listing(home_.path() + "/.local/state/vantrel/held"));
}

INSTANTIATE_TEST_SUITE_P(Places, HeldEntryTest,
                         ::testing::Values(Place{"OnDisk", FileSystem::kTheTests},
                                           Place{"OnARamDisk", FileSystem::kRamDisk},
                                           Place{"OnASmallExt4", FileSystem::kExt4}),
                         [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

// Where neither a mark nor a record can be kept (a RAM disk, and a home
// whose record folder cannot be made), a sweep cannot tell the program's
// entry from a user's file, and keeps it; its maker, while it runs, still
// has it as before.
TEST(HeldEntryWithoutRecordsTest, WhatNothingKnowsIsKept) {
  TempDir dir;
  const std::string folder = dir.File("entries");
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
  const testing_support::RamDisk ram_disk(folder);
  if (!ram_disk.error().empty()) GTEST_SKIP() << ram_disk.error();
  WriteTextFile(dir.File("home"), "a file where the home folder should be");
  const ScopedEnv home("HOME", dir.File("home"));
  Holder maker([&] {
    auto held = std::make_shared<platform::HeldEntry>(platform::EntryKind::kFile, folder + "/", "vantrel-chart-", ".png");
    if (held->fd() >= 0) ::write(held->fd(), "png", 3);
    return Made{held, held->path()};
  });
  ASSERT_FALSE(maker.path().empty());
  maker.Kill();
  platform::RemoveUnheldEntries(platform::EntryKind::kFile, folder + "/", "vantrel-chart-", ".png");
  EXPECT_EQ("png", ReadTextFile(maker.path()));
}

// An entry made by a maker that is then killed, and the sweep after.
void MakeAnEntryAndSweep() {
  TempDir entries;
  Holder maker([&] {
    auto held =
        std::make_shared<platform::HeldEntry>(platform::EntryKind::kFile, entries.path() + "/", "vantrel-chart-", ".png");
    return Made{held, held->path()};
  });
  ASSERT_FALSE(maker.path().empty()) << "an entry is still made without a store";
  maker.Kill();
  platform::RemoveUnheldEntries(platform::EntryKind::kFile, entries.path() + "/", "vantrel-chart-", ".png");
}

// The records lie in "~/.local/state/vantrel/held", and the sweep removes
// what it finds there: a folder on that path that is a link (to a user's
// folder) or not the user's own would lead both into a folder the program
// does not own. Such a store is none: nothing is written there and nothing
// taken, and the program's entries are only as known as their marks make
// them.
TEST(RecordStoreTest, AStoreNotWhollyTheUsersOwnIsNoStore) {
  struct Case {
    const char* name;
    const char* made;  // the folders made below the home before
    const char* link;  // the one that is a link to the user's folder
  };
  const Case kCases[] = {
      {"the program's state folder a link", ".local/state", ".local/state/vantrel"},
      {"the home's .local a link", "", ".local"},
      {"the state folder a link", ".local", ".local/state"},
      {"the records' own folder a link", ".local/state/vantrel", ".local/state/vantrel/held"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    const ScopedEnv home_variable("HOME", home.path());
    ASSERT_EQ(0, testing_support::RunProcess({"mkdir", "-p", home.File(c.made)}).exit_code);
    // The user's folder, holding what a store below the link would hold.
    TempDir users;
    const std::string below = std::string(".local/state/vantrel/held").substr(std::string(c.link).size());
    ASSERT_EQ(0, testing_support::RunProcess({"mkdir", "-p", users.path() + below}).exit_code);
    const std::string notes = users.path() + below + "/record-notes.txt";
    WriteTextFile(notes, "the user's notes");
    ASSERT_EQ(0, ::symlink(users.path().c_str(), home.File(c.link).c_str()));
    const std::string before = Listing(users.path() + below);
    MakeAnEntryAndSweep();
    EXPECT_EQ("the user's notes", ReadTextFile(notes));
    EXPECT_EQ(before, Listing(users.path() + below)) << "nothing of the program's came";
  }
}

TEST(RecordStoreTest, AStoreOfAnotherUserIsNoStore) {
  TempDir home;
  const ScopedEnv home_variable("HOME", home.path());
  const std::string store = home.File(".local/state/vantrel/held");
  ASSERT_EQ(0, testing_support::RunProcess({"mkdir", "-p", store}).exit_code);
  WriteTextFile(store + "/record-notes.txt", "the user's notes");
  // Anybody but the one the test runs as.
  const uid_t other = ::geteuid() + 1;
  if (::chown(home.File(".local/state/vantrel").c_str(), other, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "the program's state folder cannot be given to user " << other << " here ("
                 << std::strerror(errno) << "): giving a file away needs root";
  }
  const std::string before = Listing(store);
  MakeAnEntryAndSweep();
  EXPECT_EQ("the user's notes", ReadTextFile(store + "/record-notes.txt"));
  EXPECT_EQ(before, Listing(store)) << "nothing of the program's came";
}

// A maker killed after its record named the path and before the entry was
// made left a record without the entry's identity. What is found at that
// name later is its entry only while empty (the maker never wrote into it);
// anything with content is somebody's, made there since, and stays.
TEST(RecordStoreTest, ARecordWithoutTheEntrysIdentityTakesOnlyAnEmptyEntry) {
  struct Case {
    const char* name;
    platform::EntryKind kind;
    const char* prefix;
    const char* suffix;
    const char* content;  // the file's, or that of a file in the folder; none for ""
    bool swept;
  };
  const Case kCases[] = {
      {"the program's empty file", platform::EntryKind::kFile, "vantrel-chart-", ".png", "", true},
      {"a user's file", platform::EntryKind::kFile, "vantrel-chart-", ".png", "the user's picture", false},
      {"the program's empty folder", platform::EntryKind::kFolder, "vantrel-charts-", "", "", true},
      {"a user's folder with a file in it", platform::EntryKind::kFolder, "vantrel-charts-", "", "the user's notes",
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    const ScopedEnv home_variable("HOME", home.path());
    TempDir entries;
    const std::string entry = entries.File(std::string(c.prefix) + "abc123" + c.suffix);
    Holder maker([&] {
      auto record = std::make_shared<platform::EntryRecord>();
      return Made{record, record->Name(c.kind, entry) ? entry : std::string()};
    });
    ASSERT_EQ(entry, maker.path()) << "the record names the entry";
    maker.Kill();
    const bool folder = c.kind == platform::EntryKind::kFolder;
    const std::string file = folder ? entry + "/notes.txt" : entry;
    if (folder) ASSERT_EQ(0, ::mkdir(entry.c_str(), 0700));
    if (!folder || *c.content != '\0') WriteTextFile(file, c.content);

    platform::RemoveUnheldEntries(c.kind, entries.path() + "/", c.prefix, c.suffix);
    if (c.swept) {
      EXPECT_FALSE(Exists(entry));
    } else {
      EXPECT_EQ(c.content, ReadTextFile(file));
    }
    // The record served, or could vouch for nothing: either way it went.
    EXPECT_EQ("", Listing(home.File(".local/state/vantrel/held")));
  }
}

// A record an earlier version wrote names its entry by device and inode
// alone, which a later entry at that name may share: the entry is kept, and
// the record, which vouches for nothing, goes.
TEST(RecordStoreTest, ARecordThatNamesAnEntryByItsNumberAloneTakesNothing) {
  TempDir home;
  const ScopedEnv home_variable("HOME", home.path());
  TempDir entries;
  const std::string entry = entries.File("vantrel-chart-abc123.png");
  WriteTextFile(entry, "the user's picture");
  struct stat info {};
  ASSERT_EQ(0, ::stat(entry.c_str(), &info));
  const std::string store = home.File(".local/state/vantrel/held");
  ASSERT_EQ(0, testing_support::RunProcess({"mkdir", "-p", store}).exit_code);
  const std::string numbers = std::to_string(info.st_dev) + " " + std::to_string(info.st_ino);
  WriteTextFile(store + "/record-old123", "vantrel held entry\nfile\n" + numbers + "\n" + entry + std::string(1, '\0'));
  platform::RemoveUnheldEntries(platform::EntryKind::kFile, entries.path() + "/", "vantrel-chart-", ".png");
  EXPECT_EQ("the user's picture", ReadTextFile(entry));
  EXPECT_EQ("", Listing(store));
}

}  // namespace
}  // namespace platform_test

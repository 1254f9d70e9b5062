// A machine file the disk will not show is not a missing file. Here the
// file lies behind more links than a path may take, so that its stat and
// its open are refused (ELOOP) while its bytes are whole: every reader says
// so as an error, and no change is written over it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/internet_options.h"
#include "platform/machine_power.h"
#include "platform/machine_root.h"
#include "platform/record_file.h"
#include "platform/secrets.h"
#include "platform/windows_program_paths.h"
#include "support/test_environment.h"

namespace {

using platform::Status;
using testing_support::ReadTextFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

// Puts the file at `path` behind a chain of links one longer than a path
// may follow, and answers the link now at `path`.
std::string HideBehindLinks(const TempDir& scratch, const std::string& path) {
  const std::string real = scratch.File("real");
  EXPECT_EQ(0, ::rename(path.c_str(), real.c_str()));
  std::string target = real;
  for (int i = 0; i < 41; ++i) {
    const std::string link = scratch.File("link" + std::to_string(i));
    EXPECT_EQ(0, ::symlink(target.c_str(), link.c_str()));
    target = link;
  }
  EXPECT_EQ(0, ::symlink(target.c_str(), path.c_str()));
  return target;
}

std::string LinkTarget(const std::string& path) {
  char target[4096] = {};
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("<no link>");
}

TEST(RefusedLookTest, AMachineFileTheDiskWillNotShowIsAnErrorAndKeptAsItIs) {
  struct Case {
    const char* name;
    const char* file;  // below the machine root
    const char* contents;
    std::function<Status()> act;
  } cases[] = {
      {"a record file's change", "services/services", "vantrel-test 1\nrow\tone\n",
       [] {
         const std::string path = platform::MachinePath("services/services");
         return platform::ModifyRecords(path, "vantrel-test 1", true,
                                        [](std::vector<platform::Record>* records, bool* changed) {
                                          records->push_back({"row", "two"});
                                          *changed = true;
                                          return Status::Ok();
                                        });
       }},
      {"a record file's read", "services/services", "vantrel-test 1\nrow\tone\n",
       [] {
         std::vector<platform::Record> records;
         return platform::ReadRecords(platform::MachinePath("services/services"), "vantrel-test 1", &records);
       }},
      {"the proxy settings", "windows/internet", "flags=3\nproxy_server=host:8080\n",
       [] {
         platform::InternetProxyOptions options;
         return platform::QueryInternetProxyOptions(&options);
       }},
      {"the machine's program list", "windows/programs", "cmd=/bin/sh\n",
       [] {
         std::string root;
         const Status found = platform::GetMachineRoot(&root);
         return found.ok() ? platform::RegisterWindowsProgram(root, "ping", "/bin/true") : found;
       }},
      {"the power journal", "power/journal", "2026-01-01\treboot\twhy\n",
       [] {
         std::vector<platform::PowerJournalEntry> entries;
         return platform::ReadPowerJournal(&entries);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir machine;
    const TempDir scratch;
    const ScopedEnv root("VANTREL_MACHINE", machine.path());
    const std::string path = platform::MachinePath(c.file);
    ASSERT_EQ(0, ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0755));
    WriteTextFile(path, c.contents);
    const std::string link = HideBehindLinks(scratch, path);
    const Status status = c.act();
    EXPECT_EQ(Status::Code::kIOError, status.code()) << status.ToString();
    EXPECT_EQ(link, LinkTarget(path));
    EXPECT_EQ(c.contents, ReadTextFile(scratch.File("real")));
  }
}

// The secrets file the disk will not show is no missing file: its cure is
// not a reinstall.
TEST(RefusedLookTest, ASecretsFileTheDiskWillNotShowIsNoMissingFile) {
  const TempDir dir;
  const TempDir scratch;
  const std::string path = dir.File("secrets");
  WriteTextFile(path, "database_key=00ff\n");
  ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
  HideBehindLinks(scratch, path);
  platform::Secrets secrets;
  const Status status = platform::Secrets::LoadFrom(path, &secrets);
  EXPECT_EQ(Status::Code::kIOError, status.code()) << status.ToString();
}

}  // namespace

// The integrity check, decrypt and encrypt requests over a scenario's
// protected files, checked against tools we did not write: openssl makes
// and reads the protected files, sha256sum gives the stored digests, cmp
// compares, the sqlcipher shell reads the file statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/crypto/file_cipher.h"
#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "event_loop.h"
#include "harness/action_factory.h"
#include "harness/actions/protected_files.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/secrets.h"
#include "protocol/status_event.h"
#include "support/fault_child.h"
#include "support/log_capture.h"
#include "support/openssl_cipher.h"
#include "support/process.h"
#include "support/test_installation.h"

namespace {

using protocol::MessageData;
using testing_support::LogCapture;
using testing_support::ReadTextFile;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::WriteTextFile;

constexpr int kScenario = 7;
constexpr int kOtherScenario = 8;

class Listener : public wxEvtHandler {
 public:
  Listener() {
    Bind(protocol::EVT_STATUS, &Listener::OnStatus, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++completions; }, 0);
  }
  std::vector<wxString> scenarios, messages;
  int completions = 0;

 private:
  void OnStatus(protocol::StatusEvent& event) {
    if (event.IsScenarioValid()) scenarios.push_back(event.GetScenario());
    if (event.IsStatusMessageValid()) messages.push_back(event.GetStatusMessage());
  }
};

class WorkloadFilesTest : public ::testing::Test {
 protected:
  // Plaintexts of the scenario's files: a script, a text, a binary of a few
  // hundred kilobytes whose length is not a multiple of the block.
  struct File {
    std::string name, plain;
  };
  std::vector<File> files_ = {
      {"run.bat", "#!/bin/sh\necho working\n"},
      {"notes.txt", "quotes ' and \" and a % sign\n"},
      {"data.bin", Pattern(300001)},
  };

  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    time_scale_ = std::make_unique<ScopedEnv>("VANTREL_TIME_SCALE", "1000");
    ASSERT_EQ(installation_->OpenDatabase(), 0);
    UseFixedFileSecrets();
    core::FileCipherSecrets secrets;
    ASSERT_TRUE(core::FileCipherSecrets::Load(&secrets).ok());
    key_ = testing_support::DeriveCipherKey(secrets.passphrase, secrets.salt);
    ASSERT_FALSE(key_.key.empty());
    platform::MakeDirectories(Folder());
    AddScenario(kScenario, "Files");
    AddScenario(kOtherScenario, "Other");
    for (const File& file : files_) AddProtectedFile(kScenario, file.name, file.plain);
  }

  // The installation's secrets with a fixed pass phrase and salt, so that
  // a file made with other secrets fails the same way on every run (its
  // last block decrypts to an invalid padding with these).
  void UseFixedFileSecrets() {
    platform::KeyValues values;
    ASSERT_TRUE(platform::ReadKeyValueFile(platform::Secrets::DefaultPath(), &values).ok());
    values[platform::secret::kFilePassphrase] = "5E1F0A9C33D27B846A0C1E2F3";
    values[platform::secret::kFileSalt] = "7D3A91C0B2E4F6A8C0D1E2F3A";
    const std::string path = installation_->dir() + "/fixed-secrets";
    ASSERT_TRUE(platform::WriteFileAtomically(path, platform::FormatKeyValues(values), 0600).ok());
    secrets_file_ = std::make_unique<ScopedEnv>(platform::kSecretsVariable, path);
  }

  void TearDown() override {
    action_.reset();
    secrets_file_.reset();
    time_scale_.reset();
    installation_.reset();
  }

  static std::string Pattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
    return bytes;
  }

  std::string Folder() const { return installation_->benchmark_dir() + "/workloads/files"; }
  std::string PathOf(const std::string& name) const { return Folder() + "/" + name; }
  // The protected bytes as made, kept outside the installation.
  std::string OriginalOf(const std::string& name) const { return installation_->dir() + "/original-" + name; }

  static void AddScenario(int id, const std::string& name) {
    ASSERT_EQ(core::ExecuteSql(core::WithTable("INSERT INTO '%s' (scenario_id, subscenario_id, abbr, name) "
                                               "VALUES (?1, 0, ?2, ?3)",
                                               "scenario"),
                               {core::SqlArg::Int(id), core::SqlArg::Text("S" + std::to_string(id)),
                                core::SqlArg::Text(name)}),
              0);
  }

  // Encrypts the plaintext with openssl into the path, keeps a copy of the
  // protected bytes, and lists the file for decryption and (with its
  // sha256sum) for the integrity check.
  void AddProtectedFile(int scenario, const std::string& name, const std::string& plain) {
    const std::string plain_copy = installation_->dir() + "/plain-" + name;
    WriteTextFile(plain_copy, plain);
    ASSERT_TRUE(testing_support::OpensslEncrypt(key_, plain_copy, OriginalOf(name)));
    ASSERT_EQ(RunProcess({"cp", OriginalOf(name), PathOf(name)}).exit_code, 0);
    const std::string stored = "%BENCHMARK_DIR%/workloads/files/" + name;
    ASSERT_EQ(core::ExecuteSql(core::WithTable("INSERT INTO '%s' (scenario_id, path, type, file_status) "
                                               "VALUES (?1, ?2, 'bat', 0)",
                                               "scenario_encrypt"),
                               {core::SqlArg::Int(scenario), core::SqlArg::Text(stored)}),
              0);
    AddHashRow(scenario, stored, "SHA256", Sha256sum(PathOf(name)));
  }

  static void AddHashRow(int scenario, const std::string& stored_path, const std::string& type,
                         const std::string& digest) {
    ASSERT_EQ(core::ExecuteSql(core::WithTable("INSERT INTO '%s' (scenario_id, path, type, hash) "
                                               "VALUES (?1, ?2, ?3, ?4)",
                                               "scenario_hash"),
                               {core::SqlArg::Int(scenario), core::SqlArg::Text(stored_path),
                                core::SqlArg::Text(type), core::SqlArg::Text(digest)}),
              0);
  }

  static std::string Sha256sum(const std::string& path) {
    auto result = RunProcess({"sha256sum", path});
    return result.output.substr(0, 64);
  }

  MessageData Run(int type, int scenario) {
    MessageData request(type);
    if (scenario != kNoScenario) request.SetInt("scenario", scenario);
    return RunRequest(request);
  }
  MessageData RunRequest(const MessageData& request) {
    listener_ = std::make_unique<Listener>();
    action_.reset(harness::ActionFactory::Create(request, listener_.get(), 0));
    action_->Run();
    EXPECT_TRUE(harness_test::RunUntil([this] { return listener_->completions > 0; }));
    MessageData response(MessageData::RequestToResponse(request.GetType()));
    action_->WriteResponse(&response);
    return response;
  }
  static std::string Status(const MessageData& response) {
    wxString value = "<missing>";
    response.GetString("status", &value);
    return value.utf8_string();
  }

  // The file statuses as the sqlcipher shell reads them, in id order.
  std::string FileStatuses() const {
    return installation_->Sqlcipher("SELECT group_concat(file_status, '') FROM (SELECT file_status FROM scenario_encrypt ORDER BY id);").output;
  }

  // Every file of the folder holds exactly its protected bytes (cmp), and
  // nothing else lies there: no plaintext, no ".enc" twin, no partial file.
  void ExpectAllProtected() const {
    std::string expected_listing;
    for (const std::string& name : SortedNames()) {
      expected_listing += name + "\n";
      EXPECT_EQ(RunProcess({"cmp", OriginalOf(name), PathOf(name)}).exit_code, 0) << name;
    }
    EXPECT_EQ(RunProcess({"ls", "-A", Folder()}).output, expected_listing);
  }
  std::vector<std::string> SortedNames() const {
    auto listing = RunProcess({"sh", "-c", "printf '%s\\n' " + Names() + " | LC_ALL=C sort"});
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t end; (end = listing.output.find('\n', start)) != std::string::npos; start = end + 1)
      names.push_back(listing.output.substr(start, end - start));
    return names;
  }
  std::string Names() const {
    std::string names;
    for (const File& file : files_) names += " '" + file.name + "'";
    return names;
  }

  static constexpr int kNoScenario = -1000;

  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::unique_ptr<ScopedEnv> time_scale_;
  std::unique_ptr<ScopedEnv> secrets_file_;
  testing_support::CipherKey key_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<harness::Action> action_;
};

TEST_F(WorkloadFilesTest, DecryptThenEncryptRestoresByteIdenticalProtectedFiles) {
  MessageData decrypted = Run(4107, kScenario);
  EXPECT_EQ(decrypted.GetType(), 8203);
  EXPECT_EQ(Status(decrypted), "0");
  EXPECT_FALSE(decrypted.Has("errormessage"));
  EXPECT_EQ(FileStatuses(), "111\n");
  ASSERT_FALSE(listener_->scenarios.empty());
  EXPECT_EQ(listener_->scenarios.front(), "Files");
  for (const File& file : files_) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(ReadTextFile(PathOf(file.name)), file.plain);
    // What openssl makes of the protected file is what the request made.
    const std::string by_openssl = installation_->dir() + "/openssl-" + file.name;
    ASSERT_TRUE(testing_support::OpensslDecrypt(key_, PathOf(file.name) + ".enc", by_openssl));
    EXPECT_EQ(RunProcess({"cmp", by_openssl, PathOf(file.name)}).exit_code, 0);
  }

  MessageData encrypted = Run(4108, kScenario);
  EXPECT_EQ(encrypted.GetType(), 8204);
  EXPECT_EQ(Status(encrypted), "0");
  EXPECT_EQ(FileStatuses(), "000\n");
  ExpectAllProtected();
  // The integrity check passes again on the restored files.
  EXPECT_EQ(Status(Run(4106, kScenario)), "0");
}

TEST_F(WorkloadFilesTest, IntegrityCheckPassesAndNamesTheFirstChangedOrMissingFile) {
  EXPECT_EQ(Status(Run(4106, kScenario)), "0");
  EXPECT_EQ(Status(Run(4106, kOtherScenario)), "0");  // a scenario without rows
  ASSERT_FALSE(listener_->messages.empty());
  EXPECT_EQ(listener_->messages.front(), "Integrity check...");

  // One byte changed in the middle of the binary.
  std::string bytes = ReadTextFile(PathOf("data.bin"));
  bytes[bytes.size() / 2] ^= 0x01;
  WriteTextFile(PathOf("data.bin"), bytes);
  {
    LogCapture log;
    MessageData response = Run(4106, kScenario);
    EXPECT_EQ(response.GetType(), 8202);
    EXPECT_EQ(Status(response), "1010");
    EXPECT_TRUE(log.Has(wxLOG_Status, "security check failed for hash_id 3: " + PathOf("data.bin")));
  }
  WriteTextFile(PathOf("data.bin"), ReadTextFile(OriginalOf("data.bin")));
  ::unlink(PathOf("notes.txt").c_str());
  {
    LogCapture log;
    EXPECT_EQ(Status(Run(4106, kScenario)), "1010");
    EXPECT_TRUE(log.Has(wxLOG_Status, "security check failed newhash is empty for hash_id 2: " + PathOf("notes.txt")));
  }
}

// A workload file the disk will not let be read (/proc/self/mem refuses
// every read, EIO) fails the check as a disk that could not be read, not as
// a changed file.
TEST_F(WorkloadFilesTest, AFileTheDiskWillNotReadFailsTheCheckAsTheDisk) {
  ASSERT_EQ(0, ::unlink(PathOf("notes.txt").c_str()));
  ASSERT_EQ(0, ::symlink("/proc/self/mem", PathOf("notes.txt").c_str()));
  LogCapture log;
  MessageData response = Run(4106, kScenario);
  EXPECT_EQ(Status(response), "1010");
  wxString message;
  ASSERT_TRUE(response.GetString("errormessage", &message));
  EXPECT_NE(message.utf8_string().find("the disk could not read " + PathOf("notes.txt")), std::string::npos) << message;
  EXPECT_FALSE(log.Has(wxLOG_Status, "security check failed newhash is empty for hash_id 2: " + PathOf("notes.txt")));
}

// A read of a workload file the disk refuses once is made again: the check
// passes. Run in a child with the file-fault shim refusing the binary's
// first read.
TEST_F(WorkloadFilesTest, AReadRefusedOnceStillPassesTheCheck) {
  testing_support::FileFault fault;
  fault.path_text = "/workloads/files/data.bin";
  const testing_support::FaultChildOutcome child =
      testing_support::RunTestUnderFileFault("WorkloadFilesTest.DISABLED_TheCheckPassesUnderTheFault", fault, "1");
  EXPECT_TRUE(child.fired) << child.output;
  EXPECT_EQ(0, child.exit_code) << child.output;
}

// The child of the test above, run only by it.
TEST_F(WorkloadFilesTest, DISABLED_TheCheckPassesUnderTheFault) {
  if (std::getenv(testing_support::kFaultChildVariable) == nullptr) {
    GTEST_SKIP() << "run by WorkloadFilesTest.AReadRefusedOnceStillPassesTheCheck";
  }
  EXPECT_EQ(Status(Run(4106, kScenario)), "0");
}

// A protected twin the disk will not show (a loop of links: its stat is
// refused, ELOOP) may be there: the decrypt moves nothing over it and fails,
// and the file keeps its mark until the twin can be seen and put back.
TEST_F(WorkloadFilesTest, ATwinTheDiskWillNotShowIsNeverMovedOver) {
  const std::string path = PathOf("run.bat");
  const std::string twin = path + ".enc";
  const std::string loop = installation_->dir() + "/loop";
  ASSERT_EQ(0, ::symlink(twin.c_str(), loop.c_str()));
  ASSERT_EQ(0, ::symlink(loop.c_str(), twin.c_str()));
  MessageData response = Run(4107, kScenario);
  EXPECT_EQ(Status(response), "1011");
  EXPECT_EQ(ReadTextFile(path), ReadTextFile(OriginalOf("run.bat")));
  char target[4096] = {};
  ASSERT_GT(::readlink(twin.c_str(), target, sizeof target - 1), 0) << "the twin was moved over";
  EXPECT_EQ(loop, target);
  EXPECT_EQ(FileStatuses(), "100\n");
  EXPECT_FALSE(harness::RestoreProtectedFiles());
  EXPECT_EQ(FileStatuses(), "100\n");

  ASSERT_EQ(0, ::unlink(twin.c_str()));
  EXPECT_TRUE(harness::RestoreProtectedFiles());
  EXPECT_EQ(FileStatuses(), "000\n");
  ExpectAllProtected();
}

TEST_F(WorkloadFilesTest, IntegrityCheckRowRules) {
  const std::string stored = "%BENCHMARK_DIR%/workloads/files/run.bat";
  struct Case {
    const char* name;
    std::string type, digest;
    const char* status;
  } cases[] = {
      {"an empty stored digest is passed over", "SHA256", "", "0"},
      {"SHA-1 for any other type name", "sha1", RunProcess({"sha1sum", PathOf("run.bat")}).output.substr(0, 40), "0"},
      {"\"sha256\" in lower case is not SHA-256", "sha256", Sha256sum(PathOf("run.bat")), "1010"},
      {"an upper-case stored digest never matches", "SHA256", wxString(Sha256sum(PathOf("run.bat"))).Upper().utf8_string(),
       "1010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(core::ExecuteSql("DELETE FROM scenario_hash WHERE scenario_id = 8"), 0);
    AddHashRow(kOtherScenario, stored, c.type, c.digest);
    EXPECT_EQ(Status(Run(4106, kOtherScenario)), c.status);
  }
}

TEST_F(WorkloadFilesTest, RequestsNamingNoOrAnUnknownScenarioFailClearly) {
  struct Case {
    int type;
    int scenario;
    const char* status;
  } cases[] = {
      {4106, kNoScenario, "1010"}, {4106, 0, "1010"}, {4106, 99, "1010"},
      {4107, kNoScenario, "1011"}, {4107, 0, "1011"}, {4107, 99, "1011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " scenario " << c.scenario);
    EXPECT_EQ(Status(Run(c.type, c.scenario)), c.status);
    ExpectAllProtected();
  }
  // A malformed number counts as no scenario at all.
  MessageData request(4107);
  request.SetString("scenario", "seven");
  EXPECT_EQ(Status(RunRequest(request)), "1011");
  // The encrypt request does not depend on its scenario: it protects all.
  ASSERT_EQ(Status(Run(4107, kScenario)), "0");
  EXPECT_EQ(Status(Run(4108, 99)), "0");
  ExpectAllProtected();
}

// Whatever makes a file fail, the request answers 1011 and the folder holds
// only protected files again: the files decrypted before it, and the
// failing one, have their protected form back at their path.
TEST_F(WorkloadFilesTest, BadProtectedFilesFailTheDecryptAndLeaveNoPlaintext) {
  testing_support::CipherKey other_key = testing_support::DeriveCipherKey("1111111111111111111111111", "22222222");
  const std::string plain = installation_->dir() + "/plain-notes.txt";
  const std::string wrongly_keyed = installation_->dir() + "/wrong.enc";
  ASSERT_TRUE(testing_support::OpensslEncrypt(other_key, plain, wrongly_keyed));
  const std::string good = ReadTextFile(OriginalOf("notes.txt"));
  struct Case {
    const char* name;
    std::string contents;  // of the second file; "<missing>" removes it
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 5)},
      {"cut at a block boundary", good.substr(0, good.size() - 16)},
      {"last block damaged", good.substr(0, good.size() - 1) + static_cast<char>(good.back() ^ 0x20)},
      {"made with other secrets", ReadTextFile(wrongly_keyed)},
      {"empty", ""},
      {"missing", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.contents == "<missing>") {
      ::unlink(PathOf("notes.txt").c_str());
    } else {
      WriteTextFile(PathOf("notes.txt"), c.contents);
    }
    WriteTextFile(OriginalOf("notes.txt"), c.contents == "<missing>" ? "" : c.contents);
    LogCapture log;
    MessageData response = Run(4107, kScenario);
    EXPECT_EQ(Status(response), "1011");
    EXPECT_TRUE(response.Has("errormessage"));
    EXPECT_EQ(FileStatuses(), "000\n");
    if (c.contents == "<missing>") {
      EXPECT_EQ(RunProcess({"ls", "-A", Folder()}).output, "data.bin\nrun.bat\n");
      WriteTextFile(PathOf("notes.txt"), good);
    } else {
      EXPECT_TRUE(log.Has(wxLOG_Status, "enable to decrypt " + PathOf("notes.txt")));
      ExpectAllProtected();
    }
  }
}

// A database that refuses a file's decrypted mark (a failing disk, a full
// one) fails the request as the harness state it could not save, not as a
// bad file: the file is never touched and the ones before it are put back.
TEST_F(WorkloadFilesTest, AMarkTheDatabaseRefusesFailsAsTheDatabaseAndLeavesTheFilesProtected) {
  ASSERT_EQ(installation_->Sqlcipher("CREATE TRIGGER refuse_second_mark BEFORE UPDATE OF file_status ON scenario_encrypt "
                                     "WHEN NEW.file_status = 1 AND OLD.id = (SELECT min(id) + 1 FROM scenario_encrypt) "
                                     "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;")
                .exit_code,
            0);
  LogCapture log;
  MessageData response = Run(4107, kScenario);
  EXPECT_EQ(Status(response), "1013");
  wxString message;
  ASSERT_TRUE(response.GetString("errormessage", &message));
  EXPECT_EQ(message.utf8_string(), "Failed to save Harness state file");
  EXPECT_EQ(FileStatuses(), "000\n");
  ExpectAllProtected();
}

TEST_F(WorkloadFilesTest, DecryptTakesAnExistingProtectedTwinAndRestoresEarlierFilesFirst) {
  // An earlier decrypt stopped after moving the file aside and writing
  // something at the path: the ".enc" file is the protected form.
  ASSERT_EQ(::rename(PathOf("run.bat").c_str(), (PathOf("run.bat") + ".enc").c_str()), 0);
  WriteTextFile(PathOf("run.bat"), "left over");
  // Another scenario's file was left decrypted by an earlier run.
  AddProtectedFile(kOtherScenario, "other.bat", "other plaintext");
  files_.push_back({"other.bat", "other plaintext"});
  ASSERT_EQ(Status(Run(4107, kOtherScenario)), "0");
  EXPECT_EQ(ReadTextFile(PathOf("other.bat")), "other plaintext");

  ASSERT_EQ(Status(Run(4107, kScenario)), "0");
  EXPECT_EQ(ReadTextFile(PathOf("run.bat")), files_[0].plain);
  EXPECT_EQ(ReadTextFile(PathOf("other.bat")), ReadTextFile(OriginalOf("other.bat")));
  EXPECT_EQ(FileStatuses(), "1110\n");

  // A scenario without files still protects what was left decrypted.
  ASSERT_EQ(core::ExecuteSql("DELETE FROM scenario_encrypt WHERE scenario_id = 8"), 0);
  files_.pop_back();
  ::unlink(PathOf("other.bat").c_str());
  EXPECT_EQ(Status(Run(4107, kOtherScenario)), "0");
  ExpectAllProtected();
  EXPECT_EQ(Status(Run(4108, kScenario)), "0");  // nothing left to do
  ExpectAllProtected();
}

// The states a process killed at any point of a decrypt leaves behind (the
// row is marked before its file is touched); the clean-up of the next start
// turns each into the protected file at its path, with no plaintext.
TEST_F(WorkloadFilesTest, CleanUpAfterAKillLeavesOnlyProtectedFiles) {
  const std::string path = PathOf("run.bat");
  const std::string twin = path + ".enc";
  const std::string protected_bytes = ReadTextFile(OriginalOf("run.bat"));
  struct Case {
    const char* name;
    bool at_path_plain;  // plaintext at the path (else the protected file, or nothing)
    bool at_path;
    bool at_twin;
    bool partial;  // half-written plaintext beside the path
  } cases[] = {
      {"marked, not yet moved", false, true, false, false},
      {"moved aside", false, false, true, false},
      {"half-way through decrypting", false, false, true, true},
      {"decrypted", true, true, true, false},
      {"decrypted over an earlier partial", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(path.c_str());
    if (c.at_path) WriteTextFile(path, c.at_path_plain ? files_[0].plain : protected_bytes);
    if (c.at_twin) WriteTextFile(twin, protected_bytes);
    if (c.partial) WriteTextFile(path + ".decrypting-Ab12Cd", files_[0].plain.substr(0, 9));
    ASSERT_EQ(core::ExecuteSql("UPDATE scenario_encrypt SET file_status = 1 WHERE id = 1"), 0);
    LogCapture log;
    EXPECT_TRUE(harness::RestoreProtectedFiles());
    EXPECT_TRUE(log.Has(wxLOG_Status, "encrypt the following file " + path));
    EXPECT_EQ(FileStatuses(), "000\n");
    ExpectAllProtected();
  }
}

// A program file still running when its protected form goes back is ended
// first (only a process of our own, found by its exact file name).
TEST_F(WorkloadFilesTest, EncryptEndsTheRunningProgramFileFirst) {
  const std::string program = PathOf("tool.exe");
  ASSERT_EQ(RunProcess({"cp", "/bin/sleep", installation_->dir() + "/plain-tool.exe"}).exit_code, 0);
  AddProtectedFile(kScenario, "tool.exe", ReadTextFile(installation_->dir() + "/plain-tool.exe"));
  files_.push_back({"tool.exe", ""});
  ASSERT_EQ(Status(Run(4107, kScenario)), "0");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  platform::ChildProcess running;
  ASSERT_TRUE(running.Start({program, "600"}, "", [](int, int) {}).ok());

  EXPECT_EQ(Status(Run(4108, kScenario)), "0");
  EXPECT_TRUE(harness_test::RunUntil([&] { return running.HasEnded(); }, 5000));
  ExpectAllProtected();
}

}  // namespace

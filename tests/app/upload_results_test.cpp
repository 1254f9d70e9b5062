// The results upload against a real HTTPS server on the loopback address
// (python3's http.server and ssl, upload_server.py) with a CA and server
// certificates made by openssl for the test. The server records what reached
// it; the dialog, the boxes and the log table (read with the sqlcipher
// shell) show what the user and the log were told.

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/upload/results_upload.h"
#include "app/upload/upload_requests.h"
#include "app/widgets/custom_dialog.h"
#include "app/widgets/submit_form.h"
#include "core/database/database.h"
#include "core/run_log/db_log.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "recording_prompter.h"
#include "support/held_port.h"
#include "support/process.h"
#include "support/test_certificates.h"
#include "support/test_installation.h"
#include "tools/installation_pictures.h"

namespace {

using testing_support::ReadTextFile;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::TestInstallation;
using testing_support::WriteTextFile;

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

using Certificates = testing_support::TestCertificates;

// The certificates come back through an out-parameter because ASSERT_TRUE needs a function
// returning void. A failure here ends this helper only, and the caller runs on with the test
// already marked as failed.
void MakeCertificates(const TempDir& dir, const std::string& name, Certificates* out) {
  std::string errors;
  ASSERT_TRUE(testing_support::MakeTestCertificates(dir.path(), name, out, &errors)) << errors;
}

// The python service, answering the n-th POST with answers[n-1].
class ResultsService {
 public:
  // Everything the server reads or writes lies under `dir`, in "answers" and "records". The files
  // are numbered, so a second service given the same directory would find the first one's records
  // there.
  ResultsService(const TempDir& dir, const Certificates& certificates, const std::vector<std::string>& answers)
      : records_(dir.File("records")) {
    const std::string answers_dir = dir.File("answers");
    platform::MakeDirectories(records_);
    platform::MakeDirectories(answers_dir);
    // Files count from 1 while the vector counts from 0: answers[0] becomes answer-1, which goes
    // with the records named request-1.
    for (size_t i = 0; i < answers.size(); ++i) {
      WriteTextFile(answers_dir + "/answer-" + std::to_string(i + 1), answers[i]);
    }
    const std::string script = testing_support::SourceDir() + "/tests/app/upload_server.py";
    EXPECT_TRUE(process_
                    .Start({"python3", script, certificates.cert, certificates.key, answers_dir, records_}, "",
                           [](int, int) {})
                    .ok());
    // Wait for the server to listen (not a timing check: it says when).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The server's port is not known beforehand; the server makes it known by writing the "port"
    // file. The loop looks every 20 ms and gives up after 60 seconds, so a server that never
    // starts cannot hang the run.
    while (!FileExists(records_ + "/port") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    port_ = std::atoi(ReadTextFile(records_ + "/port").c_str());
  }
  // The process ends with this object, so a service made inside a loop or a test does not outlive
  // it.
  ~ResultsService() { process_.Kill(); }

  int port() const { return port_; }
  // Counts upward from request-1 until a "done" file is absent. With request-1.done and
  // request-2.done present and no request-3.done the result is 2; a gap in the numbers would end
  // the count there.
  int RequestCount() const {
    int count = 0;
    while (FileExists(Record(count + 1, "done"))) ++count;
    return count;
  }
  // For example, Record(2, "body") names request-2.body in the records directory. Requests count
  // from 1, in step with the answers.
  std::string Record(int request, const std::string& part) const {
    return records_ + "/request-" + std::to_string(request) + "." + part;
  }
  std::string Read(int request, const std::string& part) const { return ReadTextFile(Record(request, part)); }

 private:
  std::string records_;
  platform::ChildProcess process_;
  int port_ = 0;
};

// Serves both as the project's name and as the stem of the report's file name, so MakeProject and
// pdf_path_ have to go on sharing it.
const char* kPdfName = "Upload run";

// A report file with every byte value, so that the Base64 text uses the
// whole alphabet and its padding.
std::string SampleReport() {
  // The result is 9 + 3 * 256 + 6 = 783 bytes, or 1044 characters as Base64. The zero bytes in it
  // survive because they are appended one by one to a std::string, whose length does not depend on
  // a terminator.
  std::string bytes = "%PDF-1.4\n";
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  bytes += "%%EOF\n";
  return bytes;
}

// Runs the whole upload in this process against a temporary installation. A test makes a project,
// points the settings at a server, prepares the answer to the submit form and calls UploadResults;
// it then compares the server's records, the dialog and the log table. The log target and
// verbosity are global to the toolkit, so SetUp saves them and TearDown puts them back.
class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database has to be open before the INSERT below and before any project or setting is
    // written. A fatal failure in SetUp keeps the test body from running.
    ASSERT_EQ(installation_.OpenDatabase(), 0);
    // What a report needs: the installation's pictures and fonts, and the
    // scenario the project ran.
    ASSERT_TRUE(install::MakeInstallationPictures(installation_.benchmark_dir()).ok());
    // The abbreviation 'CMP' is the one MakeProject passes to CreateProject; change both together.
    ASSERT_EQ(core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, energy_cal, use_overall)"
                               " VALUES (1, 0, 'CMP', 'Compression', 0.5, 1)"),
              0);
    core::Language::Initialize();
    // The toolkit keeps only a pointer to db_log_, a member of this fixture, and hands back the
    // target it replaced.
    previous_log_ = wxLog::SetActiveTarget(&db_log_);
    was_verbose_ = wxLog::GetVerbose();
    wxLog::SetVerbose(true);  // info records too, as the program logs them
    MakeCertificates(pki_, "trusted", &trusted_);
    pdf_path_ = installation_.dir() + "/Home/Desktop/Results/" + std::string(kPdfName) + ".pdf";
  }
  void TearDown() override {
    // This must happen before the fixture is destroyed, or the toolkit would be left with a
    // pointer to a dead db_log_.
    wxLog::SetActiveTarget(previous_log_);
    wxLog::SetVerbose(was_verbose_);
    CloseDialog();
  }

  void CloseDialog() {
    // Destroy() on a top-level window only schedules the deletion, hence the idle pass that
    // follows. Without an open dialog the pointer is null and just the idle pass runs.
    if (app::CustomDialog* dialog = upload_.GetUploadDialog()) dialog->Destroy();
    wxTheApp->ProcessIdle();  // the toolkit deletes destroyed windows when idle
  }

  // Returns the new project's id. With `with_report` false not even the Results folder is made,
  // which MissingReportIsMadeThenSent relies on to put a plain file in its place.
  int MakeProject(bool with_report) {
    core::Project::ForgetIdBase();
    const int id = core::CreateProject(kPdfName, 1, "CMP", false, false);
    EXPECT_EQ(core::Settings::CopyDefaults(id), 0);  // as a started run has them
    if (with_report) {
      platform::MakeDirectories(installation_.dir() + "/Home/Desktop/Results");
      WriteTextFile(pdf_path_, SampleReport());
    }
    return id;
  }

  // The host is stored in the benchmark table, the other three values in the settings. The probe
  // has a port of its own so that a test can make the connection check fail independently of the
  // upload's target. `ca` is the authority the client is to accept, whichever certificate the
  // server presents.
  void PointAt(const std::string& host, int port, int probe_port, const std::string& ca) {
    ASSERT_EQ(core::Benchmark::SetValue("benchmark_results_url", host), 0);
    ASSERT_EQ(core::Settings::SetInt("upload_port", port), 0);
    ASSERT_EQ(core::Settings::SetValue("upload_ca_file", ca), 0);
    ASSERT_EQ(core::Settings::SetValue("upload_probe_address", "http://127.0.0.1:" + std::to_string(probe_port) + "/"),
              0);
  }

  // Answers the submit form with these details.
  void Submit(const app::upload::Submitter& submitter) {
    // Assigning a new list replaces answers left from an earlier upload, so Submit can be called
    // again before each one.
    prompter_.dialog_answers = {app::SubmitForm::kSubmitId};
    // The callback outlives this call, so it holds its own copy of the submitter. A dialog of
    // another type fails the test instead of being filled in.
    prompter_.on_dialog = [submitter](wxDialog* dialog) {
      auto* form = dynamic_cast<app::SubmitForm*>(dialog);
      ASSERT_NE(form, nullptr);
      form->NameField()->SetValue(wxString::FromUTF8(submitter.name));
      form->CompanyField()->SetValue(wxString::FromUTF8(submitter.company));
      form->EmailField()->SetValue(wxString::FromUTF8(submitter.email));
      form->NotesField()->SetValue(wxString::FromUTF8(submitter.notes));
    };
  }

  // Flushes first, because the messages are read from the database by a separate sqlcipher
  // process. Rows come in id order, so later messages extend the text at its end; the failure test
  // uses this to cut off what was logged before.
  std::string LogMessages() {
    wxLog::FlushActive();
    return installation_.Sqlcipher("SELECT message FROM log ORDER BY id;").output;
  }

  // Needs an open upload dialog, as the pointer is not checked here. The same holds for
  // DialogMessage.
  std::string DialogTitle() { return upload_.GetUploadDialog()->TitleLine()->GetLabel().utf8_string(); }
  std::string DialogMessage() { return upload_.GetUploadDialog()->MessageLine()->GetLabel().utf8_string(); }

  // Members are destroyed in reverse order, so the installation, declared first, goes last, after
  // the upload object and the log target.
  TestInstallation installation_;
  // The 2000 ms before a failure report last 2 ms here.
  ScopedEnv time_scale_{"VANTREL_TIME_SCALE", "1000"};
  app_test::RecordingPrompter prompter_;
  core::DBLog db_log_;
  wxLog* previous_log_ = nullptr;
  bool was_verbose_ = false;
  TempDir pki_;
  Certificates trusted_;
  std::string pdf_path_;
  app::ResultsUpload upload_;
};

// The values hold a two-byte UTF-8 letter, both kinds of quote, an ampersand, a bare line feed and
// SQL text. Each would come out changed if some step escaped, re-encoded or normalised it, and the
// byte comparison of the body would show that.
const app::upload::Submitter kSubmitter = {"Zoë O'Hara", "Acme \"Labs\" & Co", "zoe@example.test",
                                           "line one\nline two; DROP TABLE log;--"};

// Follows the two-step exchange: the first request announces the size and obtains a token, the
// second carries that token with the submitter's details and the report. Each step is checked at
// the server, then the outcome in the dialog and the log.
TEST_F(UploadTest, SuccessSendsBothRequestsAsTheServiceReadsThem) {
  const int project = MakeProject(true);
  ASSERT_GT(project, 0);
  // The first answer's token has to come back in the second request, and the second answer's
  // statusmsg has to appear in the dialog and the log.
  ResultsService service(pki_, trusted_,
                         {"<x status=\"ok\"><token>T0-k3n</token></x>",
                          "<x status=\"ok\"><statusmsg>Thank you, results #42 stored</statusmsg></x>"});
  PointAt("localhost", service.port(), service.port(), trusted_.ca);
  Submit(kSubmitter);

  upload_.UploadResults(nullptr);

  // Fatal, because the checks below read the records of requests 1 and 2.
  ASSERT_EQ(service.RequestCount(), 2);
  const std::string report = SampleReport();
  // The expected text comes from openssl, independently of the program's own encoder. -A keeps it
  // on one line; without it openssl would insert line breaks and the comparison would fail.
  const std::string base64 = RunProcess({"openssl", "base64", "-A"}, report).output;
  std::string api_key;
  // The key is read the way the program stores it, both to build the expected token request and to
  // check further down that it stays out of the log.
  ASSERT_TRUE(platform::Secrets::Read(platform::secret::kUploadApiKey, &api_key).ok());

  // The token request.
  EXPECT_EQ(service.Read(1, "path"), "/results/upload/upload.php");
  // filesize is the length of the Base64 text, not of the file: 1044 for this report of 783 bytes.
  EXPECT_EQ(service.Read(1, "body"), "api_key=" + api_key + "&filesize=" + std::to_string(base64.size()));
  const std::string token_headers = service.Read(1, "headers");
  EXPECT_NE(token_headers.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
  EXPECT_NE(token_headers.find("User-Agent: WinSock\n"), std::string::npos);

  // The upload, byte for byte, and as python's multipart parser reads it.
  EXPECT_NE(service.Read(2, "headers").find("Content-Type: multipart/form-data; boundary=1ab997efff76fe66$\n"),
            std::string::npos);
  // A delimiter line is two hyphens, then the boundary exactly as the header declares it,
  // including the "$". The closing one has two more hyphens after it.
  const std::string b = "--1ab997efff76fe66$\r\n";
  const std::string expected_body =
      b + "Content-Disposition: form-data; name=\"token\"\r\n\r\nT0-k3n\r\n" + b +
      "Content-Disposition: form-data; name=\"username\"\r\n\r\n" + kSubmitter.name + "\r\n" + b +
      "Content-Disposition: form-data; name=\"company\"\r\n\r\n" + kSubmitter.company + "\r\n" + b +
      "Content-Disposition: form-data; name=\"email\"\r\n\r\n" + kSubmitter.email + "\r\n" + b +
      "Content-Disposition: form-data; name=\"notes\"\r\n\r\n" + kSubmitter.notes + "\r\n" + b +
      "Content-Disposition: form-data; name=\"pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64 +
      "\r\n--1ab997efff76fe66$--\r\n\r\n";
  // Comparing the whole body fixes the order of the fields, the CRLF line ends and the blank line
  // before each value, which the parsed fields below would not reveal.
  EXPECT_EQ(service.Read(2, "body"), expected_body);
  EXPECT_EQ(service.Read(2, "field-token"), "T0-k3n");
  EXPECT_EQ(service.Read(2, "field-username"), kSubmitter.name);
  EXPECT_EQ(service.Read(2, "field-company"), kSubmitter.company);
  EXPECT_EQ(service.Read(2, "field-notes"), kSubmitter.notes);
  EXPECT_EQ(service.Read(2, "field-pdf_one_line"), "yes");
  EXPECT_EQ(service.Read(2, "field-pdf_transfer_encoding"), "base64");
  // The server's decoded copy must equal the original bytes, so the encoding is proved in both
  // directions.
  EXPECT_EQ(service.Read(2, "pdf"), report);

  EXPECT_EQ(DialogTitle(), "PDF submission completed");
  EXPECT_EQ(DialogMessage(), "Thank you, results #42 stored");
  EXPECT_EQ(upload_.GetUploadDialog()->Button()->GetLabel(), "Ok");
  EXPECT_TRUE(upload_.GetUploadDialog()->Button()->IsShown());
  const std::string log = LogMessages();
  // The id follows the word without a space: project 7 is logged as "Submitting results project7".
  EXPECT_NE(log.find("Submitting results project" + std::to_string(project)), std::string::npos);
  EXPECT_NE(log.find("PDF submission completed Thank you, results #42 stored"), std::string::npos);
  // Verbose records are switched on in SetUp, so this covers the info messages as well.
  EXPECT_EQ(log.find(api_key), std::string::npos);
  EXPECT_TRUE(prompter_.boxes.empty());
}

// Every way the upload ends short of the service's "ok".
TEST_F(UploadTest, FailuresAndRefusals) {
  // Selects what the client meets. The first two start the python service, with a matching or a
  // foreign certificate; kSilent and kClosed replace it with a port that never answers or refuses;
  // kUnknownHost changes the host name, and kOffline makes only the probe fail.
  enum class Server { kTrusted, kUntrusted, kSilent, kClosed, kUnknownHost, kOffline };
  struct Case {
    const char* name;
    Server server;
    std::vector<std::string> answers;
    int requests;          // what reached the service
    std::string title;     // the dialog's title line
    std::string message;   // how the dialog's message line begins
    std::string log;       // a row of the log table
  };
  // This text would do damage if it were pasted into an SQL statement or used as a printf format.
  // It has to reach the log row unchanged, "%s" included.
  const std::string quoted = "Key 'abc' \"refused\"; DROP TABLE log; --%s";
  // The answers are fragments rather than whole XML, since status="ok" and the marked texts
  // suffice. A first answer without that status ends the upload after one request, while one with
  // the status but no token still leads to the second. When the second is refused, the log row
  // starts as it does on success, and the dialog's title tells the two apart.
  const std::vector<Case> cases = {
      {"no status ok", Server::kTrusted, {"<statusmsg>" + quoted + "</statusmsg>"}, 1, "PDF Submission Failed",
       "Errorcode S10\nPlease submit your results at https://results.vantrel.invalid/results/upload/",
       "Errorcode S10: PDF submission failed " + quoted},
      {"service refuses", Server::kTrusted,
       {"status=\"ok\"<token>t</token>", "status=\"fail\"<statusmsg>Duplicate upload</statusmsg>"}, 2,
       "PDF Submission Failed", "Duplicate upload\nPlease contact support@vantrel.invalid",
       "PDF submission completed Duplicate upload"},
      {"no token marks", Server::kTrusted, {"status=\"ok\"", "status=\"ok\"<statusmsg>Stored</statusmsg>"}, 2,
       "PDF submission completed", "Stored", "PDF submission completed Stored"},
      {"untrusted certificate", Server::kUntrusted, {"status=\"ok\"<token>t</token>"}, 0, "PDF Submission Failed",
       "Errorcode S5\n", "Errorcode S5: HttpSendRequestA. error:60"},
      {"never answers", Server::kSilent, {}, 0, "PDF Submission Failed", "Errorcode S5\n",
       "Errorcode S5: HttpSendRequestA. error:28"},
      {"connection refused", Server::kClosed, {}, 0, "PDF Submission Failed", "Errorcode S5\n",
       "Errorcode S5: HttpSendRequestA. error:7"},
      {"host not found", Server::kUnknownHost, {}, 0, "PDF Submission Failed", "Errorcode S1\n",
       "Errorcode S1: Host not found"},
      {"offline", Server::kOffline, {}, 0, "PDF Submission Failed", "Please connect to internet and retry.\n",
       "Please connect to internet and retry."},
  };
  // One project and one report serve all the cases.
  MakeProject(true);
  Certificates untrusted;
  // Made under another name, so the files of the trusted set in the same directory stay as they
  // are. The client is given trusted_.ca in every case, and this server's certificate does not
  // chain to it.
  MakeCertificates(pki_, "other", &untrusted);
  // The requests must end well before the test's own limit.
  ASSERT_EQ(core::Settings::SetInt("upload_timeout_ms", 1500), 0);
  ASSERT_EQ(core::Settings::SetInt("upload_connect_timeout_ms", 1500), 0);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case: leftover "done" files would be counted as this case's requests,
    // and an old "port" file would end the wait for the server at once. It is declared before the
    // service, so the server is killed before its folder goes.
    TempDir folder;
    const bool serves = c.server == Server::kTrusted || c.server == Server::kUntrusted;
    std::unique_ptr<ResultsService> service;
    if (serves) {
      service = std::make_unique<ResultsService>(folder, c.server == Server::kTrusted ? trusted_ : untrusted,
                                                 c.answers);
    }
    testing_support::HeldPort silent;
    const int closed = testing_support::ClosedLoopbackPort();
    // A running service wins, then the closed port for kClosed, and the silent port for the rest.
    // The offline case thus aims at the silent port, but its probe goes to the closed one and the
    // upload ends there.
    const int port = serves ? service->port() : c.server == Server::kClosed ? closed : silent.port();
    const int probe = c.server == Server::kOffline ? closed : silent.port();
    PointAt(c.server == Server::kUnknownHost ? "no-such-host.invalid" : "localhost", port, probe, trusted_.ca);
    Submit(kSubmitter);
    // The table keeps the rows of earlier cases, and several of them share messages such as
    // "Errorcode S5". Remembering the length lets the check below see this case's rows alone.
    const size_t logged_before = LogMessages().size();

    upload_.UploadResults(nullptr);

    if (service) {
      EXPECT_EQ(service->RequestCount(), c.requests);
    }
    ASSERT_NE(upload_.GetUploadDialog(), nullptr);
    EXPECT_EQ(DialogTitle(), c.title);
    // Compares only the beginning, as the table gives just the start of the longer messages. A
    // message shorter than expected simply compares unequal.
    EXPECT_EQ(DialogMessage().substr(0, c.message.size()), c.message) << DialogMessage();
    EXPECT_EQ(upload_.GetUploadDialog()->Button()->GetLabel(), "Ok");
    EXPECT_TRUE(upload_.GetUploadDialog()->Button()->IsShown());
    if (c.title == "PDF Submission Failed") {
      EXPECT_EQ(upload_.GetUploadDialog()->TitleLine()->GetForegroundColour(), wxColour(240, 0, 0));
    }
    const std::string logged = LogMessages().substr(logged_before);
    EXPECT_NE(logged.find(c.log), std::string::npos) << logged;
    // Closed before the next case, so that the dialog examined there is a new one and not this one
    // left over.
    CloseDialog();
    EXPECT_EQ(upload_.GetUploadDialog(), nullptr);
  }
  EXPECT_TRUE(prompter_.boxes.empty());
}

// The service is up and has its answers ready, so a count of zero at the end means that the
// program chose not to send.
TEST_F(UploadTest, NothingIsSentWithoutProjectOrSubmitter) {
  ResultsService service(pki_, trusted_, {"status=\"ok\"<token>t</token>", "status=\"ok\""});
  PointAt("localhost", service.port(), service.port(), trusted_.ca);

  // No project at all: a box, no form.
  upload_.UploadResults(nullptr);
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].message, "No available project to submit");
  EXPECT_EQ(prompter_.boxes[0].caption, "Error");
  // The project is looked for before the form is shown.
  EXPECT_TRUE(prompter_.dialog_titles.empty());

  // The form cancelled: no dialog.
  MakeProject(true);
  // Only the answer is set, without Submit's callback, so the form is left unfilled.
  prompter_.dialog_answers = {app::SubmitForm::kCancelId};
  upload_.UploadResults(nullptr);
  EXPECT_EQ(prompter_.dialog_titles.size(), 1u);
  EXPECT_EQ(upload_.GetUploadDialog(), nullptr);

  EXPECT_EQ(service.RequestCount(), 0);
  // Still the one box from the first attempt: cancelling is not reported as an error.
  EXPECT_EQ(prompter_.boxes.size(), 1u);
}

// Two uploads of the same project: in the first the report cannot be written, in the second the
// obstacle is gone and the report is made on the way.
TEST_F(UploadTest, MissingReportIsMadeThenSent) {
  MakeProject(false);
  ResultsService service(pki_, trusted_,
                         {"status=\"ok\"<token>t</token>", "status=\"ok\"<statusmsg>Stored</statusmsg>"});
  PointAt("localhost", service.port(), service.port(), trusted_.ca);

  // While no report can be made (a file stands where the folder goes),
  // nothing is sent.
  const std::string results_folder = installation_.dir() + "/Home/Desktop/Results";
  ASSERT_TRUE(platform::MakeDirectories(installation_.dir() + "/Home/Desktop").ok());
  // A regular file under the folder's name makes creating the folder fail, whatever the rights of
  // the user running the test.
  WriteTextFile(results_folder, "not a folder");
  Submit(kSubmitter);
  upload_.UploadResults(nullptr);
  // The report is needed before the token request, which states its size. No answer has been used
  // up, so the second upload still starts with answer-1.
  EXPECT_EQ(service.RequestCount(), 0);
  EXPECT_EQ(DialogTitle(), "PDF Submission Failed");
  // "Errorcode S11\n" is 14 characters long, counting the line feed.
  EXPECT_EQ(DialogMessage().substr(0, 14), "Errorcode S11\n");
  EXPECT_NE(LogMessages().find("Errorcode S11: Cannot read the report " + pdf_path_), std::string::npos);
  CloseDialog();

  ASSERT_EQ(unlink(results_folder.c_str()), 0);
  // Makes sure that the report found after the second upload was made by it.
  ASSERT_FALSE(FileExists(pdf_path_));
  Submit(kSubmitter);
  upload_.UploadResults(nullptr);

  ASSERT_TRUE(FileExists(pdf_path_)) << LogMessages();
  ASSERT_EQ(service.RequestCount(), 2);
  // The content is generated, so the file on disk is the reference for what was sent.
  EXPECT_EQ(service.Read(2, "pdf"), ReadTextFile(pdf_path_));
  // qpdf examines the file's structure and exits with 0 when it finds neither errors nor warnings.
  EXPECT_EQ(RunProcess({"qpdf", "--check", pdf_path_}).exit_code, 0);
  EXPECT_EQ(DialogTitle(), "PDF submission completed");
}

}  // namespace

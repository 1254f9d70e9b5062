// The program's command line as a script may write it: any options and
// values, "-sc" item lists among them, one argument per line of the input.
// A command line is accepted or refused and nothing else happens: what an
// accepted one stores in the three number settings fits an int, and a
// project name it accepts is one the project-name rule takes.

#include <wx/init.h>
#include <wx/log.h>
#include <wx/string.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run_rules.h"
#include "app/command_line_options.h"
#include "app/command_line_scan.h"
#include "app/prompter.h"
#include "core/database/database.h"
#include "core/tables/settings.h"
#include "fuzz_support.h"
#include "platform/environment.h"

namespace {

// Nobody watches a fuzzer: every box is answered at once.
class AnsweringPrompter : public app::Prompter {
 public:
  int MessageBox(const wxString&, const wxString&, long, wxWindow*) override { return wxOK; }
  int ShowModal(wxDialog*) override { return wxID_CANCEL; }
  bool Launch(const std::string&) override { return false; }
};

constexpr const char* kNumberSettings[] = {"iteration_count", "max_retry", "retry_wait"};
constexpr size_t kMaxArguments = 64;

void RunSqlFile(const char* relative_path) {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/install/" + relative_path);
  std::stringstream text;
  text << in.rdbuf();
  fuzz::Check(!text.str().empty() && core::ExecuteSql(text.str()) == 0, "the installation's tables are made");
}

bool IsIntText(const std::string& text) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && value >= INT_MIN && value <= INT_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer toolkit;
  wxLog::EnableLogging(false);
  fuzz::UsePrivateInstallation();
  // The tables the command line writes, in a database of this process alone.
  fuzz::Check(core::OpenDatabase(":memory:", "") == 0, "an in-memory database opens");
  RunSqlFile("schema.sql");
  RunSqlFile("benchmark/20-settings.sql");
  RunSqlFile("scenarios/50-sysconfig-templates.sql");
  static AnsweringPrompter prompter;
  app::Prompter::SetCurrent(&prompter);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::wstring> texts = {L"Vantrel25"};
  std::vector<std::string> raw = {"Vantrel25"};
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(input);
  for (std::string line; texts.size() <= kMaxArguments && std::getline(lines, line);) {
    raw.push_back(line);
    texts.push_back(wxString::FromUTF8(line).ToStdWstring());
  }
  // The program refuses what is no UTF-8 text before the toolkit sees it.
  std::string refused;
  if (!app::ArgumentsAreUtf8(raw, &refused)) {
    fuzz::Check(!refused.empty(), "a refused argument is said why");
    return 0;
  }
  std::vector<wxChar*> argv;
  for (std::wstring& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (const char* name : kNumberSettings) core::Settings::SetInt(name, 1);

  app::CommandLineOptions options;
  if (!options.Parse(static_cast<int>(texts.size()), argv.data(), 0)) return 0;
  for (const char* name : kNumberSettings) {
    fuzz::Check(IsIntText(core::Settings::GetValue(name)), "an accepted number setting holds an int");
  }
  // A run named on the command line is always taken for an unattended one.
  fuzz::Check(!options.IsProjectGiven() || app::NamesAProject(raw), "a named project makes the run unattended");
  std::string reason;
  fuzz::Check(!options.IsProjectGiven() ||
                  app::CheckProjectName(options.GetProject(), platform::env::BenchmarkDir(), &reason),
              "an accepted project name passes the name rule");
  return 0;
}

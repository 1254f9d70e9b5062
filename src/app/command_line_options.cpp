#include "app/command_line_options.h"

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/msgout.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/app_run_rules.h"
#include "app/prompter.h"
#include "core/tables/settings.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "sysconfig/apply_restore.h"
#include "sysconfig/tables.h"
#include "system/folders_and_text.h"

namespace app {
namespace {

constexpr const char* kRequired = "Required";
constexpr const char* kDisabled = "Disabled";

bool CanBeNamed(const std::string& priority) { return priority != kRequired && priority != kDisabled; }

// While it lives, the parser's messages (its error report, the usage text)
// go to the given stream (stderr unless the usage was asked for), whatever
// the toolkit would use otherwise: the program is run from scripts that read
// them there.
class ScopedStreamMessages {
 public:
  explicit ScopedStreamMessages(FILE* stream = stderr) : stream_(stream), previous_(wxMessageOutput::Set(&stream_)) {}
  ~ScopedStreamMessages() { wxMessageOutput::Set(previous_); }
  ScopedStreamMessages(const ScopedStreamMessages&) = delete;
  ScopedStreamMessages& operator=(const ScopedStreamMessages&) = delete;

 private:
  wxMessageOutputStderr stream_;
  wxMessageOutput* previous_;
};

// While it lives, each message (a fault the parser or a value check found)
// goes to stderr as "<program>: <fault>", the form of every message of ours.
class ScopedProgramMessages : public wxMessageOutputStderr {
 public:
  explicit ScopedProgramMessages(const wxString& program)
      : prefix_(wxFileName(program).GetFullName() + ": "), previous_(wxMessageOutput::Set(this)) {}
  ~ScopedProgramMessages() override { wxMessageOutput::Set(previous_); }
  ScopedProgramMessages(const ScopedProgramMessages&) = delete;
  ScopedProgramMessages& operator=(const ScopedProgramMessages&) = delete;
  void Output(const wxString& text) override { wxMessageOutputStderr::Output(prefix_ + text); }

 private:
  wxString prefix_;
  wxMessageOutput* previous_;
};

// While it lives, the parser says nothing: a look at the arguments before
// start-up leaves their faults to start-up's own report.
class ScopedSilence : public wxMessageOutput {
 public:
  ScopedSilence() : previous_(wxMessageOutput::Set(this)) {}
  ~ScopedSilence() override { wxMessageOutput::Set(previous_); }
  ScopedSilence(const ScopedSilence&) = delete;
  ScopedSilence& operator=(const ScopedSilence&) = delete;
  void Output(const wxString&) override {}

 private:
  wxMessageOutput* previous_;
};

// The arguments as the parser takes them: the toolkit's wide characters.
class WideArguments {
 public:
  explicit WideArguments(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) texts_.push_back(wxString::FromUTF8(argument).ToStdWstring());
    for (std::wstring& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts_.size()); }
  wchar_t** argv() { return pointers_.data(); }

 private:
  std::vector<std::wstring> texts_;
  std::vector<wchar_t*> pointers_;
};

constexpr const char* kSwitchChars = "-/";

// The fixed options: each switch and the setting it writes.
struct SwitchSetting {
  const char* long_name;
  const char* setting;
  bool value;
};
constexpr SwitchSetting kSwitchSettings[] = {
    {"noconditioning", "conditioning_run", false},
    {"processIdleTask", "process_idle_task", true},
    {"disablerestoresc", "restore_sysconfig", false},
    {"shutdown", "shutdown", true},
};
struct NumberSetting {
  const char* short_name;
  const char* long_name;
  const char* setting;
  long minimum;
};
constexpr NumberSetting kNumberSettings[] = {
    // A run of no iteration would still condition and reboot the machine,
    // and end with no score.
    {"i", "iterations", "iteration_count", 1},
    // A count of retries and a wait in seconds: below zero neither means
    // anything, and a negative wait would become a negative count-down.
    {"r", "retries", "max_retry", 0},
    {"w", "retrywait", "retry_wait", 0},
};

constexpr const char* kExitStatusText =
    "Exit status: 0 when the program ended without an error (a run named with -p: its project\n"
    "has no error), 1 when start-up refused to run (no display, installation missing, command\n"
    "line rejected, another instance running), 2 when the run ended with an error recorded on\n"
    "its project. -h prints this text on standard output and exits with 0.";

void AddFixedOptions(wxCmdLineParser* parser) {
  parser->AddOption("p", "project", "Specify project name", wxCMD_LINE_VAL_STRING);
  parser->AddOption("i", "iterations", "Specify number of iterations", wxCMD_LINE_VAL_NUMBER);
  parser->AddOption(
      "r", "retries",
      "Specify number of retries.  If the\n\t\t\tnoreboot option was selected, \n\t\t\tretry will be disabled",
      wxCMD_LINE_VAL_NUMBER);
  parser->AddOption("w", "retrywait", "Specify how long to wait before\n\t\t\tretry", wxCMD_LINE_VAL_NUMBER);
  // Accepted for the scripts that pass it; energy testing follows the power
  // meter found at start-up.
  parser->AddOption("j", "energytest", "Enable energy testing", wxCMD_LINE_VAL_STRING);
  parser->AddSwitch("nc", "noconditioning", "Disable system conditioning run");
  parser->AddSwitch("ep", "processIdleTask", "Enable Process Idle Tasks");
  parser->AddSwitch("drsc", "disablerestoresc", "Disable restoring of\n\t\t\tSystem Configuration");
  parser->AddSwitch("s", "shutdown", "Shutdown the system at the\n\t\t\tend of the run");
  parser->AddSwitch("h", "help", "Displays this help", wxCMD_LINE_OPTION_HELP);
}

// The template items that "-sc" may name, in template order; `any` tells
// whether there is any template at all.
std::vector<std::string> NameableItems(bool* any = nullptr) {
  std::vector<std::string> names;
  std::unique_ptr<sysconfig::SystemConfigItemSet> items = sysconfig::LoadSystemConfigItems(-1);
  if (any) *any = items && items->GetCount() > 0;
  for (int i = 0; items && i < items->GetCount(); ++i) {
    const sysconfig::SystemConfigItem* item = items->Item(i);
    if (CanBeNamed(item->GetPriority())) names.push_back(item->GetName());
  }
  return names;
}

// Checks the item's precondition and stores its new status. On a failed
// precondition the item is switched off and the reason shown, titled with
// the item's name; an unattended run has nobody to click: stderr then.
bool CheckAndSet(int id, bool on, bool unattended) {
  std::string reason;
  if (!sysconfig::Sysconfig::CheckPrecondition(id, &reason)) {
    sysconfig::Sysconfig::SetStatus(id, false);
    if (unattended) {
      wxMessageOutputStderr().Printf("%s: %s\n", wxString::FromUTF8(sysconfig::Sysconfig::GetName(id)),
                                     wxString::FromUTF8(reason));
      return false;
    }
    Prompter::Current().MessageBox(wxString::FromUTF8(reason), wxString::FromUTF8(sysconfig::Sysconfig::GetName(id)),
                                   wxOK | wxICON_INFORMATION, nullptr);
    return false;
  }
  sysconfig::Sysconfig::SetStatus(id, on);
  return true;
}

// The values a parse found that cannot be used, said through the message
// output; false when there is one. Nothing is written.
bool ValuesAreUsable(const wxCmdLineParser& parser) {
  for (const NumberSetting& entry : kNumberSettings) {
    long number = 0;
    if (parser.Found(entry.long_name, &number) && (number < entry.minimum || number > INT_MAX)) {
      wxMessageOutput::Get()->Printf("Option '%s': %ld is out of range (%ld to %d)\n", entry.short_name, number,
                                     entry.minimum, INT_MAX);
      return false;
    }
  }
  wxString project;
  std::string reason;
  if (parser.Found("project", &project) &&
      !CheckProjectName(project.utf8_string(), platform::env::BenchmarkDir(), &reason)) {
    wxMessageOutput::Get()->Printf("Option 'p': %s\n", wxString::FromUTF8(reason));
    return false;
  }
  return true;
}

// Every option, "-sc" without its list of the items that can be named: the
// list is the database's, and the usage asked for needs none. The help
// switch is found the same without it.
void AddOptionsWithoutItems(wxCmdLineParser* parser, const std::vector<std::string>& arguments) {
  AddFixedOptions(parser);
  parser->AddOption("sc", "systemconfig", "Specify system config items", wxCMD_LINE_VAL_STRING);
  parser->AddUsageText(kExitStatusText);
  parser->SetSwitchChars(kSwitchChars);
  WideArguments wide(arguments);
  parser->SetCmdLine(wide.argc(), wide.argv());
}

}  // namespace

CommandLineOptions::CommandLineOptions() = default;
CommandLineOptions::~CommandLineOptions() = default;

bool CommandLineOptions::Parse(int argc, wxChar** argv, int project_id) {
  for (int i = 1; i < argc; ++i) command_line_ += wxString(argv[i]).utf8_string() + " ";

  BuildParser();
  // The arguments of this call, never those of an earlier one.
  parser_->SetCmdLine(argc, argv);
  parser_->Reset();

  {
    ScopedProgramMessages to_stderr(argc > 0 ? wxString(argv[0]) : wxString());
    if (parser_->Parse(false) != 0 || !CheckValues()) return false;
  }

  for (const SwitchSetting& entry : kSwitchSettings) {
    if (parser_->Found(entry.long_name)) core::Settings::SetBool(entry.setting, entry.value, project_id);
  }
  if (parser_->Found("project")) project_given_ = true;
  for (const NumberSetting& entry : kNumberSettings) {
    long number = 0;
    if (parser_->Found(entry.long_name, &number)) {
      core::Settings::SetInt(entry.setting, static_cast<int>(number), project_id);
    }
  }
  wxString items;
  if (parser_->Found("systemconfig", &items)) return ApplySystemConfig(items.utf8_string());
  return true;
}

bool CommandLineOptions::CheckValues() { return ValuesAreUsable(*parser_); }

void CommandLineOptions::BuildParser() {
  if (parser_) return;
  parser_ = std::make_unique<wxCmdLineParser>();
  AddFixedOptions(parser_.get());
  AddSystemConfigOption();
  parser_->AddUsageText(kExitStatusText);
  parser_->SetSwitchChars(kSwitchChars);
}

bool CommandLineOptions::AsksForHelp(const std::vector<std::string>& arguments) {
  wxCmdLineParser parser;
  AddOptionsWithoutItems(&parser, arguments);
  ScopedSilence quiet;
  return parser.Parse(false) == -1;
}

bool CommandLineOptions::CheckArguments(const std::vector<std::string>& arguments) {
  wxCmdLineParser parser;
  AddOptionsWithoutItems(&parser, arguments);
  bool usable = false;
  {
    ScopedProgramMessages to_stderr(arguments.empty() ? wxString() : wxString::FromUTF8(arguments[0]));
    const int parsed = parser.Parse(false);
    usable = parsed == -1 || (parsed == 0 && ValuesAreUsable(parser));
  }
  if (!usable) {
    ScopedStreamMessages to_stderr;
    parser.Usage();
  }
  return usable;
}

void CommandLineOptions::PrintHelp(const std::vector<std::string>& arguments) {
  wxCmdLineParser parser;
  AddOptionsWithoutItems(&parser, arguments);
  ScopedStreamMessages to_stdout(stdout);
  parser.Usage();
}

void CommandLineOptions::AddSystemConfigOption() {
  wxString list;
  bool any = false;
  const std::vector<std::string> names = NameableItems(&any);
  if (any) {
    list = "\n\t\t\tall=on|off";
    for (const std::string& name : names) {
      list = wxString::Format("%s,\n\t\t\t%s=on|off", list, wxString::FromUTF8(name));
    }
  }
  parser_->AddOption("sc", "systemconfig", wxString::Format("Specify system config items%s", list),
                     wxCMD_LINE_VAL_STRING);
}

bool CommandLineOptions::ApplySystemConfig(const std::string& value) {
  const bool unattended = parser_->Found("project");
  for (const std::string& token : sys::Tokenize(value, ",")) {
    const std::vector<std::string> parts = sys::Tokenize(token, "=");
    if (parts.size() != 2) continue;
    const std::string& name = parts[0];
    const bool on = parts[1] == "on";
    if (platform::EqualsIgnoringAsciiCase(name, "all")) {
      for (const std::string& item : NameableItems()) {
        if (!CheckAndSet(sysconfig::Sysconfig::GetId(item), on, unattended)) return false;
      }
      continue;
    }
    const int id = sysconfig::Sysconfig::GetId(name);
    if (id <= 0) continue;  // no such item
    if (!CanBeNamed(sysconfig::Sysconfig::GetPriority(id))) continue;
    if (!CheckAndSet(id, on, unattended)) return false;
  }
  return true;
}

void CommandLineOptions::Usage() {
  if (!parser_) return;
  ScopedStreamMessages to_stderr;
  parser_->Usage();
}

std::string CommandLineOptions::GetProject() const {
  wxString project;
  if (parser_ && parser_->Found("project", &project)) return project.utf8_string();
  return {};
}

}  // namespace app

// The program's command line against a test installation: what each option
// writes (read back through the accessors, and once with the sqlcipher
// shell), what is refused (with the parser's message on stderr and nothing
// written), and the "-sc" item list and its rules.

#include <gtest/gtest.h>
#include <wx/icon.h>
#include <wx/msgdlg.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line_options.h"
#include "core/tables/settings.h"
#include "platform/registry.h"
#include "recording_prompter.h"
#include "support/test_environment.h"
#include "support/test_installation.h"
#include "sysconfig/tables.h"
#include "system/security_state.h"

namespace {

using testing_support::TestInstallation;

// The argument vector of a program called "Vantrel25" with `args`.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& args) {
    texts_.push_back(L"Vantrel25");
    for (const std::string& arg : args) texts_.push_back(wxString::FromUTF8(arg).ToStdWstring());
    for (std::wstring& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts_.size()); }
  wxChar** argv() { return pointers_.data(); }

 private:
  std::vector<std::wstring> texts_;
  std::vector<wxChar*> pointers_;
};

struct Outcome {
  bool accepted = false;
  std::string errors;  // what reached stderr
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(installation_.OpenDatabase(), 0); }

  Outcome Parse(const std::vector<std::string>& args, int project_id = 0) {
    Arguments arguments(args);
    ::testing::internal::CaptureStderr();
    Outcome outcome;
    outcome.accepted = options_.Parse(arguments.argc(), arguments.argv(), project_id);
    outcome.errors = ::testing::internal::GetCapturedStderr();
    return outcome;
  }

  std::string UsageText() {
    ::testing::internal::CaptureStderr();
    options_.Usage();
    return ::testing::internal::GetCapturedStderr();
  }

  // Every row of the two tables a command line may change, as the sqlcipher
  // shell reads them.
  std::string Dump() {
    return installation_
        .Sqlcipher("SELECT ifnull(project_id,'-'), name, value FROM settings ORDER BY 1, 2;"
                   "SELECT id, ifnull(project_id,'-'), status FROM sysconfig ORDER BY 1, 2;")
        .output;
  }

  // Configuration templates with every kind of item: Required, Recommended
  // (on), Optional (off), one for Windows 10 only, Disabled, one whose
  // precondition needs tamper protection off, one with quotes in its name.
  void AddItems() {
    ASSERT_EQ(installation_
                  .Sqlcipher("DELETE FROM sysconfig;"
                             "INSERT INTO sysconfig (id, project_id, name, description, priority, status, os, precond,"
                             " precond_desc, restore) VALUES"
                             " (1, NULL, 'PowerScheme', 'x', 'Required', 1, '', '', '', 1),"
                             " (2, NULL, 'DisableErrorReporting', 'x', 'Recommended', 1, '', '', '', 1),"
                             " (3, NULL, 'DisableWindowsUpdate', 'x', 'Recommended', 1, '', '', '', 1),"
                             " (4, NULL, 'EnableDarkMode', 'x', 'Optional', 0, '10.0', '', '', 0),"
                             " (5, NULL, 'NeverTouched', 'x', 'Disabled', 0, '', '', '', 0),"
                             " (6, NULL, 'NeedsTamperOff', 'x', 'Optional', 0, '', 'TAMPER_PROTECTION',"
                             "  'Turn tamper protection off first', 0),"
                             " (7, NULL, 'O''Neil \"quoted\"', 'x', 'Optional', 0, '', '', '', 0);")
                  .exit_code,
              0);
  }

  void SetTamperProtection(bool on) {
    platform::Registry registry(installation_.machine_root());
    ASSERT_TRUE(registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(on ? 5 : 4))
                    .ok());
  }

  // The template status of every item, by id, as the sqlcipher shell reads it.
  std::map<int, bool> Statuses() {
    std::map<int, bool> statuses;
    std::istringstream rows(
        installation_.Sqlcipher("SELECT id, status FROM sysconfig WHERE project_id IS NULL ORDER BY id;").output);
    int id = 0;
    char bar = 0;
    int status = 0;
    while (rows >> id >> bar >> status) statuses[id] = status != 0;
    EXPECT_EQ(statuses.size(), 7u) << rows.str();
    return statuses;
  }

  TestInstallation installation_;
  app_test::RecordingPrompter prompter_;
  app::CommandLineOptions options_;
};

TEST_F(CommandLineTest, EveryOptionWritesItsSetting) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> settings;  // name -> value of the global row
    std::string project;                           // "" when none was given
  };
  const std::vector<Case> cases = {
      {{"-i", "3", "-nc"}, {{"iteration_count", "3"}, {"conditioning_run", "0"}}, ""},
      {{"--iterations", "5"}, {{"iteration_count", "5"}}, ""},
      {{"--iterations=6"}, {{"iteration_count", "6"}}, ""},
      {{"-r", "4"}, {{"max_retry", "4"}}, ""},
      {{"/r", "0"}, {{"max_retry", "0"}}, ""},
      {{"-w", "30"}, {{"retry_wait", "30"}}, ""},
      {{"-ep"}, {{"process_idle_task", "1"}}, ""},
      {{"-drsc"}, {{"restore_sysconfig", "0"}}, ""},
      {{"-s"}, {{"shutdown", "1"}}, ""},
      {{"--shutdown", "/nc"}, {{"shutdown", "1"}, {"conditioning_run", "0"}}, ""},
      {{"-w", "0"}, {{"retry_wait", "0"}}, ""},
      {{"-j", "1"}, {{"power_test", "0"}}, ""},  // energy testing follows the meter found
      {{"-p", "Night run", "-i", "2"}, {{"iteration_count", "2"}}, "Night run"},
      {{"--project", "O'Neil \"x\" & co"}, {}, "O'Neil \"x\" & co"},
      {{"/p", "/not-an-option"}, {}, "/not-an-option"},
      {{"-i", "2147483647", "-r", "2147483647", "-w", "2147483647"},
       {{"iteration_count", "2147483647"}, {"max_retry", "2147483647"}, {"retry_wait", "2147483647"}},
       ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    ASSERT_EQ(core::Settings::ResetToDefaults(), 0);
    app::CommandLineOptions options;
    Arguments arguments(c.args);
    ASSERT_TRUE(options.Parse(arguments.argc(), arguments.argv(), 0));
    for (const auto& [name, value] : c.settings) EXPECT_EQ(core::Settings::GetValue(name), value) << name;
    EXPECT_EQ(options.IsProjectGiven(), !c.project.empty());
    EXPECT_EQ(options.GetProject(), c.project);
    EXPECT_EQ(options.GetCommandLine(), joined);
  }
}

TEST_F(CommandLineTest, ValuesLandInTheRowsOfTheProjectGiven) {
  ASSERT_EQ(core::Settings::CopyDefaults(3), 0);
  ASSERT_TRUE(Parse({"-i", "7", "-nc", "-s"}, 3).accepted);
  // Read by a tool that is not ours.
  EXPECT_EQ(installation_
                .Sqlcipher("SELECT ifnull(project_id,'-'), name, value FROM settings WHERE name IN"
                           " ('iteration_count','conditioning_run','shutdown') ORDER BY 1, 2;")
                .output,
            "3|conditioning_run|0\n3|iteration_count|7\n3|shutdown|1\n"
            "-|conditioning_run|1\n-|iteration_count|1\n-|shutdown|0\n");
}

TEST_F(CommandLineTest, NoArgumentsChangeNothing) {
  const std::string before = Dump();
  const Outcome outcome = Parse({});
  EXPECT_TRUE(outcome.accepted);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(options_.GetCommandLine(), "");
  EXPECT_FALSE(options_.IsProjectGiven());
  EXPECT_EQ(Dump(), before);
}

// Command lines the program refuses, each with part of what stderr shows
// ("" for the help switch: the parse ends, and nothing is said).
struct RefusedCall {
  std::vector<std::string> args;
  std::string message;
};
const std::vector<RefusedCall>& RefusedCases() {
  static const std::vector<RefusedCall> cases = {
      {{"-x"}, "Unknown option"},
      {{"-nc", "--bogus"}, "Unknown long option 'bogus'"},
      {{"-i"}, "Option 'i' requires a value"},
      {{"-s", "-i", "abc"}, "'abc' is not a correct numeric value for option 'i'"},
      {{"-j"}, "Option 'j' requires a value"},
      {{"-p"}, "Option 'p' requires a value"},
      {{"-nc", "stray"}, "Unexpected parameter 'stray'"},
      {{"-nc", "-h"}, ""},
      {{"/help"}, ""},
      // Numbers beyond an int and names that cannot name the run's files,
      // refused before any value (here -nc and -s) is written.
      {{"-nc", "-i", "2147483648"}, "Option 'i': 2147483648 is out of range (1 to 2147483647)"},
      // A run of no iteration would condition and reboot the machine for
      // nothing.
      {{"-s", "-i", "0"}, "Option 'i': 0 is out of range (1 to 2147483647)"},
      {{"-nc", "--iterations=-1"}, "Option 'i': -1 is out of range (1 to 2147483647)"},
      {{"-s", "-r", "-2147483649"}, "Option 'r': -2147483649 is out of range (0 to 2147483647)"},
      {{"--retrywait=4294967296", "-nc"}, "Option 'w': 4294967296 is out of range (0 to 2147483647)"},
      // Fewer than no retries, or a wait that would count down below zero.
      {{"-nc", "-r", "-1"}, "Option 'r': -1 is out of range (0 to 2147483647)"},
      {{"-s", "/w", "-100"}, "Option 'w': -100 is out of range (0 to 2147483647)"},
      {{"--retrywait=-1", "-nc"}, "Option 'w': -1 is out of range (0 to 2147483647)"},
      {{"-nc", "-p", std::string(300, 'n')}, "Option 'p': The project name is longer than"},
      {{"-s", "-p", "tab\there"}, "Option 'p': The project name holds a control character"},
      {{"-nc", "-p", "<|>"}, "Option 'p': The project name leaves nothing for a file name"},
  };
  return cases;
}

TEST_F(CommandLineTest, RefusedCommandLinesSayWhyAndWriteNothing) {
  const std::string before = Dump();
  for (const RefusedCall& c : RefusedCases()) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const Outcome outcome = Parse(c.args);
    EXPECT_FALSE(outcome.accepted);
    if (c.message.empty()) {
      EXPECT_EQ(outcome.errors, "");
    } else {
      EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
    }
    EXPECT_EQ(Dump(), before);
  }
  EXPECT_TRUE(prompter_.boxes.empty());
}

// The same calls, checked before the program opens anything (no
// BENCHMARK_DIR set): a wrong one is told at once on stderr, with the
// program's name and the usage; the help asked for is no refusal.
TEST_F(CommandLineTest, WrongCallsAreToldBeforeAnythingIsOpened) {
  const testing_support::ScopedEnv no_installation("BENCHMARK_DIR");
  for (const RefusedCall& c : RefusedCases()) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    std::vector<std::string> arguments = {"Vantrel25"};
    arguments.insert(arguments.end(), c.args.begin(), c.args.end());
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const bool accepted = app::CommandLineOptions::CheckArguments(arguments);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(accepted, c.message.empty()) << errors;
    if (c.message.empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(errors.find("Vantrel25: "), 0u) << errors;
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
      EXPECT_NE(errors.find("\nUsage: Vantrel25 "), std::string::npos) << errors;
    }
  }
  for (const std::vector<std::string>& fine : std::vector<std::vector<std::string>>{
           {"Vantrel25"}, {"Vantrel25", "-p", "Night", "-i", "1", "-sc", "anything=on", "-nc"}}) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(app::CommandLineOptions::CheckArguments(fine));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_TRUE(prompter_.boxes.empty());
}

TEST_F(CommandLineTest, SystemConfigTokens) {
  AddItems();
  SetTamperProtection(false);
  struct Case {
    std::string value;
    std::map<int, bool> changed;  // ids whose status differs from the start
  };
  const std::vector<Case> cases = {
      {"all=on", {{4, true}, {6, true}, {7, true}}},
      {"all=ON", {{2, false}, {3, false}}},  // only "on" means on
      {"ALL=on", {{4, true}, {6, true}, {7, true}}},
      {"aLl=off", {{2, false}, {3, false}}},
      {"EnableDarkMode=on,DisableWindowsUpdate=off", {{4, true}, {3, false}}},
      {"EnableDarkMode=On", {}},
      {"PowerScheme=off,NeverTouched=on", {}},  // Required and Disabled stay
      {"EnableDarkMode,EnableDarkMode=on=on,=on,,", {}},
      {"NoSuchItem=on,enabledarkmode=on", {}},  // names match exactly
      {"O'Neil \"quoted\"=on", {{7, true}}},
      {"x' OR '1' IS '1=on", {}},  // a name, never SQL
  };
  const std::map<int, bool> start = Statuses();
  ASSERT_EQ(start.size(), 7u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(installation_.Sqlcipher("UPDATE sysconfig SET status = CASE WHEN id IN (1,2,3) THEN 1 ELSE 0 END"
                                      " WHERE project_id IS NULL;")
                  .exit_code,
              0);
    app::CommandLineOptions options;
    Arguments arguments({"-sc", c.value});
    EXPECT_TRUE(options.Parse(arguments.argc(), arguments.argv(), 0));
    std::map<int, bool> expected = start;
    for (const auto& [id, status] : c.changed) expected[id] = status;
    EXPECT_EQ(Statuses(), expected);
  }
  EXPECT_TRUE(prompter_.boxes.empty());
}

TEST_F(CommandLineTest, FailingPreconditionStopsAtItsToken) {
  AddItems();
  SetTamperProtection(true);
  ASSERT_EQ(installation_.Sqlcipher("UPDATE sysconfig SET status = 1 WHERE id = 6;").exit_code, 0);
  const Outcome outcome = Parse({"-sc", "EnableDarkMode=on,NeedsTamperOff=on,DisableWindowsUpdate=off"});
  EXPECT_FALSE(outcome.accepted);
  std::map<int, bool> statuses = Statuses();
  EXPECT_TRUE(statuses[4]);   // before the failing token: applied
  EXPECT_FALSE(statuses[6]);  // the failing item: switched off
  EXPECT_TRUE(statuses[3]);   // after it: not applied
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].message, "Turn tamper protection off first");
  EXPECT_EQ(prompter_.boxes[0].caption, "NeedsTamperOff");
  EXPECT_EQ(prompter_.boxes[0].style & wxICON_MASK, wxICON_INFORMATION);

  // "all" stops at the same item.
  ASSERT_EQ(installation_.Sqlcipher("UPDATE sysconfig SET status = 0 WHERE id IN (4, 7);").exit_code, 0);
  app::CommandLineOptions options;
  Arguments arguments({"-sc", "all=on"});
  EXPECT_FALSE(options.Parse(arguments.argc(), arguments.argv(), 0));
  statuses = Statuses();
  EXPECT_TRUE(statuses[4]);   // before item 6 in template order
  EXPECT_FALSE(statuses[6]);
  EXPECT_FALSE(statuses[7]);  // after it
  EXPECT_EQ(prompter_.boxes.size(), 2u);

  // With a project named nobody waits at the screen: the reason goes to
  // stderr, no box.
  ASSERT_EQ(installation_.Sqlcipher("UPDATE sysconfig SET status = 1 WHERE id = 6;").exit_code, 0);
  const Outcome unattended = Parse({"-p", "Night", "-sc", "NeedsTamperOff=on"});
  EXPECT_FALSE(unattended.accepted);
  EXPECT_FALSE(Statuses()[6]);
  EXPECT_NE(unattended.errors.find("NeedsTamperOff: Turn tamper protection off first"), std::string::npos)
      << unattended.errors;
  EXPECT_EQ(prompter_.boxes.size(), 2u);
}

TEST_F(CommandLineTest, UsageListsTheItemsThatCanBeNamed) {
  AddItems();
  ASSERT_TRUE(Parse({"-nc"}).accepted);
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("Specify system config items\n\t\t\tall=on|off,\n\t\t\tDisableErrorReporting=on|off,"
                       "\n\t\t\tDisableWindowsUpdate=on|off,"
                       "\n\t\t\tEnableDarkMode=on|off,\n\t\t\tNeedsTamperOff=on|off,\n\t\t\tO'Neil \"quoted\"=on|off"),
            std::string::npos)
      << usage;
  for (const char* option : {"--project", "--iterations", "--retries", "--retrywait", "--energytest",
                             "--noconditioning", "--processIdleTask", "--disablerestoresc", "--shutdown", "--help",
                             "--systemconfig"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.find("PowerScheme"), std::string::npos);
  EXPECT_EQ(usage.find("NeverTouched"), std::string::npos);
}

TEST_F(CommandLineTest, UsageSaysWhatTheExitStatusesMean) {
  ASSERT_TRUE(Parse({}).accepted);
  const std::string usage = UsageText();
  const size_t at = usage.find("Exit status: 0 when the program ended without an error");
  ASSERT_NE(at, std::string::npos) << usage;
  EXPECT_GT(at, usage.find("--systemconfig"));  // after the options
  EXPECT_NE(usage.find("1 when start-up refused to run", at), std::string::npos) << usage;
  EXPECT_NE(usage.find("2 when the run ended with an error recorded on\nits project."), std::string::npos) << usage;
}

// The help switch is found before start-up, in every form the parser takes
// it, and only there: a value that reads "-h" or a stray word is no help,
// and after an option the parser refuses the call is a wrong one.
TEST_F(CommandLineTest, AsksForHelpFindsTheHelpSwitchAsTheParserReadsIt) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{"-h"}, true},           {{"--help"}, true},         {{"/h"}, true},
      {{"/help"}, true},        {{"-nc", "-h"}, true},      {{"-x", "--help"}, false},
      {{}, false},              {{"-p", "Night"}, false},   {{"-p", "-h"}, false},
      {{"--bogus"}, false},     {{"help"}, false},          {{"-sc", "all=on"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"Vantrel25"};
    arguments.insert(arguments.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front() + " " + c.args.back());
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::CommandLineOptions::AsksForHelp(arguments), c.help);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

// Asked for, the usage is the program's output: on stdout, the same text
// the refusal writes on stderr (here, of an installation without items:
// the usage asked for does not read the database for them).
TEST_F(CommandLineTest, HelpPrintsTheUsageOnStdout) {
  ASSERT_EQ(installation_.Sqlcipher("DELETE FROM sysconfig;").exit_code, 0);
  ASSERT_FALSE(Parse({"-x"}).accepted);
  const std::string refused = UsageText();
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  app::CommandLineOptions::PrintHelp({"Vantrel25", "-h"});
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(help.rfind("Usage: Vantrel25 ", 0), 0u) << help;
  EXPECT_EQ(help, refused);
}

TEST_F(CommandLineTest, UsageWithoutItemsHasNoList) {
  ASSERT_EQ(installation_.Sqlcipher("DELETE FROM sysconfig;").exit_code, 0);
  ASSERT_TRUE(Parse({}).accepted);
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("Specify system config items"), std::string::npos) << usage;
  EXPECT_EQ(usage.find("all=on|off"), std::string::npos);
}

}  // namespace

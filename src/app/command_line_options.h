#pragma once
// The program's command line: a fixed option table plus "-sc"/"systemconfig",
// whose help text lists the configuration items that can be named. Parse
// writes what it finds into the settings rows of the given project (0: the
// global rows a new project copies) and into the configuration templates'
// status. The program is started from scripts, so the parser's error report
// and the usage text go to the standard error stream.
//
// Held by value by the application; GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include <wx/chartype.h>

class wxCmdLineParser;

namespace app {

// The program's exit status, as its usage text tells the scripts that start
// it.
constexpr int kExitNormal = 0;     // ended without an error; a "-p" run: its project has none
constexpr int kExitRefused = 1;    // start-up refused to run: installation, command line, another instance
constexpr int kExitRunFailed = 2;  // the run ended with an error recorded on its project

class CommandLineOptions {
 public:
  CommandLineOptions();
  ~CommandLineOptions();
  CommandLineOptions(const CommandLineOptions&) = delete;
  CommandLineOptions& operator=(const CommandLineOptions&) = delete;

  // Parses `argv` (argv[0] is the program; wxApp's argv converts to it) and
  // applies the values found. False means the command line was refused: a
  // parse error (unknown option, missing or malformed value; the parser's
  // message is on stderr), a number beyond an int, an iteration count below
  // 1, a retry count or wait below 0, or a project name that CheckProjectName refuses (said on stderr; all
  // checked before anything is written), the help switch, or a configuration item whose
  // precondition failed (its description shown in a box titled with its name;
  // items named before it stay applied). On false start-up calls Usage() and
  // ends with a non-zero exit status, without a window.
  bool Parse(int argc, wxChar** argv, int project_id);

  // Writes the usage text, built from the option table and ending with what
  // the exit statuses mean, to stderr. Does nothing before the first Parse.
  void Usage();

  // True when `arguments` (the program first, UTF-8 text) ask for the usage
  // text, read with the option table Parse uses. Needs no toolkit, display
  // or database, so the program can answer before it opens any; says
  // nothing about arguments it refuses (Parse does that).
  static bool AsksForHelp(const std::vector<std::string>& arguments);

  // Checks `arguments` (the program first, UTF-8 text) as Parse does before
  // it writes anything: the option table (with "-sc" taking any items), the
  // numbers' ranges ("-i" at least 1, "-r" and "-w" at least 0) and the project name's rules. Needs no
  // toolkit, display or database, so that a wrong call is told before the
  // program opens or shows anything: "<program>: <fault>" and the usage text
  // on stderr. True when nothing is refused (a help request included).
  static bool CheckArguments(const std::vector<std::string>& arguments);

  // The usage text for `arguments` as they asked for it: on stdout, since it
  // is then what the program was asked to print. Like AsksForHelp it needs
  // no display or database; "-sc" is shown without the installation's items.
  static void PrintHelp(const std::vector<std::string>& arguments);

  // The value of "-p"/"project"; empty when it was not given.
  std::string GetProject() const;
  bool IsProjectGiven() const { return project_given_; }
  // The arguments after the program, each followed by one blank; empty when
  // there were none. Start-up stores it as the setting "command_line".
  std::string GetCommandLine() const { return command_line_; }

 private:
  // Makes the parser with every option, once.
  void BuildParser();
  // Adds "-sc" with the list of the items that can be named.
  void AddSystemConfigOption();
  // The values that cannot be used, said on stderr; false when there is one.
  bool CheckValues();
  // Applies the "-sc" value; false when a precondition failed.
  bool ApplySystemConfig(const std::string& value);

  std::unique_ptr<wxCmdLineParser> parser_;
  bool project_given_ = false;
  std::string command_line_;
};

}  // namespace app

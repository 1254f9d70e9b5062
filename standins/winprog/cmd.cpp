// The command interpreter's "/c" form, as far as the system uses it:
// commands joined by "&", each with "> file", ">> file" or "> nul", among
// them "chcp", "echo" and the other emulated programs. Nothing else runs:
// an unknown command is reported as Windows reports it.

#include <cstdio>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/windows_programs.h"
#include "programs.h"

namespace winprog {
namespace {

// Re-forms the command line that the arguments came from.
std::string JoinArgs(const Args& args, size_t from) {
  std::string line;
  for (size_t i = from; i < args.size(); ++i) {
    if (i > from) line += ' ';
    const bool quote = args[i].empty() || args[i].find(' ') != std::string::npos;
    line += quote ? "\"" + args[i] + "\"" : args[i];
  }
  return line;
}

// Splits at a character outside double quotes.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

struct Redirect {
  std::string target;  // empty: none
  bool append = false;
};

// Takes a trailing "> target" or ">> target" off the command.
std::string TakeRedirect(const std::string& command, Redirect* redirect) {
  bool quoted = false;
  for (size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '"') quoted = !quoted;
    if (command[i] != '>' || quoted) continue;
    redirect->append = i + 1 < command.size() && command[i + 1] == '>';
    std::string target = platform::Trim(command.substr(i + (redirect->append ? 2 : 1)));
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
    redirect->target = target;
    return command.substr(0, i);
  }
  return command;
}

bool WriteRedirect(const Redirect& redirect, const std::string& text, std::string* err) {
  if (platform::EqualsIgnoringAsciiCase(redirect.target, "nul")) return true;
  FILE* f = std::fopen(redirect.target.c_str(), redirect.append ? "ab" : "wb");
  if (f == nullptr) {
    Line(err, "The system cannot find the path specified.");
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return true;
}

int RunOne(const std::string& raw, std::string* out, std::string* err) {
  Redirect redirect;
  const std::string command = TakeRedirect(raw, &redirect);
  std::string text;
  int code = 0;
  std::string trimmed = command;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
  const std::string word = platform::AsciiLower(trimmed.substr(0, trimmed.find(' ')));
  if (word == "echo") {
    // echo keeps everything after its blank, the blank before ">" included.
    Line(&text, trimmed.size() > 5 ? trimmed.substr(5) : std::string());
  } else if (word == "chcp") {
    Line(&text, "Active code page: 65001");
  } else {
    Args argv = platform::SplitCommandLine(trimmed);
    if (argv.empty()) return 0;
    const std::string name = platform::EmulatedWindowsProgram(argv[0]);
    Args rest(argv.begin() + 1, argv.end());
    code = name.empty() || name == "cmd" ? -1 : RunProgram(name, rest, &text, err);
    if (code == -1) {
      Line(err, "'" + argv[0] + "' is not recognized as an internal or external command,");
      Line(err, "operable program or batch file.");
      return 1;
    }
  }
  if (redirect.target.empty()) {
    *out += text;
  } else if (!WriteRedirect(redirect, text, err)) {
    return 1;
  }
  return code;
}

}  // namespace

int RunCmd(const Args& args, std::string* out, std::string* err) {
  size_t first = 0;
  while (first < args.size() && !platform::EqualsIgnoringAsciiCase(args[first], "/c")) ++first;
  if (first == args.size()) return 0;  // no interactive interpreter here
  int code = 0;
  for (const std::string& command : SplitOutsideQuotes(JoinArgs(args, first + 1), '&')) {
    code = RunOne(command, out, err);
  }
  return code;
}

}  // namespace winprog

#pragma once
// The emulated Windows programs. Each takes its arguments (without its own
// name), appends what it prints to `out` with Windows' line ends, and answers
// its exit code. They act on the emulated machine only.

#include <string>
#include <vector>

namespace winprog {

using Args = std::vector<std::string>;

int RunCmd(const Args& args, std::string* out, std::string* err);
int RunNetsh(const Args& args, std::string* out);
int RunPing(const Args& args, std::string* out);
int RunSc(const Args& args, std::string* out);
int RunPowercfg(const Args& args, std::string* out);
int RunRundll32(const Args& args, std::string* out);

// One program by its plain name; -1 and nothing printed when unknown.
int RunProgram(const std::string& name, const Args& args, std::string* out, std::string* err);

// "text\r\n".
inline void Line(std::string* out, const std::string& text = std::string()) { *out += text + "\r\n"; }

}  // namespace winprog

// vantrel-winprog <program> [arguments...]: one emulated Windows program.

#include <cstdio>
#include <string>

#include "platform/environment.h"
#include "platform/text.h"
#include "programs.h"

namespace winprog {

// Matching ignores case. The -1 for an unknown name shares the range of the exit codes, and both
// main and cmd's RunOne read it as "no such program", so no program may answer -1 itself.
int RunProgram(const std::string& name, const Args& args, std::string* out, std::string* err) {
  const std::string n = platform::AsciiLower(name);
  // Only cmd gets err. It comes back here for each program it runs, but RunOne refuses a nested
  // cmd, so the two cannot recurse without end.
  if (n == "cmd") return RunCmd(args, out, err);
  if (n == "netsh") return RunNetsh(args, out);
  if (n == "ping") return RunPing(args, out);
  if (n == "sc") return RunSc(args, out);
  if (n == "powercfg") return RunPowercfg(args, out);
  if (n == "rundll32") return RunRundll32(args, out);
  return -1;
}

}  // namespace winprog

namespace {

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: vantrel-winprog <program> [arguments...]\n"
               "           runs one emulated Windows program (cmd, netsh, ping, sc, powercfg,\n"
               "           rundll32) against the machine named by VANTREL_MACHINE\n"
               "       vantrel-winprog --help\n"
               "           shows this text\n"
               "Exit status: the program's own (one beyond 8 bits goes through the launcher's\n"
               "status file, and the exit status is then 1), 2 for a wrong call.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") return Usage(stdout, 0);
  if (argc < 2) return Usage(stderr, 2);
  // argc is at least 2 here, so a program named without arguments gets an empty list.
  winprog::Args args(argv + 2, argv + argc);
  std::string out, err;
  int code = winprog::RunProgram(argv[1], args, &out, &err);
  if (code == -1) {
    std::fprintf(stderr, "vantrel-winprog: no emulated program %s\n", argv[1]);
    return Usage(stderr, 2);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  // Windows exit codes such as sc's 1060 do not fit the 8 bits of a Linux
  // exit status: the full code goes through the launcher's status file.
  const std::string status_file = platform::env::StatusFile();
  // Without a status file the code falls through to the plain return, where Linux keeps the low 8
  // bits: 1060 would arrive as 36 (1060 - 4 * 256).
  if ((code < 0 || code > 255) && !status_file.empty()) {
    if (FILE* f = std::fopen(status_file.c_str(), "w")) {
      std::fprintf(f, "%d", code);
      std::fclose(f);
    }
    return 1;
  }
  return code;
}

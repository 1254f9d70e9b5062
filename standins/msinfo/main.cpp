// vantrel-msinfo32 /nfo <file>
//
// The stand-in system information tool: writes the machine's report to the
// file and nothing else. The machine root (VANTREL_MACHINE) gives the Windows
// identity; its optional file "windows/msinfo_test" (name=value) sets a test
// mode for the behaviours the program must survive:
//   mode=delay               wait delay_ms, then write the report
//   mode=invalid_then_valid  write a cut-off report and end; a process left
//                            behind writes the whole report once the file
//                            "windows/msinfo_go" appears, then removes it
//   mode=never_valid         write a cut-off report
//   mode=not_xml             write text that is no XML
//   mode=huge                write a report padded beyond huge_bytes
//   mode=no_file             end without writing
//   mode=linger              write the report, then keep running delay_ms
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "report_facts.h"
#include "report_writer.h"

namespace {

// Into the file the program made for the report (its own name kept), made
// again when the disk refuses an open, a write or the close: one refusal
// must not cost the run its system description.
bool WriteText(const std::string& path, const std::string& text) {
  const platform::Status written = platform::WriteFileInPlaceWithTries(path, text, 0600);
  if (!written.ok()) std::fprintf(stderr, "vantrel-msinfo32: %s\n", written.message().c_str());
  return written.ok();
}

void Sleep(long long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: vantrel-msinfo32 /nfo <report file>   writes the machine's system information\n"
               "                                              report to the file\n"
               "       vantrel-msinfo32 --help               shows this text\n"
               "The Windows identity comes from the machine named by VANTREL_MACHINE. Exit status:\n"
               "0 written, 1 the file cannot be written, 2 a wrong call.\n");
  return status;
}

// What the report's writer says when the file takes no report.
int CannotWrite(const std::string& path) {
  std::fprintf(stderr, "vantrel-msinfo32: cannot write %s\n", path.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
    return Usage(stdout, 0);
  }
  if (argc != 3 || std::strcmp(argv[1], "/nfo") != 0) return Usage(stderr, 2);
  const std::string path = argv[2];
  platform::KeyValues test;
  const std::string test_file = platform::MachinePath("windows/msinfo_test");
  if (!test_file.empty()) platform::ReadKeyValueFile(test_file, &test);
  const std::string mode = test["mode"];
  const long long delay_ms = platform::ParseLeadingInt64(test["delay_ms"]);

  if (mode == "no_file") return 0;
  if (mode == "not_xml") return WriteText(path, "System Information report\nnot available\n") ? 0 : CannotWrite(path);
  const std::string report = msinfo::WriteReport(msinfo::GatherSystemSummary());
  const std::string cut_off = report.substr(0, report.size() / 2);
  if (mode == "never_valid") return WriteText(path, cut_off) ? 0 : CannotWrite(path);
  if (mode == "huge") {
    const long long bytes = platform::ParseLeadingInt64(test["huge_bytes"]);
    std::string padded = report;
    padded.insert(padded.rfind("</MsInfo>"), "<!--" + std::string(static_cast<size_t>(bytes > 0 ? bytes : 0), 'x') + "-->\n");
    return WriteText(path, padded) ? 0 : CannotWrite(path);
  }
  if (mode == "invalid_then_valid") {
    if (!WriteText(path, cut_off)) return CannotWrite(path);
    pid_t pid = ::fork();
    if (pid == 0) {
      // Waits (at most a minute) for the word to finish the report.
      const std::string go = platform::MachinePath("windows/msinfo_go");
      for (int i = 0; i < 6000 && !platform::IsRegularFile(go); ++i) Sleep(10);
      const bool written = WriteText(path, report);
      ::unlink(go.c_str());
      _exit(written ? 0 : 1);
    }
    if (pid > 0) return 0;
    std::fprintf(stderr, "vantrel-msinfo32: cannot start the process that finishes the report\n");
    return 1;
  }
  if (mode == "delay") Sleep(delay_ms);
  if (!WriteText(path, report)) return CannotWrite(path);
  if (mode == "linger") Sleep(delay_ms);
  return 0;
}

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
#include <fstream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "report_facts.h"
#include "report_writer.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

void Sleep(long long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "/nfo") != 0) {
    std::fprintf(stderr, "usage: %s /nfo <report file>\n", argv[0]);
    return 2;
  }
  const std::string path = argv[2];
  platform::KeyValues test;
  const std::string test_file = platform::MachinePath("windows/msinfo_test");
  if (!test_file.empty()) platform::ReadKeyValueFile(test_file, &test);
  const std::string mode = test["mode"];
  const long long delay_ms = platform::ParseLeadingInt64(test["delay_ms"]);

  if (mode == "no_file") return 0;
  if (mode == "not_xml") return WriteText(path, "System Information report\nnot available\n") ? 0 : 1;
  const std::string report = msinfo::WriteReport(msinfo::GatherSystemSummary());
  const std::string cut_off = report.substr(0, report.size() / 2);
  if (mode == "never_valid") return WriteText(path, cut_off) ? 0 : 1;
  if (mode == "huge") {
    const long long bytes = platform::ParseLeadingInt64(test["huge_bytes"]);
    std::string padded = report;
    padded.insert(padded.rfind("</MsInfo>"), "<!--" + std::string(static_cast<size_t>(bytes > 0 ? bytes : 0), 'x') + "-->\n");
    return WriteText(path, padded) ? 0 : 1;
  }
  if (mode == "invalid_then_valid") {
    if (!WriteText(path, cut_off)) return 1;
    pid_t pid = ::fork();
    if (pid == 0) {
      // Waits (at most a minute) for the word to finish the report.
      const std::string go = platform::MachinePath("windows/msinfo_go");
      for (int i = 0; i < 6000 && !platform::IsRegularFile(go); ++i) Sleep(10);
      const bool written = WriteText(path, report);
      ::unlink(go.c_str());
      _exit(written ? 0 : 1);
    }
    return pid > 0 ? 0 : 1;
  }
  if (mode == "delay") Sleep(delay_ms);
  if (!WriteText(path, report)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  if (mode == "linger") Sleep(delay_ms);
  return 0;
}

#include "harness/actions/protected_files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/crypto/file_cipher.h"
#include "core/tables/scenario.h"
#include "platform/clock.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/text.h"
#include "system/processes.h"

namespace harness {
namespace {

constexpr int kKillWaitMs = 3000;

}  // namespace

std::string ProtectedPathFor(const std::string& path) { return path + ".enc"; }

bool RestoreProtectedFile(const std::string& path) {
  const std::string protected_path = ProtectedPathFor(path);
  platform::PathKind twin = platform::PathKind::kMissing;
  const platform::Status seen = platform::StatPath(protected_path, &twin);
  if (!seen.ok()) {
    // The twin may well be there, the plaintext at the path beside it.
    wxLogError("%s: %s; the file is put back at the next try", "harness::RestoreProtectedFile",
               platform::FromUtf8(seen.message()));
    return false;
  }
  // rename() replaces the plaintext in one step, so there is never a moment
  // with neither file at the path.
  bool restored = true;
  if (twin == platform::PathKind::kRegularFile && std::rename(protected_path.c_str(), path.c_str()) != 0) {
    wxLogError("%s: cannot put %s back: %s", "harness::RestoreProtectedFile", platform::FromUtf8(path),
               platform::FromUtf8(std::strerror(errno)));
    restored = false;
  }
  core::RemovePartialDecryptions(path);
  return restored;
}

bool MoveFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  struct stat st;
  std::string contents;
  // A refused stat moves nothing: the file stays where it is.
  if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!platform::ReadFile(from, &contents).ok()) return false;
  if (!platform::WriteFileAtomically(to, contents, st.st_mode & 0777).ok()) return false;
  return ::unlink(from.c_str()) == 0;
}

bool RestoreProtectedFiles() {
  bool all_restored = true;
  int id = core::Scenario::GetFirstEncryptIdByStatus(1);
  while (id > 0) {
    const std::string path = platform::ExpandPath(core::Scenario::GetEncryptPath(id));
    wxLogStatus("encrypt the following file %s", platform::FromUtf8(path));
    // A file not put back keeps its mark, for the next start to finish.
    if (RestoreProtectedFile(path)) {
      core::Scenario::SetEncryptFileStatus(id, 0);
    } else {
      all_restored = false;
    }
    id = core::Scenario::GetNextEncryptIdByStatus(id, 1);
  }
  // 0 is the end of the list, below it a failed read.
  return id == 0 && all_restored;
}

void KillRunningProgram(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string file_name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || file_name.compare(dot + 1, std::string::npos, "exe") != 0) return;
  const int pid = sys::FindOwnProcessId(file_name);
  if (pid == 0) return;
  if (sys::KillOwnProcess(pid)) {
    wxLogStatus("%s: ended %s (process %d)", "ActionEncrypt::KillRunningProgram", platform::FromUtf8(file_name), pid);
  }
  platform::SleepScaled(kKillWaitMs);
}

}  // namespace harness

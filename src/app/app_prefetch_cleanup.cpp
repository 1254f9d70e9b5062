/*
 * Empties a folder tree in two passes and makes its two top folders again. Collect first records
 * what it finds in two lists, then DeleteAll works through them, so nothing is removed while a
 * folder is still being read. Results of the removals are not checked: a file that stays also
 * keeps the folders above it.
 */
#include "app/app_prefetch_cleanup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include "platform/files.h"

namespace app {
namespace {

constexpr const char* kDeleteAllTag = "StandAloneApp::wxFileList::DeleteAll";

// lstat describes a link itself, so a link to a folder gives false, as does a path that cannot be
// examined.
bool IsRealFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

wxDirTraverseResult PrefetchFileList::OnFile(const wxString& path) {
  files_.push_back(path.utf8_string());
  return wxDIR_CONTINUE;
}

wxDirTraverseResult PrefetchFileList::OnDir(const wxString& path) {
  folders_.push_back(path.utf8_string());
  return wxDIR_CONTINUE;
}

void PrefetchFileList::Collect(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  // Entries are sorted into local lists and the handle is closed before descending, so one
  // directory handle is open at a time however deep the tree is.
  std::vector<std::string> subfolders;
  std::vector<std::string> files;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = platform::JoinPath(folder, name);
    (IsRealFolder(path) ? subfolders : files).push_back(path);
  }
  ::closedir(dir);
  for (const std::string& subfolder : subfolders) {
    // Recorded ahead of its contents, which DeleteAll relies on: "a" then "a/b" is removed as
    // "a/b", then "a".
    OnDir(wxString::FromUTF8(subfolder));
    Collect(subfolder);
  }
  for (const std::string& file : files) OnFile(wxString::FromUTF8(file));
}

void PrefetchFileList::DeleteAll() {
  // Files go first because rmdir removes only empty folders.
  for (const std::string& file : files_) {
    wxLogStatus("%s: Deleting current file %s", kDeleteAllTag, wxString::FromUTF8(file));
    // unlink removes a link itself, never what it points to.
    ::unlink(file.c_str());
  }
  for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
    wxLogStatus("%s: Deleting current directory %s", kDeleteAllTag, wxString::FromUTF8(*folder));
    ::rmdir(folder->c_str());
  }
  files_.clear();
  folders_.clear();
}

std::string PrefetchRootFolder(const std::string& appdata) { return platform::JoinPath(appdata, "Zelko"); }

std::string PrefetchFolder(const std::string& appdata) {
  return platform::JoinPath(PrefetchRootFolder(appdata), "Prefetch");
}

void CleanPrefetchCopy(const std::string& appdata) {
  const std::string root = PrefetchRootFolder(appdata);
  const std::string prefetch = PrefetchFolder(appdata);
  // Both are tested because lstat still follows links in the leading parts of a path: were the
  // root a link, its "Prefetch" could pass as a real folder.
  if (IsRealFolder(prefetch) && IsRealFolder(root)) {
    PrefetchFileList list;
    list.Collect(root);
    list.DeleteAll();
    ::rmdir(prefetch.c_str());
    ::rmdir(root.c_str());
  }
  ::mkdir(root.c_str(), 0755);
  ::mkdir(prefetch.c_str(), 0755);
}

}  // namespace app

#pragma once
// The clean-up of the prefetch copy before a new run: everything below
// "<APPDATA>/Zelko" goes, and "<APPDATA>/Zelko" and its "Prefetch" folder
// are there, empty, afterwards.
//
// The program runs as root, so the walk never follows a symbolic link: a
// link found below the folder is removed itself, and whatever it points
// to stays untouched.

#include <wx/dir.h>

#include <string>
#include <vector>

namespace app {

// The files and folders met by a walk of a folder, in the order met: each
// folder before what it holds, and the files of a folder after its
// subfolders. Anything that is not a real folder (a file, a link, a socket)
// counts as a file.
class PrefetchFileList : public wxDirTraverser {
 public:
  wxDirTraverseResult OnFile(const wxString& path) override;
  wxDirTraverseResult OnDir(const wxString& path) override;

  // Walks below `folder` (not the folder itself) without following links.
  void Collect(const std::string& folder);
  // Removes every collected file in the order collected, then every folder
  // from the last collected to the first, logging each; failures are
  // ignored. Both lists are empty afterwards.
  void DeleteAll();

  const std::vector<std::string>& files() const { return files_; }
  const std::vector<std::string>& folders() const { return folders_; }

 private:
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};

// "<appdata>/Zelko" and "<appdata>/Zelko/Prefetch".
std::string PrefetchRootFolder(const std::string& appdata);
std::string PrefetchFolder(const std::string& appdata);

// Empties the prefetch copy's folder tree when its "Prefetch" folder exists,
// then makes both folders (failures ignored).
void CleanPrefetchCopy(const std::string& appdata);

}  // namespace app

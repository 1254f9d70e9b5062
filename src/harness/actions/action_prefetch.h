#pragma once
// "prefetchfolder", "saveprefetch" and "cleansnapshot": empty the Windows
// prefetch folder (with the SysMain service stopped and the prefetcher off
// while it happens, when the service runs), optionally copying a group's saved
// snapshot back; save the prefetch folder as a group's snapshot; delete every
// snapshot. Snapshots lie below "%APPDATA%/Zelko/Prefetch/<group>/Prefetch".
// All of it works on the emulated machine's Windows folder ("windir").

#include <wx/dir.h>

#include "harness/action.h"

namespace harness {

class ActionCleanPrefetchFolder : public ActionNormal {
 public:
  ActionCleanPrefetchFolder(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;

  // Lists every file and folder met, hidden ones included; DeleteAll
  // removes the files in order, then the folders from the last to the first.
  class wxFileList : public wxDirTraverser {
   public:
    wxDirTraverseResult OnFile(const wxString& name) override;
    wxDirTraverseResult OnDir(const wxString& name) override;
    void DeleteAll();

   private:
    wxArrayString files_;
    wxArrayString folders_;
  };

  // The cleaning sequence; false only when "windir" is not set.
  bool DeleteAll();
  // 0 when the service was found and queried, 1 otherwise.
  static int StopServiceFunc(const wxString& name);
  // 0 when the service ends up running, else 1.
  static int StartServiceFunc(const wxString& name);
  // Copies a folder (with everything below it) into a folder, or a file into
  // a folder.
  static bool CopyTree(const wxString& source, const wxString& destination_folder);

 protected:
  wxString group_;
  wxString maker_folder_;
  wxString snapshot_root_;
  bool restore_ = false;
};

class ActionSavePrefetchFolder : public ActionCleanPrefetchFolder {
 public:
  ActionSavePrefetchFolder(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;

 private:
  bool save_ = false;
};

class ActionRemoveSnapshot : public ActionCleanPrefetchFolder {
 public:
  ActionRemoveSnapshot(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
};

}  // namespace harness

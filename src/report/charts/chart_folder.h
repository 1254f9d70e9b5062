#pragma once
// ChartFolder: where the report's chart pictures live while a report is
// being made. The page builders draw their charts into PNG files that the
// PDF writer reads only later, when it lays the pages out, so the pictures
// must outlive the builders and be removed once the PDF is written.
//
// Whoever builds the pages holds a ChartFolder for as long as the pictures
// are needed; while it lives, every chart the report draws goes into it.
// The folder is private to the user (0700) and each picture is created
// exclusively with mode 0600; destroying the object removes the folder and
// everything in it. The folder is held while it lives (platform/held_entry.h), and
// a new one first removes the folders no process holds: those of reports
// whose process died while they were made. Folders nest: an inner one serves until it goes, then
// the outer one serves again. With none held, no chart picture is made.
//
// GUI thread only, like the builders that use it.

#include <memory>
#include <string>

#include "platform/held_entry.h"

namespace report {

class ChartFolder {
 public:
  ChartFolder();
  ~ChartFolder();
  ChartFolder(const ChartFolder&) = delete;
  ChartFolder& operator=(const ChartFolder&) = delete;

  // False when the folder could not be made; no picture goes into it then.
  bool IsOk() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // A new empty file in the folder whose name ends in ".png"; the empty
  // text when none can be made.
  std::string NewPictureFile() const;

  // A chart the report needs that could not be drawn into the folder: the
  // report is not whole without it. The first failure is kept.
  void NoteFailure(const std::string& what) const;
  // The first failure noted; empty when every chart was drawn.
  const std::string& failure() const { return failure_; }

  // The innermost folder held, or null.
  static const ChartFolder* Current();

  // Removes the folders of reports whose process died while they were made
  // (no process holds them), as a new folder does first.
  static void RemoveAbandoned();

 private:
  std::unique_ptr<platform::HeldEntry> held_;
  std::string path_;
  const ChartFolder* outer_ = nullptr;
  mutable std::string failure_;
};

}  // namespace report

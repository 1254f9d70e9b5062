#include "report/save_results.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/tables/project.h"
#include "kits/pdf/aside_file.h"
#include "platform/files.h"
#include "platform/held_entry.h"
#include "platform/random_hex.h"
#include "platform/text.h"
#include "platform/try_again.h"
#include "report/charts/chart_folder.h"
#include "report/report_path.h"
#include "report/results_xml.h"
#include "system/folders_and_text.h"

namespace report {
namespace {

constexpr int kTempNameAttempts = 100;
// Other reports of the same name written at the same moment are rare, and
// so is a disk that refuses one write of the report: a few tries give each
// its own name, or write it again.
constexpr int kPlaceAttempts = 3;

wxString Wx(const std::string& text) { return platform::FromUtf8(text); }

// Creates the file only if no file (or link) of that name exists, so that
// the name is ours and nothing else is replaced through it.
enum class Claim { kClaimed, kTaken, kFailed };
Claim ClaimFile(const std::string& path, int mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) {
    ::close(fd);
    return Claim::kClaimed;
  }
  return errno == EEXIST ? Claim::kTaken : Claim::kFailed;
}

// Whether a file or link has the name (a link is not followed); kUnknown
// when the disk would not say, asked twice: a name it will not show is
// never taken for a free one.
enum class Name { kTaken, kFree, kUnknown };
Name LookAtName(const std::string& path) {
  platform::PathKind kind = platform::PathKind::kMissing;
  if (!platform::StatName(path, &kind).ok()) return Name::kUnknown;
  return kind == platform::PathKind::kMissing ? Name::kFree : Name::kTaken;
}

// The first of the project's report names, from copy `*copy` on, that no
// file or link has yet: the project's own name, or with "_NN". Nothing is
// made under it: the PDF takes the name only once it is whole, so a process
// that dies before leaves nothing under a report's name. `*copy` receives
// the copy number of the name; the empty text when the folder cannot be read.
std::string FreePdfPath(const std::string& folder, const std::string& project_name, int* copy) {
  for (;; ++*copy) {
    const std::string path = platform::JoinPath(folder, ReportFileName(project_name, *copy));
    const Name name = LookAtName(path);
    if (name == Name::kFree) return path;
    if (name == Name::kUnknown) {
      wxLogError("Failed to create file %s", Wx(path));
      return std::string();
    }
  }
}

// The results XML is written into a folder of its own in the temporary
// folder, held while the report is made: a process killed while it writes
// leaves only a folder no process holds, which the next report removes. A
// user's own files there are never looked at.
constexpr char kXmlFolderPrefix[] = "vantrel-results-";

std::unique_ptr<platform::HeldEntry> HoldXmlFolder() {
  const std::string temp = sys::GetTempDirectory();
  platform::RemoveUnheldEntries(platform::EntryKind::kFolder, temp, kXmlFolderPrefix, "");
  return std::make_unique<platform::HeldEntry>(platform::EntryKind::kFolder, temp, kXmlFolderPrefix, "");
}

// Where the results XML is written: its held folder and a name in it.
struct XmlPlace {
  std::unique_ptr<platform::HeldEntry> folder;
  std::string path;
};

// One try at a place: the folder held already (else a fresh one) and a
// fresh "<8 hex digits>.xml" in it, owner-only. False when the disk refused
// the folder or the name.
bool ClaimXmlPlaceOnce(XmlPlace* place) {
  if (place->folder == nullptr || place->folder->path().empty()) place->folder = HoldXmlFolder();
  if (place->folder->path().empty()) return false;
  const std::string folder = place->folder->path() + "/";
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string digits = platform::RandomHexDigits(8);
    if (digits.empty()) return false;
    const std::string path = folder + digits + ".xml";
    const Claim claim = ClaimFile(path, 0600);
    if (claim == Claim::kClaimed) {
      place->path = path;
      return true;
    }
    if (claim == Claim::kFailed) return false;
  }
  return false;
}

// The XML's place, its making tried again as the report's own file is: one
// refused open must not cost the run its report.
XmlPlace ClaimXmlPlace() {
  XmlPlace place;
  if (!platform::TryUpToThreeTimes([&] { return ClaimXmlPlaceOnce(&place); })) {
    wxLogError("Failed to create a temporary file in %s", Wx(sys::GetTempDirectory()));
  }
  return place;
}

}  // namespace

bool SaveResults(int project_id, const std::string& language, std::string* pdf_written, std::string* failure) {
  if (pdf_written != nullptr) pdf_written->clear();
  std::string why;
  const auto fail = [&why, failure](const std::string& text) {
    if (why.empty()) why = text;
    if (failure != nullptr) *failure = why;
  };
  if (failure != nullptr) failure->clear();
  const std::string folder = ResultsFolder();
  if (folder.empty() || !platform::MakeDirectories(folder).ok()) {
    wxLogError("Failed to create directory %s", Wx(folder));
    fail("Failed to create directory " + folder);
    return false;
  }
  // What the report shows comes from the database: a read that fails
  // anywhere while it is made (an empty name, "Iteration -1", no scores)
  // fails the report, and nothing takes its name.
  const std::uint64_t failed_reads = core::FailedReadCount();
  std::string project_name;
  if (core::Project::FindName(project_id, &project_name) != core::query::Found::kValue) {
    wxLogError("The report of project %d is not written: its name could not be read from the database (%s)", project_id,
               Wx(core::DatabaseReason()));
    fail("The project's name could not be read from the database: no report was written");
    return true;
  }
  int copy = 0;
  std::string pdf_path = FreePdfPath(folder, project_name, &copy);
  // A folder that takes no file (read-only, immutable) is known before the
  // pages are built: the report is written beside its name first. A disk
  // that refuses the question once is asked again.
  if (!pdf_path.empty() &&
      !platform::TryAgainOnce([&folder] { return ::access(folder.c_str(), W_OK | X_OK) == 0; })) {
    wxLogError("Failed to create file %s", Wx(pdf_path));
    pdf_path.clear();
  }
  if (pdf_path.empty()) {
    fail("Failed to create the report's file in " + folder);
    return true;
  }
  const XmlPlace xml_place = ClaimXmlPlace();
  const std::string& xml_path = xml_place.path;
  bool saved = false;
  if (xml_path.empty()) fail("Failed to create a temporary file for the results XML");
  if (!xml_path.empty()) {
    // Without its XML the report is not written: an empty file must not
    // be attached in its place.
    if (!Results::SaveXML(project_id, xml_path)) {
      ::unlink(xml_path.c_str());
      fail("Failed to write the results XML");
    }
    // Checked again before the report takes its name: the pages and the
    // charts read on.
    const auto read_failed = [failed_reads] { return core::FailedReadCount() != failed_reads; };
    if (read_failed()) {
      wxLogError("The report %s is not written: a read of the results from the database failed (%s)", Wx(pdf_path),
                 Wx(core::DatabaseReason()));
      fail("A read of the results from the database failed: no report was written");
      pdf_path.clear();
    }
    bool database_failed = false;
    for (int attempt = 0; attempt < kPlaceAttempts && !pdf_path.empty() && !database_failed; ++attempt) {
      // What a process killed while writing this name left aside goes first.
      kits::pdf::RemoveAbandonedAsideFiles(pdf_path);
      std::string unfinished;
      // Noted before the name is taken: a process killed after that finds
      // its report at the next start instead of writing another. A report
      // that could not be noted is not placed: no start would know it, and
      // the next would write another beside it.
      const auto note_placing = [&](const std::string& bytes) {
        if (read_failed()) {
          wxLogError("The report %s is not placed: a read of the results from the database failed (%s)", Wx(pdf_path),
                     Wx(core::DatabaseReason()));
          fail("A read of the results from the database failed: no report was written");
          database_failed = true;
          return false;
        }
        // One refusal of the disk must not cost the run its report.
        if (!platform::TryUpToThreeTimes([&] { return StoreReportPlacing(project_id, pdf_path, bytes) == 0; })) {
          wxLogError("The report %s is not placed: it could not be noted in the database (%s)", Wx(pdf_path),
                     Wx(core::DatabaseReason()));
          fail("The report could not be noted in the database: no report was written");
          database_failed = true;
          return false;
        }
        return true;
      };
      saved = Results::SavePDF(project_id, pdf_path, xml_path, language, &unfinished, note_placing);
      if (!unfinished.empty()) fail(unfinished);
      if (saved) break;
      // Another report took the name meanwhile: the next free one. Else the
      // disk refused a write of it: the same name again.
      if (LookAtName(pdf_path) == Name::kTaken) pdf_path = FreePdfPath(folder, project_name, &copy);
    }
    ::unlink(xml_path.c_str());
  }
  if (xml_place.folder != nullptr && !xml_place.folder->path().empty() &&
      !platform::RemoveEmptyFolder(xml_place.folder->path()).ok()) {
    wxLogError("The temporary folder %s stays for the next start to remove", Wx(xml_place.folder->path()));
  }
  if (!saved) fail("Failed to save the report " + pdf_path + " (disk full or not writable?)");
  if (saved && pdf_written != nullptr) *pdf_written = pdf_path;
  // A try the disk refused before is no failure of the report written.
  if (saved && failure != nullptr) failure->clear();
  return true;
}

void RemoveAbandonedReportParts(int project_id) {
  const std::string folder = ResultsFolder();
  // Every name a report of the project takes lies in the results folder,
  // and so does every aside file written for one: one sweep of the folder
  // takes them all.
  if (!folder.empty()) {
    kits::pdf::RemoveAbandonedAsideFiles(
        platform::JoinPath(folder, ReportFileName(core::Project::GetName(project_id))));
  }
  RemoveAbandonedTemporaryParts();
}

void RemoveAbandonedTemporaryParts() {
  platform::RemoveUnheldEntries(platform::EntryKind::kFolder, sys::GetTempDirectory(), kXmlFolderPrefix, "");
  ChartFolder::RemoveAbandoned();
}

namespace Results {

bool SaveXML(int project_id, const std::string& xml_file) {
  static const char kTag[] = "Results::SaveXML";
  wxLogStatus("%s: Saving XML file %s", kTag, Wx(xml_file));
  const std::string text = GenerateXML(project_id);
  if (text.empty()) return false;
  // Written whole or not at all, and made again when the disk refuses it:
  // one refused write must not cost the run its report.
  const platform::Status written = platform::WriteFileAtomicallyWithTries(xml_file, text, 0600);
  if (!written.ok()) {
    wxLogError("%s: Failed to write to file %s (%s)", kTag, Wx(xml_file), Wx(written.message()));
    return false;
  }
  return true;
}

}  // namespace Results
}  // namespace report

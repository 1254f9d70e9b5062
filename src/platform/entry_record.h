#pragma once
// EntryRecord: the program's own note that it made a file or folder (a
// held entry, platform/held_entry.h), kept apart from the entry so that the
// entry's file system need offer nothing but names: a RAM disk, a network
// share or a removable disk has no room for a mark on the entry itself.
//
// The records lie in one folder of the user's, "~/.local/state/vantrel/held"
// (0700, the user's own, never reached through a link), a small file each.
// A record is written before its entry is made, names the entry's path, and
// once the entry exists also its device and inode. Its maker holds it under
// an advisory lock as long as the entry is in use; a record nobody holds
// belongs to a process that has ended, and VisitAbandonedRecords hands it
// to a sweeper that decides whether its entry goes.
//
// Whatever fails here (no home folder, a full disk, a read-only home) only
// means no record: the entry is then the program's only as far as another
// mark says so, and a sweep that cannot tell keeps it.

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <functional>
#include <string>

namespace platform {

enum class EntryKind { kFile, kFolder };

// What an abandoned record says.
struct RecordedEntry {
  EntryKind kind = EntryKind::kFile;
  std::string path;
  // False when the maker ended between the record and the entry's making:
  // only the path and the record's time are known then.
  bool identified = false;
  dev_t device = 0;
  ino_t inode = 0;
  // When the record last named this path; an entry made for it is no older.
  struct timespec noted {};
};

class EntryRecord {
 public:
  // Makes and holds a new, empty record; see ok().
  EntryRecord();
  // Removes the record unless Keep() asked otherwise.
  ~EntryRecord();
  EntryRecord(const EntryRecord&) = delete;
  EntryRecord& operator=(const EntryRecord&) = delete;

  // False when no record is kept (none could be made, or a write failed).
  bool ok() const { return fd_ >= 0; }

  // Says that the entry at `path` is about to be made; before the making, so
  // that a process killed right after still left its record. False (and the
  // record gone) when the write fails.
  bool Name(EntryKind kind, const std::string& path);
  // Adds the identity of the entry made, as fstat gave it. False (and the
  // record gone) when the write fails.
  bool Identify(const struct stat& made);
  // Removes the record now: the entry is gone, or no longer the program's.
  void Forget();
  // Lets the record go without removing it: its entry outlived its owner,
  // and the next sweep is to take it.
  void Keep();

 private:
  bool Write();

  int fd_ = -1;
  std::string path_;
  std::string text_;
};

// Calls `visit` on each record that no process holds and that can be read,
// with the record held meanwhile; removes the record when `visit` answers
// true. A record that cannot be read names nothing and is removed.
void VisitAbandonedRecords(const std::function<bool(const RecordedEntry&)>& visit);

}  // namespace platform

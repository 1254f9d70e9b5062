#pragma once
// EntryRecord: the program's own note that it made a file or folder (a
// held entry, platform/held_entry.h), kept apart from the entry so that the
// entry's file system need offer nothing but names: a RAM disk, a network
// share or a removable disk has no room for a mark on the entry itself.
//
// The records lie in one folder of the user's, "~/.local/state/vantrel/held"
// (0700, the user's own, and so is every folder of that path below the
// home: none of them may be a link), a small file each.
// A record is written before its entry is made, names the entry's path, and
// once the entry exists also its identity (its device, inode and birth
// time). Its maker holds it under
// an advisory lock as long as the entry is in use; a record nobody holds
// belongs to a process that has ended, and VisitAbandonedRecords hands it
// to a sweeper that decides whether its entry goes.
//
// Whatever fails here (no home folder, a full disk, a read-only home, a
// home without advisory locks) only means no record, and leaves no file: the entry is then the program's only as far as another
// mark says so, and a sweep that cannot tell keeps it.

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <functional>
#include <string>

namespace platform {

enum class EntryKind { kFile, kFolder };

// Who an entry is, as far as its file system tells: what a record notes of
// the entry it made, and what a sweep compares with what it finds. A name's
// device and inode alone do not tell: a file system may give a removed
// entry's inode number to the next one made (ext4 often does), so an entry
// someone made later at a leftover's name would pass for the leftover.
struct EntryIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  // When the entry was made, where the file system keeps that: no entry
  // made later shares it.
  bool birth_known = false;
  struct timespec birth {};
  // Its last change of status (ctime) when it was noted; every write into a
  // file or a folder moves it.
  struct timespec change {};
  // The file system never gives an inode number twice while it is mounted
  // (a RAM disk's numbers come from a counter that only goes up).
  bool inode_numbers_unique = false;
};

// The identity of the entry open as `fd`; false (errno set) when it cannot
// be had.
bool IdentityOf(int fd, EntryIdentity* identity);

// Whether `found` is the very entry a record noted as `noted`. Only what
// the record can vouch for is taken: the birth time where one was noted;
// without one, an entry untouched since (its change time the same to the
// nanosecond) or an inode number its file system never gives twice.
// Anything less is kept.
bool IsSameEntry(const EntryIdentity& noted, const EntryIdentity& found);

// What an abandoned record says.
struct RecordedEntry {
  EntryKind kind = EntryKind::kFile;
  std::string path;
  // False when the maker ended between the record and the entry's making:
  // only the path and the record's time are known then.
  bool identified = false;
  EntryIdentity identity;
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
  // Adds the identity of the entry made. False (and the record gone) when
  // the write fails.
  bool Identify(const EntryIdentity& made);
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

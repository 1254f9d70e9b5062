#pragma once
// The protected workload files on disk. Table scenario_encrypt lists each
// file by path; its file status 1 means "plaintext may lie at the path, the
// protected file beside it under path + '.enc'", 0 means "the protected file
// lies at the path".
//
// The decrypt request sets a row's status to 1 before it touches the file,
// so every state a killed process can leave behind (file moved aside,
// plaintext half or wholly written) belongs to a row of status 1, and
// RestoreProtectedFiles turns each of them back into the protected file at
// its path. The program calls it at start-up and at the end of a run, so a
// run that failed or was killed leaves no plaintext after the next start.

#include <string>

namespace harness {

// The protected twin of a workload file.
std::string ProtectedPathFor(const std::string& path);

// Puts the protected form back at `path`: the ".enc" file replaces whatever
// lies at the path (the plaintext), and half-written plaintext beside it
// goes too. A path with no ".enc" twin is left as it is. False (logged) when
// the disk refused to show the twin or to move it: what lies at the path
// is then unknown, and the caller keeps the file's mark.
bool RestoreProtectedFile(const std::string& path);

// Moves a file: a rename, or, when that fails, a copy (with the file's
// permission bits) and then the deletion of the original. False when the
// file could not be moved.
bool MoveFile(const std::string& from, const std::string& to);

// RestoreProtectedFile for every row of file status 1, each put back reset
// to 0, logging "encrypt the following file %s" for each. False when the
// list could not be read (the files read so far are protected) or a file
// could not be put back (its row keeps status 1): a failed read is not
// "nothing left decrypted".
bool RestoreProtectedFiles();

// Ends the first of the program's own processes that runs the program file
// at `path` (only for an "exe" extension, exactly), then waits 3 seconds of
// the platform clock; nothing otherwise.
void KillRunningProgram(const std::string& path);

}  // namespace harness

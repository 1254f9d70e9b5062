/*
 * Reads and rewrites text files of tab-separated records beneath a header line. Reading splits the
 * text into lines and the lines into fields before it unescapes anything, and writing escapes each
 * field before joining, so a tab or line break inside a field is never taken for a separator. A
 * change goes through lock, read, callback and atomic replacement, and an I/O error in any of
 * these makes the whole sequence start over.
 */
#include "platform/record_file.h"

#include <sstream>

#include "platform/files.h"
#include "platform/try_again.h"

namespace platform {
namespace {

Record SplitFields(const std::string& line) {
  Record fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // At the last field `tab` is npos, and the huge count makes substr take all that is left.
    // "a\tb\t" gives "a", "b" and an empty field, so empty fields keep their place.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

Status ParseRecords(const std::string& text, const std::string& path, const std::string& header,
                    std::vector<Record>* records) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != header) {
    return Status::Corrupt("machine file " + path + " does not start with \"" + header + "\"");
  }
  records->clear();
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    Record record = SplitFields(line);
    for (std::string& field : record) {
      std::string plain;
      if (!UnescapeField(field, &plain)) {
        return Status::Corrupt("machine file " + path + " line " + std::to_string(number) + ": bad escape");
      }
      field = plain;
    }
    records->push_back(record);
  }
  return Status::Ok();
}

std::string FormatRecords(const std::string& header, const std::vector<Record>& records) {
  std::string text = header + "\n";
  for (const Record& record : records) {
    for (size_t i = 0; i < record.size(); ++i) {
      if (i > 0) text += '\t';
      text += EscapeField(record[i]);
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::string EscapeField(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  return out;
}

bool UnescapeField(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    // A backslash that ends the text has nothing to escape and makes the field bad.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': *out += '\\'; break;
      case 't': *out += '\t'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case '0': *out += '\0'; break;
      default: return false;
    }
  }
  return true;
}

Status ReadRecords(const std::string& path, const std::string& header, std::vector<Record>* records) {
  // Only "no such file" is a missing file: a refused open or read is an
  // error, never an empty list a change writes back.
  std::string text;
  Status s = ReadFile(path, &text);
  if (s.IsNotFound()) return Status::NotFound("no machine file " + path);
  if (!s.ok()) return s;
  return ParseRecords(text, path, header, records);
}

namespace {

Status ModifyRecordsOnce(const std::string& path, const std::string& header, bool create_missing,
                         const RecordChange& change) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // The lock file lies in the same folder, so the folder has to exist before the lock can be
    // taken.
    Status made = MakeDirectories(path.substr(0, slash));
    if (!made.ok()) return made;
  }
  FileLock lock;
  // Taken before the read: two writers that had both read the old records would each write back a
  // list without the other's change.
  Status s = FileLock::Acquire(path + ".lock", &lock);
  if (!s.ok()) return s;
  std::vector<Record> records;
  s = ReadRecords(path, header, &records);
  if (s.IsNotFound() && create_missing) {
    records.clear();
  } else if (!s.ok()) {
    return s;
  }
  bool changed = false;
  s = change(&records, &changed);
  // `change` edited only the list in memory, so returning here drops its edits and leaves the file
  // as it was.
  if (!s.ok() || !changed) return s;
  return WriteFileAtomically(path, FormatRecords(header, records));
}

}  // namespace

Status ModifyRecords(const std::string& path, const std::string& header, bool create_missing,
                     const RecordChange& change) {
  // Made again from the file on disk when the disk refused an open, a read,
  // the lock or the write: a passing fault must not decide what it keeps.
  Status s;
  TryUpToThreeTimes([&] {
    // Each try starts from a newly read list, but whatever `change` captured keeps its state, so
    // `change` must bear being run more than once.
    s = ModifyRecordsOnce(path, header, create_missing, change);
    return s.code() != Status::Code::kIOError;
  });
  return s;
}

}  // namespace platform

#pragma once
// The tab-separated record files of the emulated machine (power schemes,
// services, scheduled tasks, network interfaces, pending idle tasks). A file
// starts with a header line naming its format; every other line is one
// record, its fields separated by tabs, with tab, line break, carriage return,
// NUL and backslash escaped. Changes are a read-modify-write under an
// exclusive lock on "<file>.lock" and replace the file atomically, so a
// process killed half way leaves the old or the new records and other
// processes may read at any time.

#include <functional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

using Record = std::vector<std::string>;

// The escaped form of one field, and back (false on a bad escape).
std::string EscapeField(const std::string& text);
bool UnescapeField(const std::string& text, std::string* out);

// Every record of the file; NotFound when the file does not exist, Corrupt
// when its header is not `header` or a field holds a bad escape, an IOError
// when the disk refuses it (never NotFound: the file may well be there).
Status ReadRecords(const std::string& path, const std::string& header, std::vector<Record>* records);

// Runs `change` over the records under the file's lock and writes them back
// when it reports a change. A missing file starts empty only when
// `create_missing` is set; otherwise it is NotFound. A damaged file is
// reported and never overwritten.
using RecordChange = std::function<Status(std::vector<Record>* records, bool* changed)>;
Status ModifyRecords(const std::string& path, const std::string& header, bool create_missing,
                     const RecordChange& change);

}  // namespace platform

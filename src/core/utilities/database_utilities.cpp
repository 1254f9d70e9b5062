#include "core/utilities/database_utilities.h"

#include <cstdio>
#include <vector>

#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/utilities/screenshot_picture.h"
#include "platform/files.h"

namespace core {
namespace {

constexpr const char* kLineEnd = "\r\n";

// The table name goes into the statement's text, so only plain names pass.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

// One cell: "NULL" for an empty value; quoted, inner quotes doubled, when
// it holds a separator, a quote or a line break, so that a reader gets the
// value back exactly.
std::string Cell(const char* value) {
  if (value == nullptr || *value == '\0') return "NULL";
  std::string text = value;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

int CollectHeader(void* context, int column_count, char** /*values*/, char** names) {
  auto* header = static_cast<std::string*>(context);
  header->clear();
  for (int i = 0; i < column_count; ++i) {
    if (i > 0) *header += ",";
    *header += Cell(names[i]);
  }
  *header += kLineEnd;
  return 0;
}

// The first "errorNNN.png" the disk says is not there. Empty when the disk
// refuses to say: a picture it will not show may be there, and is never
// written over.
std::string FreePictureName(const std::string& folder) {
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "error%03d.png", number);
    platform::PathKind kind = platform::PathKind::kMissing;
    if (!platform::StatPath(platform::JoinPath(folder, name), &kind).ok()) return std::string();
    if (kind == platform::PathKind::kMissing) return name;
  }
}

struct RowWriter {
  std::FILE* file;
  std::string picture_folder;
};

int WriteRow(void* context, int column_count, char** values, char** names) {
  auto* writer = static_cast<RowWriter*>(context);
  if (writer->file == nullptr) return 1;
  std::string line;
  for (int i = 0; i < column_count; ++i) {
    if (i > 0) line += ",";
    bool screenshot = names[i] != nullptr && std::string(names[i]) == "screenshot";
    if (screenshot && values[i] != nullptr && *values[i] != '\0') {
      std::string picture = FreePictureName(writer->picture_folder);
      if (picture.empty()) return 1;
      if (!SaveScreenshotPicture(values[i], platform::JoinPath(writer->picture_folder, picture))) return 1;
      line += Cell(picture.c_str());
    } else {
      line += Cell(values[i]);
    }
  }
  line += kLineEnd;
  return WriteTextToFile(writer->file, line) ? 0 : 1;
}

}  // namespace

bool IsDatabaseModified() {
  int count = 1;
  if (ExecuteSql("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='modified';", IntRowCallback,
                 &count) != 0) {
    return true;
  }
  return count != 0;
}

bool WriteTextToFile(std::FILE* file, const std::string& text) {
  if (file == nullptr || text.empty()) return false;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

int ExportTableToCsv(const std::string& table, std::FILE* file, const std::string& filter,
                     const SqlArgs& filter_args, const std::string& picture_folder) {
  if (!IsPlainName(table)) return -1;
  std::string header;
  if (ExecuteSql(WithTable("SELECT * FROM '%s' LIMIT 1", table.c_str()), {}, CollectHeader, &header) != 0) return -1;

  std::string sql = WithTable("SELECT * FROM '%s'", table.c_str());
  if (!filter.empty()) sql += " WHERE " + filter;
  if (header.find("timestamp") != std::string::npos) sql += " ORDER By timestamp";

  if (file != nullptr && !header.empty()) WriteTextToFile(file, header);
  RowWriter writer{file, picture_folder};
  return ExecuteSql(sql, filter_args, WriteRow, &writer) == 0 ? 0 : -2;
}

}  // namespace core

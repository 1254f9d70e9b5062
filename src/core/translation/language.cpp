/*
 * Loads the language name and translation table from the database into one immutable snapshot,
 * which the lookups share. A mutex guards only the pointer to it; readers copy that pointer and
 * then work without the lock. Initialize swaps in a new snapshot, while readers still holding the
 * old one keep it alive.
 */
#include "core/translation/language.h"

#include <wx/log.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/translation/ui_language.h"
#include "platform/expand_path.h"
#include "platform/files.h"

namespace core {
namespace {

// Column name -> that column's cells in row order.
using TranslationTable = std::map<std::string, std::vector<std::string>>;

struct Translations {
  std::string language;
  TranslationTable table;
};

std::mutex g_mutex;
std::shared_ptr<const Translations> g_translations;

// NULL cells become empty strings instead of being skipped, so every column gets one cell per row
// and the same index means the same row in each.
int CollectColumns(void* context, int column_count, char** values, char** names) {
  auto* table = static_cast<TranslationTable*>(context);
  for (int i = 0; i < column_count; ++i) {
    (*table)[names[i] != nullptr ? names[i] : ""].push_back(values[i] != nullptr ? values[i] : "");
  }
  return 0;
}

std::shared_ptr<const Translations> Load() {
  auto loaded = std::make_shared<Translations>();
  int id = GetUserDefaultUILanguage();
  std::string name;
  // When this query fails, the table stays empty and Translate hands texts back unchanged.
  if (ExecuteSql(WithTable("SELECT language FROM '%s' WHERE lcid = ?1", Language::kLanguageTable),
                 {SqlArg::Int(id)}, TextRowCallback, &name) != 0) {
    wxLogWarning("%s: Unknown LCID (%d), defaulting to English", "Language::Initialize", id);
    loaded->language = Language::kEnglish;
    return loaded;
  }
  loaded->language = name.empty() ? Language::kEnglish : name;
  if (ExecuteSql(WithTable("SELECT * FROM '%s'", Language::kTranslateTable), {}, CollectColumns, &loaded->table) != 0) {
    wxLogError("%s: Failed to read translation table", "Language::Initialize");
  }
  return loaded;
}

// Loading under the lock makes simultaneous first callers share one load. Load must therefore
// never call back into Current, since the mutex is not recursive.
std::shared_ptr<const Translations> Current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_translations) g_translations = Load();
  return g_translations;
}

}  // namespace

void Language::Initialize() {
  // Loaded before locking, so other threads can go on using the old snapshot during the queries.
  std::shared_ptr<const Translations> loaded = Load();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_translations = std::move(loaded);
}

std::string Language::GetLanguage() { return Current()->language; }

std::string Language::Translate(const std::string& text, const std::string& from, const std::string& to) {
  // This copy keeps the columns referenced below valid if Initialize replaces the snapshot
  // meanwhile.
  std::shared_ptr<const Translations> translations = Current();
  if (text.empty()) return text;
  if (from.empty() || to.empty() || from == to) return text;
  auto from_column = translations->table.find(from);
  auto to_column = translations->table.find(to);
  if (from_column == translations->table.end() || to_column == translations->table.end()) return text;
  const std::vector<std::string>& sources = from_column->second;
  const std::vector<std::string>& targets = to_column->second;
  for (size_t row = 0; row < sources.size() && row < targets.size(); ++row) {
    if (sources[row] == text) return targets[row].empty() ? text : targets[row];
  }
  return text;
}

std::string Language::GetImageFolder() {
  std::string folder = platform::ExpandPath("%BENCHMARK_DIR%/Images/" + GetLanguage());
  if (platform::IsDirectory(folder)) return folder;
  return platform::ExpandPath(std::string("%BENCHMARK_DIR%/Images/") + kEnglish);
}

}  // namespace core

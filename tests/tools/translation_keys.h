#pragma once
// Finds the texts the program's sources hand to the translation lookup: the
// literal key of every call of Language::Translate, and of every helper that
// passes one of its own parameters on as the key (found by following the
// calls, so a helper of a helper counts too). The sources are read as C++
// tokens, so comments, preprocessor lines and texts that merely look like
// calls do not count. Keys held in variables or tables are beyond it.

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace translation_keys {

struct Key {
  std::string column;  // the table column the key is looked up in: "english", "original", ...
  std::string text;
  std::string file;    // where the call is, for the failure message

  bool operator<(const Key& other) const {
    return std::tie(column, text, file) < std::tie(other.column, other.text, other.file);
  }
};

// One source file's name and text.
struct Source {
  std::string file;
  std::string text;
};

// The keys of all calls in `sources`, helpers defined in one file counting
// in every other.
std::set<Key> FindKeys(const std::vector<Source>& sources);

// Every ".cpp" and ".h" file below `folder`, named relative to it.
std::vector<Source> ReadSources(const std::string& folder);

}  // namespace translation_keys

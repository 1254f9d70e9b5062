/*
 * Decides a run's project name, checks a name the user gave, and maps controller states to what is
 * displayed. The functions keep no state and depend on their arguments alone. Choosing and
 * checking both strip blanks through WithoutBlanks, so the name that was checked is the one that
 * gets used.
 */
#include "app/app_run_rules.h"

#include <algorithm>
#include <cstdio>

#include "controller/controller_ids.h"
#include "system/folders_and_text.h"

namespace app {
namespace {

// The characters a BENCHMARK_DIR and a project name share.
constexpr int kProjectNameRoom = 220;
// A file name holds at most 255 bytes; the report adds "_<counter>.pdf" to
// the name (the counter may grow beyond two digits).
constexpr size_t kFileNameBytes = 255;
// Leaves 255 - 16 = 239 bytes for the name; "_" and ".pdf" take 5 of the 16, so the counter has
// room for 11 digits.
constexpr size_t kReportSuffixBytes = 16;

// Characters of UTF-8 text (the bytes that start one).
size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and add nothing: the two bytes c3 a9 count as
  // one character.
  for (unsigned char c : text) count += (c & 0xc0) != 0x80 ? 1 : 0;
  return count;
}

// Drops the space character only; a tab stays in and is refused by CheckProjectName.
std::string WithoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ') kept += c;
  }
  return kept;
}

}  // namespace

std::string ChooseProjectName(const std::string& given, const std::vector<std::string>& existing, bool* generated) {
  const std::string name = WithoutBlanks(given);
  *generated = name.empty();
  if (!name.empty()) return name;
  char candidate[16];
  // Gaps are filled: with "Project001" and "Project003" taken, the result is "Project002".
  for (int number = 1; number <= 999; ++number) {
    std::snprintf(candidate, sizeof(candidate), "Project%03d", number);
    if (std::find(existing.begin(), existing.end(), candidate) == existing.end()) return candidate;
  }
  // The buffer still holds the last name tried, so this result is one that already exists.
  return candidate;
}

int MaxProjectNameLength(const std::string& benchmark_dir) {
  // Capped at 220 so that the subtraction cannot go below zero. A folder of 20 characters allows
  // (220 - 20) / 2 = 100; one of 219 gives 0 by integer division, which counts as no limit.
  const int characters = static_cast<int>(std::min<size_t>(CharacterCount(benchmark_dir), kProjectNameRoom));
  return (kProjectNameRoom - characters) / 2;
}

// Writes `reason` only when it refuses the name.
bool CheckProjectName(const std::string& given, const std::string& benchmark_dir, std::string* reason) {
  const std::string name = WithoutBlanks(given);
  if (name.empty()) return true;
  // Read as unsigned, so the bytes of non-ASCII characters are 0x80 or more and do not pass for
  // control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      *reason = "The project name holds a control character (a line break, a tab, ...); a file name cannot hold it.";
      return false;
    }
  }
  const int longest = MaxProjectNameLength(benchmark_dir);
  if (longest > 0 && CharacterCount(name) > static_cast<size_t>(longest)) {
    *reason = "The project name is longer than " + std::to_string(longest) + " characters.";
    return false;
  }
  const std::string file_name = sys::RemoveForbiddenFileNameChars(name);
  if (file_name.empty() || file_name == "." || file_name == "..") {
    *reason = "The project name leaves nothing for a file name once the characters * ? \\ / : \" < > | are removed.";
    return false;
  }
  // Counts bytes where the check above counts characters: 100 characters of three bytes each may
  // meet that limit, yet their 300 bytes exceed 239. With no character limit, this alone bounds
  // the length.
  if (file_name.size() > kFileNameBytes - kReportSuffixBytes) {
    *reason = "The project name is too long for a file name (" + std::to_string(file_name.size()) +
              " bytes, at most " + std::to_string(kFileNameBytes - kReportSuffixBytes) + ").";
    return false;
  }
  return true;
}

// The tooltips are string literals, so a returned StateDisplay may be kept for any time. An
// unknown id lets the display slide out.
StateDisplay DisplayForState(int state_id) {
  switch (state_id) {
    case controller::kReadyStateId:
      return {"Ready", true};
    case controller::kConnectedStateId:
      return {"Connected", true};
    case controller::kReconnectStateId:
      return {"Reconnecting", true};
    case controller::kRunningStateId:
      return {"Running", true};
    case controller::kErrorStateId:
      return {"Error", true};
    case controller::kDoneStateId:
      return {"Done", true};
    default:
      return {"Invalid", false};
  }
}

}  // namespace app

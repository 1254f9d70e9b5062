#pragma once
// The fixed English text of each known status code. Actions send it as the
// "errormessage" of a failed status, the controller stores it with a failed
// project and the application shows it. The texts are not translated and
// must stay exactly as they are (other tools compare them verbatim).
//
// A table is cheap to make: create one where a text is needed, look the code
// up and let it go. It never changes after construction, so a const table is
// safe to share between threads.

#include <cstdint>
#include <map>
#include <string>

namespace core {

class ErrorMessageTable {
 public:
  ErrorMessageTable();

  // The code's text, or the empty text when the code has no entry (a
  // workload script's own exit code, the generic failure 1, a gap such as
  // 1030). The text of 1024 holds a "%s" that callers send unfilled.
  std::string GetText(int32_t code) const;
  bool Has(int32_t code) const;
  // How many codes have a text.
  size_t Size() const { return texts_.size(); }

 private:
  std::map<int32_t, std::string> texts_;
};

}  // namespace core

#pragma once
// The last step of saving: cairo writes pages, fonts and metadata but can
// neither encrypt nor embed files, so the finished bytes pass through qpdf,
// which attaches the files, applies the protection and writes the result.

#include <functional>
#include <string>
#include <vector>

namespace kits::pdf {

// User-access permission bits of the PDF standard.
enum Permission : int {
  kPermissionPrint = 4,
  kPermissionModify = 8,
  kPermissionCopy = 16,
  kPermissionAnnotate = 32,
  kPermissionFillForms = 256,
  kPermissionExtract = 512,  // for accessibility
  kPermissionAssemble = 1024,
  kPermissionPrintHighResolution = 2048,
};

enum class EncryptionMethod { kAesV2 };  // AES-128, standard security handler revision 4

struct Protection {
  int permissions = 0;
  std::string user_password;
  std::string owner_password;
  EncryptionMethod method = EncryptionMethod::kAesV2;
};

struct Attachment {
  std::string name;         // the name readers show, such as "results.xml"
  std::string description;  // may be empty
  std::string bytes;
};

// Called with the finished document's bytes before any of them is written,
// so that the caller can note what is about to take the document's name:
// a process killed once the name is taken leaves nothing else to tell.
// False keeps the document from its name: nothing is placed, and the save
// fails (the caller says why).
using BeforePlacing = std::function<bool(const std::string& bytes)>;

// Writes `pdf` with the attachments (and, when `protection` is given, the
// encryption) to `path`, which must not exist yet: a file or link there is
// neither replaced nor followed, and the save fails. The file appears only
// complete (aside_file.h): every write, the sync and the close are checked,
// and nothing is left behind on failure. `before_placing`, when given, sees
// the bytes first, and may refuse them.
bool FinishPdf(const std::string& pdf, const std::vector<Attachment>& attachments, const Protection* protection,
               const std::string& path, std::string* error, const BeforePlacing& before_placing = nullptr);

}  // namespace kits::pdf

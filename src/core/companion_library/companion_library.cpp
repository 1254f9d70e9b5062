/*
 * Loads one library when constructed and hands out its configuration export together with the
 * token. A failed load leaves library_ null, which IsLoaded reports and PrepareConfigSymbol turns
 * into a logged false.
 */
#include "core/companion_library/companion_library.h"

#include <wx/log.h>

#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "platform/text.h"

namespace core {
namespace {

std::unique_ptr<wxDynamicLibrary> LoadFromProgramFolder(const std::string& file_name) {
  std::string path = platform::ProgramLibraryPath(file_name);
  if (path.empty()) return nullptr;
  auto library = std::make_unique<wxDynamicLibrary>();
  // wxDL_VERBATIM keeps wxWidgets from adding a file extension of its own, so the path is used
  // exactly as built.
  if (!library->Load(platform::FromUtf8(path), wxDL_NOW | wxDL_VERBATIM)) return nullptr;
  return library;
}

}  // namespace

CompanionLibrary::CompanionLibrary(const std::string& file_name, const std::string& name)
    : name_(name), library_(LoadFromProgramFolder(file_name)) {}

CompanionLibrary::~CompanionLibrary() = default;

bool CompanionLibrary::IsLoaded() const { return library_ != nullptr && library_->IsLoaded(); }

bool CompanionLibrary::PrepareConfigSymbol(const char* export_name, void** symbol, std::string* token) const {
  const std::string tag = name_ + "::Config";
  if (!IsLoaded()) {
    wxLogVerbose("%s: failed to load %s library", tag.c_str(), name_.c_str());
    return false;
  }
  *symbol = library_->GetSymbol(export_name);
  if (*symbol == nullptr) {
    wxLogVerbose("%s: could not find Config symbol in %s library", tag.c_str(), name_.c_str());
    return false;
  }
  // The token is read last, so it is not fetched for a library without the export. If the read
  // fails *symbol is already set, but PrepareConfig passes it on only after true.
  platform::Status s = platform::Secrets::Read(platform::secret::kLibraryToken, token);
  if (!s.ok()) wxLogVerbose("%s: %s", tag.c_str(), platform::FromUtf8(s.message()));
  return s.ok();
}

}  // namespace core

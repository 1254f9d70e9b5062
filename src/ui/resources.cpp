/*
 * Turns file names and folder settings into the toolkit's fonts, images and icons. Both fonts take
 * one route: the family's files are added to the process first, then a font is asked for by family
 * name. Icons go through LoadPicture too, but their path starts at the shared Images folder, while
 * PicturePath starts at the current language's.
 */
#include "ui/resources.h"

#include <wx/bitmap.h>
#include <wx/log.h>

#include "core/translation/language.h"
#include "core/translation/ui_fonts.h"
#include "core/utilities/image_handlers.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ui {
namespace {

void AddFontFile(const std::string& file, const char* tag) {
  // An empty name means the family has no such file; it is passed over without a warning.
  if (file.empty()) return;
  const std::string path = core::FontFolder() + "/" + file;
  // A missing file is reported here, not by the toolkit's own error box.
  if (!platform::IsRegularFile(path) || !wxFont::AddPrivateFont(platform::FromUtf8(path))) {
    wxLogWarning("%s: Failed to load font %s", tag, platform::FromUtf8(path));
  }
}

wxFont LoadFamily(const core::FontFamily& fonts, const char* tag) {
  AddFontFile(fonts.regular_file, tag);
  AddFontFile(fonts.bold_file, tag);
  // The face is found by family name, not by file, so both files have to be added before this.
  return wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                platform::FromUtf8(fonts.family), wxFONTENCODING_DEFAULT);
}

wxIcon IconOf(const char* file) {
  const wxImage picture = Resources::LoadPicture(platform::ExpandPath(std::string("%BENCHMARK_DIR%/Images/") + file));
  wxIcon icon;
  // A bitmap cannot be made from an invalid image, so a failed load leaves the icon invalid.
  if (picture.IsOk()) icon.CopyFromBitmap(wxBitmap(picture));
  return icon;
}

}  // namespace

wxFont Resources::LoadTextFont(const std::string& language, const char* tag) {
  return LoadFamily(core::TextFontFamily(language), tag);
}

wxFont Resources::LoadBrandFont(const char* tag) { return LoadFamily(core::BrandFontFamily(), tag); }

std::string Resources::ImageFolder() { return core::Language::GetImageFolder(); }

std::string Resources::PicturePath(const std::string& name) { return platform::JoinPath(ImageFolder(), name); }

wxImage Resources::LoadPicture(const std::string& path) {
  wxImage picture;
  if (!platform::IsRegularFile(path)) return picture;
  // LoadFile finds the format through the registered handlers, so they have to exist before it
  // runs.
  RegisterImageHandlers();
  wxLogNull quiet;  // a broken file is answered by an invalid picture
  picture.LoadFile(platform::FromUtf8(path), wxBITMAP_TYPE_ANY);
  return picture;
}

wxIcon Resources::ProgramIcon() { return IconOf("zelko-icon.png"); }

wxIcon Resources::RunIcon() { return IconOf("zelko-run-icon.png"); }

void Resources::RegisterImageHandlers() { core::EnsureImageHandlers(); }

}  // namespace ui

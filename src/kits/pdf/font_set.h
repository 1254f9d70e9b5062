#pragma once
// The fonts one document may use: each family alias and style ("" or "B")
// stands for one face of one font file. The faces live in a private
// fontconfig set, so text never falls back to whatever the host has installed.

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <map>
#include <string>
#include <utility>

namespace kits::pdf {

class FontSet {
 public:
  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Registers the face that the font-description file names under the alias
  // and style. False (with `error`) when the description or the face is unusable.
  bool Add(const std::string& alias, const std::string& style, const std::string& description_file, std::string* error);

  // A description for the alias at `size` points; bold falls back to the
  // regular face when the alias has no bold one. Null for an unknown alias.
  // The caller frees it with pango_font_description_free.
  PangoFontDescription* Describe(const std::string& alias, bool bold, double size) const;

  bool Has(const std::string& alias) const;
  PangoFontMap* font_map() const { return font_map_; }

 private:
  struct Face {
    std::string family;  // the family name inside the font file
    int weight = 400;    // OpenType weight
  };
  std::map<std::pair<std::string, bool>, Face> faces_;  // (alias, bold) -> face
  FcConfig* config_ = nullptr;
  PangoFontMap* font_map_ = nullptr;
};

}  // namespace kits::pdf

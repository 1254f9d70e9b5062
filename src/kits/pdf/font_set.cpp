/*
 * Keeps a fontconfig set that starts empty and a pango font map that looks only there. Add reads a
 * description file, asks the font file for the chosen face's family and weight, and puts that file
 * in the set. Describe later turns the stored family and weight into a pango description, through
 * which the font map finds the face again. The face index is used for the query alone.
 */
#include "kits/pdf/font_set.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "kits/pdf/font_description.h"

namespace kits::pdf {

FontSet::FontSet() {
  config_ = FcConfigCreate();
  font_map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (font_map_ != nullptr && config_ != nullptr) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map_), config_);
}

FontSet::~FontSet() {
  if (font_map_ != nullptr) g_object_unref(font_map_);
  if (config_ != nullptr) FcConfigDestroy(config_);
}

bool FontSet::Add(const std::string& alias, const std::string& style, const std::string& description_file,
                  std::string* error) {
  if (style != "" && style != "B") {
    *error = "unsupported font style '" + style + "'";
    return false;
  }
  FontDescription description;
  if (!ReadFontDescription(description_file, &description, error)) return false;
  int count = 0;
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(description.file.c_str()),
                                       static_cast<unsigned>(description.face), nullptr, &count);
  if (pattern == nullptr) {
    *error = "no usable face " + std::to_string(description.face) + " in " + description.file;
    return false;
  }
  // `family` points into the pattern, so it is copied before the pattern is destroyed. The weight
  // changes scale: fontconfig's 200 for bold becomes OpenType's 700.
  FcChar8* family = nullptr;
  int fc_weight = FC_WEIGHT_REGULAR;
  FcPatternGetString(pattern, FC_FAMILY, 0, &family);
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &fc_weight);
  Face face;
  face.family = family != nullptr ? reinterpret_cast<const char*>(family) : "";
  face.weight = FcWeightToOpenType(fc_weight);
  FcPatternDestroy(pattern);
  if (face.family.empty() ||
      !FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(description.file.c_str()))) {
    *error = "cannot load font file " + description.file;
    return false;
  }
  // The font map caches what it found; tell it the set has changed.
  pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(font_map_));
  // Adding the same alias and style again replaces the entry.
  faces_[{alias, style == "B"}] = face;
  return true;
}

// True also for an alias that has only a bold face.
bool FontSet::Has(const std::string& alias) const { return faces_.count({alias, false}) + faces_.count({alias, true}) > 0; }

PangoFontDescription* FontSet::Describe(const std::string& alias, bool bold, double size) const {
  auto it = faces_.find({alias, bold});
  // The fallback works both ways: a regular request takes the bold face when that is the only one.
  if (it == faces_.end()) it = faces_.find({alias, !bold});
  if (it == faces_.end()) return nullptr;
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, it->second.family.c_str());
  pango_font_description_set_weight(description, static_cast<PangoWeight>(it->second.weight));
  // An absolute size is in device units, so no screen resolution enters: 12 is stored as 12 * 1024
  // = 12288.
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  return description;
}

}  // namespace kits::pdf

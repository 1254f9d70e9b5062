#pragma once
// A font-description file names the font file a family alias stands for:
//   <font-description file="NotoSansCJK-Regular.ttc" face="2"/>
// A relative file name is taken from the description's own folder, so an
// installation can ship its descriptions next to (or pointing at) its fonts.

#include <string>

namespace kits::pdf {

struct FontDescription {
  std::string file;  // absolute path of the TTF/OTF/TTC file
  int face = 0;      // face index inside a collection
};

// Reads the description at `path`. Fails (false, with a reason in `error`)
// when the file is missing, is not a description, or names no font file.
bool ReadFontDescription(const std::string& path, FontDescription* out, std::string* error);

}  // namespace kits::pdf

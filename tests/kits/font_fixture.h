#pragma once
// Font-description files for the Debian Noto faces, written into a test's
// own folder, as an installation ships them.

#include <fstream>
#include <string>

#include "support/test_environment.h"

namespace kits_test {

inline std::string WriteFontDescription(const testing_support::TempDir& dir, const std::string& name,
                                        const std::string& file, int face = 0) {
  const std::string path = dir.File(name);
  std::ofstream(path) << "<font-description file=\"" << file << "\" face=\"" << face << "\"/>\n";
  return path;
}

constexpr const char* kNotoSansRegular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kNotoSansBold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
constexpr const char* kNotoCjkRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr int kCjkScFace = 2;  // the collection's Simplified Chinese face

}  // namespace kits_test

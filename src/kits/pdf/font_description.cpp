/*
 * Parses one XML file with libxml2 and takes the font's path and face index from attributes of its
 * root element. The checks run in order and each failure returns at once with `error` set. `out`
 * is written only after the last of them, so a failed read leaves it as it was.
 */
#include "kits/pdf/font_description.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <memory>

namespace kits::pdf {
namespace {

struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// xmlGetProp hands over an allocated copy, freed here. A missing attribute and an empty one both
// come back as "".
std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::string();
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

}  // namespace

bool ReadFontDescription(const std::string& path, FontDescription* out, std::string* error) {
  std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    *error = "cannot read font description " + path;
    return false;
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr || std::string(reinterpret_cast<const char*>(root->name)) != "font-description") {
    *error = "not a font description: " + path;
    return false;
  }
  std::string file = Attribute(root, "file");
  if (file.empty()) {
    *error = "font description names no file: " + path;
    return false;
  }
  // "/fonts/a.xml" naming "x.ttc" gives "/fonts/x.ttc"; a bare "a.xml" gives "./x.ttc".
  if (file[0] != '/') {
    const auto slash = path.find_last_of('/');
    file = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + file;
  }
  const std::string face = Attribute(root, "face");
  char* end = nullptr;
  const long index = face.empty() ? 0 : std::strtol(face.c_str(), &end, 10);
  // `end` stays null for an empty face, so emptiness is tested before it is read; "2x" stops at
  // the "x" and fails.
  if (index < 0 || index > 1000 || (!face.empty() && *end != '\0')) {
    *error = "bad face index in font description " + path;
    return false;
  }
  out->file = file;
  out->face = static_cast<int>(index);
  return true;
}

}  // namespace kits::pdf

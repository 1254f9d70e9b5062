#pragma once
// The system description of each project, table "sysinfo": the gathered
// document, translated into English, stored as its formatted text with the
// user-interface language it was gathered in.

#include <memory>
#include <string>

namespace core {

class Xml2Document;
class Xml2Node;

class Sysinfo {
 public:
  static constexpr const char* kTable = "sysinfo";

  // 0, or -1 on an SQL error.
  static int Insert(int project_id, const Xml2Document& document, const std::string& language);
  static int Update(int project_id, const Xml2Document& document);
  // The stored document; an empty document (usable, without a root) when
  // there is none or it cannot be read, an unusable one when the stored text
  // does not parse. Never null.
  static std::unique_ptr<Xml2Document> GetDocument(int project_id);

  // Translates, in place, element names, "name" attributes and CDATA texts
  // between two languages; what has no translation stays. A translated
  // element name that would not be a valid XML name is left as it was.
  // 0, or -1 when the document has no root.
  static int TranslateDocument(Xml2Document& document, const std::string& from, const std::string& to);
  static int TranslateNode(Xml2Node node, const std::string& from, const std::string& to);
};

}  // namespace core

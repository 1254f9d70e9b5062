/*
 * Stores a project's XML description as a blob, loads it back into a document, and translates a
 * document's names and texts in place. Insert and Update turn the document into text, and
 * GetDocument parses that text again. Translation is separate from storage: it changes only the
 * document in memory, so it must come before Insert or Update for the result to be stored.
 * TranslateNode does that work by walking the tree recursively.
 */
#include "core/tables/sysinfo.h"

#include <libxml/tree.h>

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/translation/language.h"
#include "core/xml/xml2_document.h"
#include "core/xml/xml2_node.h"

namespace core {
namespace {

// xmlValidateName gives 0 for a valid name; the second argument 0 means that surrounding spaces
// are not accepted.
bool IsXmlName(const std::string& name) {
  return xmlValidateName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) == 0;
}

}  // namespace

// The blob takes ?1, so the listed arguments begin at ?2: the project id is ?2 and the language
// ?3.
int Sysinfo::Insert(int project_id, const Xml2Document& document, const std::string& language) {
  int rc = ExecuteSqlWithBlob(WithTable("INSERT INTO '%s' (project_id, language, xml) VALUES (?2, ?3, ?1)", kTable),
                              document.ToString(false), {SqlArg::Int(project_id), SqlArg::Text(language)});
  return rc == 0 ? 0 : -1;
}

// Replaces the text only; the language stored by Insert stays.
int Sysinfo::Update(int project_id, const Xml2Document& document) {
  int rc = ExecuteSqlWithBlob(WithTable("UPDATE '%s' SET xml=?1 WHERE project_id=?2", kTable),
                              document.ToString(false), {SqlArg::Int(project_id)});
  return rc == 0 ? 0 : -1;
}

std::unique_ptr<Xml2Document> Sysinfo::GetDocument(int project_id) {
  auto document = std::make_unique<Xml2Document>();
  std::string text;
  if (ExecuteSql(WithTable("SELECT xml FROM '%s' WHERE project_id = ?1", kTable), {SqlArg::Int(project_id)},
                 TextRowCallback, &text) == 0 &&
      !text.empty()) {
    // The parse result is not passed on, so the caller has to check the document itself.
    document->Parse(text, false);
  }
  return document;
}

int Sysinfo::TranslateDocument(Xml2Document& document, const std::string& from, const std::string& to) {
  return TranslateNode(document.GetRoot(), from, to);
}

// Handles the node first and then its children, depth first. Ordinary text nodes are left alone;
// only CDATA text is translated. The loop passes on usable children only, so -1 comes from the
// node the walk started with.
int Sysinfo::TranslateNode(Xml2Node node, const std::string& from, const std::string& to) {
  if (!node.IsOk()) return -1;
  if (node.IsElement()) {
    std::string name = node.GetName();
    if (!name.empty()) {
      std::string translated = Language::Translate(name, from, to);
      // A translation such as "Operating System" has a space and cannot be an element name, so the
      // old name stays. The same words are fine in the attribute below, which needs no such test.
      if (translated != name && IsXmlName(translated)) node.SetName(translated);
    }
    if (node.HasAttribute("name")) {
      std::string value = node.GetAttribute("name");
      if (!value.empty()) node.SetAttribute("name", Language::Translate(value, from, to));
    }
  } else if (node.IsCData()) {
    std::string content = node.GetContent();
    if (!content.empty()) {
      std::string translated = Language::Translate(content, from, to);
      // A CDATA section's text is stored as it is, without escaping.
      if (translated != content) xmlNodeSetContent(node.raw(), reinterpret_cast<const xmlChar*>(translated.c_str()));
    }
  }
  for (Xml2Node child = node.GetFirstChild(); child.IsOk(); child = child.GetNext()) {
    int result = TranslateNode(child, from, to);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace core

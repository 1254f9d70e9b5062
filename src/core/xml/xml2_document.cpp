/*
 * Owns one libxml2 tree and carries out loading, lookup, editing and writing on it. Load and Parse
 * hand a new tree to FinishParse, which installs it through Replace and settles the encoding and
 * the validity that IsOk reads. Lookups go through Evaluate, and editing by path builds on them:
 * SetNodeContent relies on CreateNodeAt, which calls itself for missing parents. Nodes taken out
 * of the tree wait in orphans_ until SetRoot puts them back or Replace frees them.
 */
#include "core/xml/xml2_document.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <wx/log.h>

#include <algorithm>
#include <memory>

#include "core/xml/xml2_schema.h"
#include "core/xml/xml_library.h"
#include "core/xml/xml_namespace.h"
#include "core/xml/xpath_rewrite.h"

namespace core {
namespace {

// Blank-only text dropped, names not interned, nothing fetched from the
// network.
constexpr int kReadOptions = XML_PARSE_NOBLANKS | XML_PARSE_NODICT | XML_PARSE_NONET;

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
// The pointer leads into the string itself, so a temporary argument serves only until the end of
// the expression it appears in.
const xmlChar* X(const std::string& text) { return X(text.c_str()); }
wxString W(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

struct XPathContextDeleter {
  void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter {
  void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
struct XmlCharDeleter {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

// Removes one slash at most: "/a/b/" becomes "/a/b", and "/" becomes the empty text, which
// CreateNodeAt refuses for want of a slash.
std::string WithoutTrailingSlash(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Frees the old text with libxml2's own allocator and stores a copy, so the field must hold null
// or a string allocated on its own.
void SetDocumentText(xmlChar** field, const std::string& value) {
  if (*field != nullptr) xmlFree(*field);
  *field = value.empty() ? nullptr : xmlStrdup(X(value));
}

}  // namespace

Xml2Document::Xml2Document() {
  xml_internal::InitXmlLibrary();
  Replace(xmlNewDoc(X("1.0")));
}

Xml2Document::~Xml2Document() { Replace(nullptr); }

// Takes ownership of doc, which may be null. Handles into the old tree or to its orphans point at
// freed memory afterwards, so nodes must be fetched again.
void Xml2Document::Replace(xmlDocPtr doc) {
  for (xmlNodePtr orphan : orphans_) {
    // A node that has a parent is freed with that parent; freeing it here too would release it
    // twice.
    if (orphan->parent == nullptr) xmlFreeNode(orphan);
  }
  orphans_.clear();
  // The orphans went first because xmlFreeNode still reads the document that a node belongs to.
  if (doc_ != nullptr) xmlFreeDoc(doc_);
  doc_ = doc;
  // AdoptOrphan and ReleaseOrphan are static and get only a node; this pointer leads them to the
  // owning object.
  if (doc_ != nullptr) doc_->_private = this;
}

// The node must belong to a libxml2 document, as node->doc is read unchecked. A node already
// listed is not added again, because Replace would free it twice.
void Xml2Document::AdoptOrphan(xmlNodePtr node) {
  auto* owner = static_cast<Xml2Document*>(node->doc->_private);
  if (owner != nullptr && std::find(owner->orphans_.begin(), owner->orphans_.end(), node) == owner->orphans_.end()) {
    owner->orphans_.push_back(node);
  }
}

// Called before a node goes back into a tree, which then owns it. A node without a document was
// never listed.
void Xml2Document::ReleaseOrphan(xmlNodePtr node) {
  if (node->doc == nullptr) return;
  auto* owner = static_cast<Xml2Document*>(node->doc->_private);
  if (owner == nullptr) return;
  owner->orphans_.erase(std::remove(owner->orphans_.begin(), owner->orphans_.end(), node), owner->orphans_.end());
}

bool Xml2Document::Load(const std::string& file_name, bool validate) {
  xml_internal::InitXmlLibrary();
  // An encoding set earlier overrides libxml2's detection for this parse. The pointer into
  // encoding_ is used up before FinishParse assigns that member.
  const char* encoding = encoding_.empty() ? nullptr : encoding_.c_str();
  return FinishParse(xmlReadFile(file_name.c_str(), encoding, kReadOptions), validate);
}

bool Xml2Document::Parse(const std::string& text, bool validate) {
  xml_internal::InitXmlLibrary();
  const char* encoding = encoding_.empty() ? nullptr : encoding_.c_str();
  return FinishParse(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, encoding, kReadOptions),
                     validate);
}

// A null doc from a failed parse is installed too: the old tree is gone and IsOk turns false.
bool Xml2Document::FinishParse(xmlDocPtr doc, bool validate) {
  Replace(doc);
  encoding_ = (doc != nullptr && doc->encoding != nullptr) ? reinterpret_cast<const char*>(doc->encoding) : "";
  // The verdict of an earlier validation belonged to the tree just released.
  valid_ = true;
  if (validate) valid_ = doc != nullptr && Xml2Schema(this).Validate();
  return IsOk();
}

std::string Xml2Document::ToString(bool canonical) const {
  if (!IsOk()) return std::string();
  xmlChar* raw_text = nullptr;
  int length = 0;
  if (canonical) {
    length = xmlC14NDocDumpMemory(doc_, nullptr, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, &raw_text);
  } else {
    xmlDocDumpFormatMemoryEnc(doc_, &raw_text, &length, encoding_.empty() ? nullptr : encoding_.c_str(), 1);
  }
  // Both calls above allocate the buffer through libxml2, so it is taken over before any return.
  // The canonical call reports failure as a negative length.
  std::unique_ptr<xmlChar, XmlCharDeleter> text(raw_text);
  if (!text || length < 0) return std::string();
  return std::string(reinterpret_cast<const char*>(text.get()), static_cast<size_t>(length));
}

Xml2Node Xml2Document::GetRoot() const {
  if (!IsOk()) return Xml2Node();
  return Xml2Node(xmlDocGetRootElement(doc_));
}

Xml2Node Xml2Document::SetRoot(Xml2Node& node) {
  xmlNodePtr root = node.raw();
  // Refusals come before any change. A free-standing node, whose doc is null, passes both tests
  // and joins this document.
  if (!IsOk() || root == nullptr || root->type != XML_ELEMENT_NODE) return Xml2Node();
  if (root->doc != nullptr && root->doc != doc_) return Xml2Node();
  ReleaseOrphan(root);
  xmlNodePtr previous = xmlDocSetRootElement(doc_, root);
  // Ends free-standing ownership for all copies of the handle; otherwise the last copy would look
  // at the node after the document may have freed it.
  node.ReleaseOwnership();
  if (previous == nullptr || previous == root) return Xml2Node(previous);
  // The old root is out of the tree, where xmlFreeDoc no longer reaches it.
  AdoptOrphan(previous);
  return Xml2Node(previous);
}

void Xml2Document::SetVersion(const std::string& version) {
  if (doc_ != nullptr) SetDocumentText(const_cast<xmlChar**>(&doc_->version), version);
}

void Xml2Document::SetEncoding(const std::string& encoding) {
  encoding_ = encoding;
  if (doc_ != nullptr) SetDocumentText(const_cast<xmlChar**>(&doc_->encoding), encoding);
}

void Xml2Document::SetSchemaLocation(const std::string& schema_file_name) {
  if (!IsOk()) return;
  xmlNodePtr root = xmlDocGetRootElement(doc_);
  if (root == nullptr) return;
  xmlNsPtr ns = root->nsDef;
  while (ns != nullptr && ns->prefix != nullptr) ns = ns->next;
  if (ns == nullptr) {
    ns = xmlNewNs(root, X(kSystemNamespaceUri), nullptr);
  } else {
    // Changing the URI in place carries along every element bound to this declaration, so the tree
    // need not be walked.
    SetDocumentText(const_cast<xmlChar**>(&ns->href), kSystemNamespaceUri);
  }
  xmlSetNs(root, ns);
  xmlNsPtr xsi = xmlSearchNsByHref(doc_, root, X(kSchemaInstanceUri));
  if (xsi == nullptr) xsi = xmlNewNs(root, X(kSchemaInstanceUri), X("xsi"));
  if (xsi == nullptr) return;  // "xsi" already bound to another namespace on the root
  // The attribute holds a pair: the namespace URI, a blank, then the schema file.
  const std::string location = std::string(kSystemNamespaceUri) + " " + schema_file_name;
  xmlSetNsProp(root, xsi, X("schemaLocation"), X(location));
}

Xml2NodeArray Xml2Document::Evaluate(const Xml2Node* context, const std::string& path, const char* tag,
                                     bool first_only) const {
  Xml2NodeArray nodes;
  if (!IsOk()) return nodes;
  std::unique_ptr<xmlXPathContext, XPathContextDeleter> xpath(xmlXPathNewContext(doc_));
  if (!xpath) {
    wxLogWarning("%s: unable to create XPath context", tag);
    return nodes;
  }
  xpath->node = context != nullptr ? context->raw() : nullptr;
  xmlNodePtr root = xmlDocGetRootElement(doc_);
  if (root == nullptr) {
    wxLogWarning("%s: invalid root element", tag);
    return nodes;
  }
  std::string expression = path;
  // XPath 1.0 takes an unprefixed name as being in no namespace, so under a default namespace the
  // path as written would match nothing.
  if (root->ns != nullptr && root->ns->prefix == nullptr) {
    xmlXPathRegisterNs(xpath.get(), X(kXPathPrefix), X(kSystemNamespaceUri));
    expression = RewriteForSystemNamespace(path);
  }
  std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(xmlXPathEvalExpression(X(expression), xpath.get()));
  if (!result) {
    wxLogWarning("%s: unable to evaluate expression '%s'", tag, W(expression));
    return nodes;
  }
  // A valid expression may yield something other than nodes, as count(/a/b) yields a number; that
  // gives an empty array without a warning.
  if (result->type != XPATH_NODESET || result->nodesetval == nullptr) return nodes;
  for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
    nodes.Add(Xml2Node(result->nodesetval->nodeTab[i]));
    if (first_only) break;
  }
  return nodes;
}

Xml2Node Xml2Document::XPath(const std::string& path) const {
  return Evaluate(nullptr, path, "Xml2Document::XPath", true).Item(0);
}

Xml2Node Xml2Document::XPath(const Xml2Node& context, const std::string& path) const {
  return Evaluate(&context, path, "Xml2Document::XPath", true).Item(0);
}

Xml2NodeArray Xml2Document::SelectNodes(const std::string& path) const {
  return Evaluate(nullptr, path, "Xml2Document::SelectNodes", false);
}

Xml2NodeArray Xml2Document::SelectNodes(const Xml2Node& context, const std::string& path) const {
  return Evaluate(&context, path, "Xml2Document::SelectNodes", false);
}

bool Xml2Document::CreateNode(const std::string& path, const std::string& content) {
  if (!IsOk()) {
    wxLogVerbose("%s: invalid XML document", "Xml2Document::CreateNode");
    return false;
  }
  return CreateNodeAt(WithoutTrailingSlash(path), content);
}

// For /a/b/c with only /a present, the call for /a/b runs first and creates b empty, then c is
// added with the content. Each missing level checks its name before going up, so a bad name
// anywhere creates nothing. The recursion ends at an existing element or at a slash in position 0,
// which would mean creating a root.
bool Xml2Document::CreateNodeAt(const std::string& path, const std::string& content) {
  static const char kTag[] = "Xml2Document::CreateNode";
  if (XPath(path).IsOk()) return true;
  size_t slash = path.rfind('/');
  // The leaf must be a plain name: if /a/b[2] selects nothing, "b[2]" fails the name check and no
  // element is made.
  const std::string leaf = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  // An element name that XML cannot write would corrupt the document.
  if (slash == std::string::npos || slash == 0 || xmlValidateName(X(leaf), 0) != 0) {
    wxLogVerbose("%s: failed to parse path %s", kTag, W(path));
    return false;
  }
  const std::string parent_path = path.substr(0, slash);
  Xml2Node parent = XPath(parent_path);
  if (!parent.IsOk()) {
    if (!CreateNodeAt(parent_path, std::string())) {
      wxLogVerbose("%s: failed to create node %s", kTag, W(path));
      return false;
    }
    parent = XPath(parent_path);
    if (!parent.IsOk()) return false;
  }
  return parent.AddChild(leaf, content).IsOk();
}

bool Xml2Document::SetNodeContent(const std::string& path, const std::string& content) {
  static const char kTag[] = "Xml2Document::SetNodeContent";
  if (!IsOk()) {
    wxLogVerbose("%s: invalid XML document", kTag);
    return false;
  }
  const std::string target = WithoutTrailingSlash(path);
  // Created empty and filled below, because CreateNodeAt ignores its content argument when the
  // element already exists.
  if (!CreateNodeAt(target, std::string())) {
    wxLogVerbose("%s: failed to create node %s", kTag, W(target));
    return false;
  }
  Xml2Node node = XPath(target);
  if (!node.IsOk()) {
    wxLogVerbose("%s: failed to find node %s", kTag, W(target));
    return false;
  }
  node.SetContent(content);
  return true;
}

}  // namespace core

/*
 * Wraps single libxml2 nodes in handles for reading, changing and building XML. Apart from Copy,
 * which fills the handle, a call on an empty handle changes nothing and returns an empty, false or
 * default result. Ownership follows the node's position: a node in a document's tree belongs to
 * that tree, one taken out of it goes to the Xml2Document's orphan list, and one without a
 * document is held by a FreeStandingNode. AddChild and SetContent write their text through
 * SetLiteralContent.
 */
#include "core/xml/xml2_node.h"

#include <libxml/tree.h>

#include "core/xml/xml2_document.h"

namespace core {
namespace {

const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// Copies the text and frees the original, so the argument must be a libxml2 allocation that
// nothing else holds.
std::string TakeXmlString(xmlChar* text) {
  if (text == nullptr) return std::string();
  std::string result(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return result;
}

// The report markup writes this one entity into element text; it stays a
// reference so that the markup reads back as written.
constexpr char kNonBreakingSpace[] = "&nbsp;";

// Replaces the element's children by the text, taken literally except for
// "&nbsp;" references.
void SetLiteralContent(xmlNodePtr node, const std::string& text) {
  if (node->type != XML_ELEMENT_NODE) {
    xmlNodeSetContentLen(node, X(text), static_cast<int>(text.size()));  // literal for text and CDATA
    return;
  }
  xmlNodeSetContent(node, nullptr);  // frees every child
  size_t start = 0;
  // "a&nbsp;b" becomes three children: text "a", a reference, text "b". The entity is found at 1,
  // and start moves to 1 + 6 = 7. A reference at the very start gets no empty text node before it.
  while (start < text.size()) {
    size_t entity = text.find(kNonBreakingSpace, start);
    size_t end = entity == std::string::npos ? text.size() : entity;
    if (end > start) {
      xmlAddChild(node, xmlNewDocTextLen(node->doc, X(text) + start, static_cast<int>(end - start)));
    }
    if (entity == std::string::npos) break;
    xmlAddChild(node, xmlNewReference(node->doc, reinterpret_cast<const xmlChar*>(kNonBreakingSpace)));
    start = entity + sizeof(kNonBreakingSpace) - 1;
  }
}

// The next node after `node` in document order that lies below `top`.
xmlNodePtr NextBelow(xmlNodePtr node, xmlNodePtr top) {
  // Only elements are entered, since the children of an entity reference belong to the entity's
  // declaration.
  if (node->type == XML_ELEMENT_NODE && node->children != nullptr) return node->children;
  // Climbs until an ancestor has a next sibling. Reaching top ends the walk, so siblings of top
  // are never visited.
  while (node != top) {
    if (node->next != nullptr) return node->next;
    node = node->parent;
  }
  return nullptr;
}

// Drops default-namespace declarations from a copied subtree whose elements
// were all moved into another namespace: nothing refers to them any more,
// and left in place they would put the elements back into their old
// namespace when the document is read again.
void DropDefaultNamespaceDeclarations(xmlNodePtr element) {
  // link is the address of the pointer that leads to the current declaration, so the first entry
  // is unhooked the same way as a later one. It moves on only past an entry that is kept.
  xmlNsPtr* link = &element->nsDef;
  while (*link != nullptr) {
    xmlNsPtr ns = *link;
    if (ns->prefix == nullptr) {
      *link = ns->next;
      ns->next = nullptr;
      xmlFreeNs(ns);
    } else {
      link = &ns->next;
    }
  }
}

}  // namespace

// The one owner of a node of no document, shared by the handle that made it
// and that handle's copies.
struct Xml2Node::FreeStandingNode {
  explicit FreeStandingNode(xmlNodePtr n) : node(n) {}
  ~FreeStandingNode() {
    // A node that has gained a parent belongs to that tree and is left to it.
    if (node != nullptr && node->parent == nullptr) xmlFreeNode(node);
  }
  FreeStandingNode(const FreeStandingNode&) = delete;
  FreeStandingNode& operator=(const FreeStandingNode&) = delete;
  xmlNodePtr node;
};

// With a tree in the document, the new node starts on its orphan list and lives as long as the
// document. Without one, the handle and its copies own it.
Xml2Node::Xml2Node(Xml2Document& document, const std::string& name) {
  node_ = xmlNewDocNode(document.raw(), nullptr, X(name), nullptr);
  if (node_ == nullptr) return;
  if (node_->doc != nullptr) {
    Xml2Document::AdoptOrphan(node_);
  } else {
    owner_ = std::make_shared<FreeStandingNode>(node_);
  }
}

// Clearing the shared field disarms the other copies of the handle too; resetting owner_ alone
// would leave them able to free the node.
void Xml2Node::ReleaseOwnership() {
  if (owner_) owner_->node = nullptr;
  owner_.reset();
}

// For an element this is the local name, without any prefix.
std::string Xml2Node::GetName() const {
  if (node_ == nullptr || node_->name == nullptr) return std::string();
  return reinterpret_cast<const char*>(node_->name);
}

// For an element, the text of all its descendants joined together; the flag has no effect.
std::string Xml2Node::GetContent(bool /*from_utf8*/) const {
  if (node_ == nullptr) return std::string();
  return TakeXmlString(xmlNodeGetContent(node_));
}

std::string Xml2Node::GetAttribute(const std::string& name, const std::string& default_value) const {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return default_value;
  xmlAttrPtr attribute = xmlHasProp(node_, X(name));
  // xmlHasProp can also return a default declared in a DTD, which counts as missing here. An
  // attribute that is present but empty gives the empty text, not the default value.
  if (attribute == nullptr || attribute->type != XML_ATTRIBUTE_NODE) return default_value;
  return TakeXmlString(xmlNodeListGetString(node_->doc, attribute->children, 1));
}

bool Xml2Node::HasAttribute(const std::string& name) const {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return false;
  xmlAttrPtr attribute = xmlHasProp(node_, X(name));
  return attribute != nullptr && attribute->type == XML_ATTRIBUTE_NODE;
}

// Reuses the namespace of an existing attribute, so setting "type" on an element with xsi:type
// changes that one instead of adding a second.
void Xml2Node::SetAttribute(const std::string& name, const std::string& value) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return;
  xmlAttrPtr attribute = xmlHasProp(node_, X(name));
  xmlNsPtr ns = (attribute != nullptr && attribute->type == XML_ATTRIBUTE_NODE) ? attribute->ns : nullptr;
  xmlSetNsProp(node_, ns, X(name), X(value));
}

// A prefix that is not in scope gives an attribute without a namespace. The result is this
// element, not the attribute.
Xml2Node Xml2Node::AddAttribute(const std::string& name, const std::string& value, const std::string& prefix) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return Xml2Node();
  xmlNsPtr ns = prefix.empty() ? nullptr : xmlSearchNs(node_->doc, node_, X(prefix));
  xmlSetNsProp(node_, ns, X(name), X(value));
  return *this;
}

// Only declares the namespace; the element itself moves into it through SetNamespaceByHref, which
// needs the URI to be in scope already.
void Xml2Node::AddNamespace(const std::string& uri, const std::string& prefix) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return;
  xmlNewNs(node_, X(uri), prefix.empty() ? nullptr : X(prefix));
}

void Xml2Node::SetNamespaceByHref(const std::string& uri) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return;
  xmlNsPtr ns = xmlSearchNsByHref(node_->doc, node_, X(uri));
  if (ns != nullptr) xmlSetNs(node_, ns);
}

// Tells which namespace the element is in, so a declaration inherited from an ancestor counts as
// well.
bool Xml2Node::HasDefaultNamespace() const {
  return node_ != nullptr && node_->type == XML_ELEMENT_NODE && node_->ns != nullptr && node_->ns->prefix == nullptr;
}

Xml2Node Xml2Node::AddChild(const std::string& name, const std::string& content) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return Xml2Node();
  // Created without content, because xmlNewChild would interpret entity references in it, while
  // SetLiteralContent keeps a stray ampersand as text.
  xmlNodePtr child = xmlNewChild(node_, node_->ns, X(name), nullptr);
  if (child == nullptr) return Xml2Node();
  if (!content.empty()) SetLiteralContent(child, content);
  return Xml2Node(child);
}

// Unlike AddChild, this takes "&nbsp;" as six ordinary characters, and its ampersand is escaped on
// output.
Xml2Node Xml2Node::AddTextChild(const std::string& name, const std::string& content) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return Xml2Node();
  return Xml2Node(xmlNewTextChild(node_, node_->ns, X(name), X(content)));
}

// After a merge the returned handle stands for the joined text, so setting its content replaces
// the earlier text too.
Xml2Node Xml2Node::AddText(const std::string& text) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return Xml2Node();
  xmlNodePtr text_node = xmlNewDocTextLen(node_->doc, X(text), static_cast<int>(text.size()));
  if (text_node == nullptr) return Xml2Node();
  return Xml2Node(xmlAddChild(node_, text_node));  // may merge into the text before it
}

Xml2Node Xml2Node::AddCData(const std::string& text) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return Xml2Node();
  xmlNodePtr cdata = xmlNewCDataBlock(node_->doc, X(text), static_cast<int>(text.size()));
  if (cdata == nullptr) return Xml2Node();
  return Xml2Node(xmlAddChild(node_, cdata));
}

Xml2Node Xml2Node::AddChildCopy(const Xml2Node& other) {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE || other.node_ == nullptr) return Xml2Node();
  xmlNodePtr copy = xmlDocCopyNode(other.node_, node_->doc, 1);
  if (copy == nullptr) return Xml2Node();
  xmlNodePtr added = xmlAddChild(node_, copy);
  // A refused node still belongs to the caller and would leak.
  if (added == nullptr) {
    xmlFreeNode(copy);
    return Xml2Node();
  }
  // Starts at this node's first child, not at the copy, so elements that were already here are
  // moved into its namespace as well.
  for (xmlNodePtr n = node_->children; n != nullptr; n = NextBelow(n, node_)) {
    if (n->type != XML_ELEMENT_NODE) continue;
    n->ns = node_->ns;
    // Elements further down may still point at a declaration freed here until the walk reaches
    // them; nothing in the loop reads their old namespace.
    DropDefaultNamespaceDeclarations(n);
  }
  return Xml2Node(added);
}

void Xml2Node::Copy(const Xml2Node& other) {
  // Copy before letting go of the old node: `other` may be this handle.
  xmlNodePtr copy = other.node_ == nullptr ? nullptr : xmlDocCopyNode(other.node_, nullptr, 1);
  // Assigning owner_ may free the old node. The copy belongs to no document until SetRoot takes it
  // in.
  owner_ = copy == nullptr ? nullptr : std::make_shared<FreeStandingNode>(copy);
  node_ = copy;
}

void Xml2Node::SetName(const std::string& name) {
  if (node_ != nullptr) xmlNodeSetName(node_, X(name));
}

void Xml2Node::SetContent(const std::string& text) {
  if (node_ != nullptr) SetLiteralContent(node_, text);
}

// Accepts direct children only. Unlinking clears the child's sibling pointers, so a loop over the
// children must fetch the next one before removing.
void Xml2Node::RemoveChild(Xml2Node& child) {
  if (node_ == nullptr || child.node_ == nullptr || child.node_->parent != node_) return;
  xmlUnlinkNode(child.node_);
  if (child.node_->doc != nullptr) {
    Xml2Document::AdoptOrphan(child.node_);
  } else {
    child.owner_ = std::make_shared<FreeStandingNode>(child.node_);
  }
}

// Children of any kind count, including text and comments, so callers looking for elements test
// IsElement.
Xml2Node Xml2Node::GetFirstChild() const {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return Xml2Node();
  return Xml2Node(node_->children);
}

Xml2Node Xml2Node::GetNext() const { return node_ == nullptr ? Xml2Node() : Xml2Node(node_->next); }

// The root element gives an empty handle, because its parent is the document node.
Xml2Node Xml2Node::GetParent() const {
  if (node_ == nullptr || node_->parent == nullptr || node_->parent->type != XML_ELEMENT_NODE) return Xml2Node();
  return Xml2Node(node_->parent);
}

// Walks the whole list on each call; an element holding text followed by one element counts 2.
int Xml2Node::GetChildCount() const {
  if (node_ == nullptr || node_->type != XML_ELEMENT_NODE) return 0;
  int count = 0;
  for (xmlNodePtr child = node_->children; child != nullptr; child = child->next) ++count;
  return count;
}

bool Xml2Node::IsText() const { return node_ != nullptr && node_->type == XML_TEXT_NODE; }
bool Xml2Node::IsCData() const { return node_ != nullptr && node_->type == XML_CDATA_SECTION_NODE; }
bool Xml2Node::IsElement() const { return node_ != nullptr && node_->type == XML_ELEMENT_NODE; }

}  // namespace core

#pragma once
// Xml2Node: a small copyable handle on one libxml2 node, through which
// callers read and edit the tree of an Xml2Document. Xml2NodeArray: the
// ordered nodes of an XPath result.
//
// Ownership. A node inside a document's tree belongs to the document and is
// freed with it, whatever its handles do; handles never free such a node.
// A node that leaves the tree (RemoveChild, the old root that SetRoot hands
// back) or was created for a document and never linked stays owned by that
// document until it is destroyed, so no handle can free it twice or lose it.
// A node of no document (Copy) is shared by the handle that made it and its
// copies, and freed when the last of them goes, unless SetRoot attached it.
// Handles must not be used after their document is destroyed.
//
// Texts are UTF-8. Content given as text is literal text ("R&D", "a < b"
// survive as written); the one exception is the report markup's "&nbsp;",
// which stays an entity reference and is written back as "&nbsp;".
//
// Nothing here logs; operations on an empty handle do nothing and return an
// empty handle, the empty text or false. GUI thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct _xmlNode;

namespace core {

class Xml2Document;

class Xml2Node {
 public:
  Xml2Node() = default;
  Xml2Node(const Xml2Node& other) = default;
  Xml2Node& operator=(const Xml2Node& other) = default;
  ~Xml2Node() = default;
  // A new element of that name, of no namespace, created for the document
  // and not yet linked into its tree.
  Xml2Node(Xml2Document& document, const std::string& name);
  // A handle on a node that a tree holds (for the XML layer's own use).
  explicit Xml2Node(_xmlNode* node) : node_(node) {}

  bool IsOk() const { return node_ != nullptr; }
  _xmlNode* raw() const { return node_; }
  bool operator==(const Xml2Node& other) const { return node_ == other.node_; }
  bool operator!=(const Xml2Node& other) const { return node_ != other.node_; }

  // Element name; text nodes are named "text".
  std::string GetName() const;
  // The text of the node (for an element: of all its descendants, joined).
  // Texts are UTF-8 either way; the flag is kept for callers that pass it.
  std::string GetContent(bool from_utf8 = true) const;

  // The attribute of that name, whatever its namespace.
  std::string GetAttribute(const std::string& name, const std::string& default_value = std::string()) const;
  bool HasAttribute(const std::string& name) const;
  // Replaces the value of the attribute of that name (whatever its
  // namespace), or adds it without namespace.
  void SetAttribute(const std::string& name, const std::string& value);
  // Adds an attribute, in the namespace that the prefix denotes in scope
  // (none for the empty or an undeclared prefix). An attribute of the same
  // name and namespace is replaced rather than duplicated. Returns *this.
  Xml2Node AddAttribute(const std::string& name, const std::string& value, const std::string& prefix = std::string());

  // Declares a namespace on this element; the empty prefix declares the
  // default namespace.
  void AddNamespace(const std::string& uri, const std::string& prefix = std::string());
  // Puts this element into the namespace in scope with that URI, if any.
  void SetNamespaceByHref(const std::string& uri);
  bool HasDefaultNamespace() const;

  // Appends a new element in this element's namespace; a non-empty content
  // is set as by SetContent. Returns the new element.
  Xml2Node AddChild(const std::string& name, const std::string& content = std::string());
  // Appends a new element whose content is the text exactly as given.
  Xml2Node AddTextChild(const std::string& name, const std::string& content);
  // Appends a text node with the text exactly as given (merged into a text
  // node just before it). Returns the text node.
  Xml2Node AddText(const std::string& text);
  // Appends a CDATA section holding the text.
  Xml2Node AddCData(const std::string& text);
  // Appends a deep copy of the other node, then puts every element below
  // this one (the copy and earlier children alike) into this element's
  // namespace, or into none. Returns the copy.
  Xml2Node AddChildCopy(const Xml2Node& other);
  // This handle takes a deep copy of the other node that belongs to no
  // document.
  void Copy(const Xml2Node& other);

  void SetName(const std::string& name);
  // Replaces all children by the text (literal, "&nbsp;" excepted); the
  // empty text removes them.
  void SetContent(const std::string& text);
  // Detaches a child of this node from the tree; the node stays valid (see
  // the ownership note above). Nothing happens for a node that is not a
  // child of this one.
  void RemoveChild(Xml2Node& child);

  Xml2Node GetFirstChild() const;
  Xml2Node GetNext() const;
  // The parent element; empty for the root element and for a detached node.
  Xml2Node GetParent() const;
  // Child nodes of every kind (elements, text, CDATA ...).
  int GetChildCount() const;
  bool IsText() const;
  bool IsCData() const;
  bool IsElement() const;

 private:
  friend class Xml2Document;
  struct FreeStandingNode;

  // Adopted by SetRoot: the node now belongs to a document.
  void ReleaseOwnership();

  _xmlNode* node_ = nullptr;
  std::shared_ptr<FreeStandingNode> owner_;  // only for nodes of no document
};

class Xml2NodeArray {
 public:
  void Add(const Xml2Node& node) { nodes_.push_back(node); }
  size_t Count() const { return nodes_.size(); }
  bool IsEmpty() const { return nodes_.empty(); }
  // An empty handle for an index out of range.
  Xml2Node Item(size_t index) const { return index < nodes_.size() ? nodes_[index] : Xml2Node(); }
  Xml2Node operator[](size_t index) const { return Item(index); }

 private:
  std::vector<Xml2Node> nodes_;
};

}  // namespace core

#pragma once
// Xml2Document: one XML document over libxml2, the way every component of
// the system reads and writes XML (system description, "bitmap" pictures,
// results document, report markup, documents carried in messages).
//
// A document is usable (IsOk) when it holds a tree and passed its schema
// validation or was never validated. Operations on a document that is not
// usable do nothing and return the empty result. Parsing never reaches the
// network and never loads external entities. Failures are logged through
// the toolkit's log (libxml2's own messages at verbose level), never thrown.
//
// XPath lookups: when the root element is in a default namespace, element
// names written without a prefix are rewritten into the system namespace
// (see xpath_rewrite.h); documents whose root has no namespace are searched
// as they are.
//
// GUI thread only: libxml2's error handler and the gathered message text
// are process-wide.

#include <string>
#include <vector>

#include "core/crypto/keyed_hash.h"
#include "core/xml/xml2_node.h"
#include "platform/status.h"

struct _xmlDoc;
class wxImage;

namespace core {

class Xml2Document {
 public:
  // A new empty document, version "1.0", no encoding.
  Xml2Document();
  ~Xml2Document();
  Xml2Document(const Xml2Document&) = delete;
  Xml2Document& operator=(const Xml2Document&) = delete;

  // Replace the tree by the parse of a file or of UTF-8 text (blank-only
  // text dropped). The encoding member then holds the encoding the document
  // declares. With `validate`, the document must also pass the schema its
  // root names (Xml2Schema). Return IsOk().
  bool Load(const std::string& file_name, bool validate);
  bool Parse(const std::string& text, bool validate);

  // Replaces the tree by the "bitmap" document of the picture: root
  // "bitmap" with "data" (base64 of the JPEG, one CDATA section), "width",
  // "height" and "datasize" (JPEG bytes). False, leaving the document as it
  // was, for a picture that is not valid or cannot be written as JPEG.
  bool FromImage(const wxImage& picture, bool validate);
  // The picture of a "bitmap" document; an invalid picture (with a warning)
  // when an element is missing or the data does not decode to a JPEG of
  // exactly the stated byte count, width and height.
  wxImage ToImage() const;

  // The whole document: canonical (Exclusive XML Canonicalization 1.0,
  // without comments) or formatted (indented, with the XML declaration in
  // the encoding member). The empty text when not usable.
  std::string ToString(bool canonical) const;

  Xml2Node GetRoot() const;
  // Makes the node the root element; it then belongs to this document. A
  // node of another document is refused (empty result, nothing changes).
  // Returns the previous root, now detached and still owned by the document.
  Xml2Node SetRoot(Xml2Node& node);
  void SetVersion(const std::string& version);
  // "UTF-8", or the empty text for none. Also the encoding assumed for the
  // next Load or Parse.
  void SetEncoding(const std::string& encoding);
  const std::string& GetEncoding() const { return encoding_; }
  // Puts the root into the system namespace (as its default namespace) and
  // names the schema file with xsi:schemaLocation.
  void SetSchemaLocation(const std::string& schema_file_name);

  // The first node, in document order, that the path selects; an empty node
  // (with a warning for an expression that cannot be evaluated) otherwise.
  // Without a context node only absolute paths find anything.
  Xml2Node XPath(const std::string& path) const;
  Xml2Node XPath(const Xml2Node& context, const std::string& path) const;
  Xml2NodeArray SelectNodes(const std::string& path) const;
  Xml2NodeArray SelectNodes(const Xml2Node& context, const std::string& path) const;

  // Makes sure the element at a slash-separated path exists, creating it
  // and its missing ancestors (never the root). An existing element keeps
  // its content; a new one gets `content`.
  bool CreateNode(const std::string& path, const std::string& content = std::string());
  // CreateNode, then replaces the element's content by the text.
  bool SetNodeContent(const std::string& path, const std::string& content);

  // Seals the document: its last root child "signature" holds the SHA-256
  // (lower-case hex) of the exclusive canonical form of the document in
  // which that text is the keyed register hash of the key. An earlier
  // "signature" child is replaced. The constants come from the caller, or
  // from the installation's secrets.
  bool Sign(const std::string& key, const KeyedHashConstants& constants);
  bool Sign(const std::string& key);

  bool IsOk() const { return doc_ != nullptr && valid_; }
  // The libxml2 document, for this layer's own use (schema validation).
  _xmlDoc* raw() const { return doc_; }

 private:
  friend class Xml2Node;

  // Frees the tree and every node that left it, then takes `doc`.
  void Replace(_xmlDoc* doc);
  bool FinishParse(_xmlDoc* doc, bool validate);
  Xml2NodeArray Evaluate(const Xml2Node* context, const std::string& path, const char* tag, bool first_only) const;
  bool CreateNodeAt(const std::string& path, const std::string& content);

  // Nodes out of the tree stay owned here until the document goes.
  static void AdoptOrphan(_xmlNode* node);
  static void ReleaseOrphan(_xmlNode* node);

  _xmlDoc* doc_ = nullptr;
  std::string encoding_;
  bool valid_ = true;
  std::vector<_xmlNode*> orphans_;
};

// The installation's signing key (64 hex digits), for the results report.
platform::Status LoadSigningKey(std::string* key);

}  // namespace core

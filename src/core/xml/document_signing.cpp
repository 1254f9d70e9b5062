// Sealing a document with its keyed signature: the last root child
// "signature" holds the SHA-256 of the document's exclusive canonical form
// taken while that element held the keyed register hash of the key.

#include "core/crypto/digests.h"
#include "core/crypto/keyed_hash.h"
#include "core/xml/xml2_document.h"
#include "platform/secrets.h"

namespace core {
namespace {

constexpr char kSignatureName[] = "signature";

}  // namespace

bool Xml2Document::Sign(const std::string& key, const KeyedHashConstants& constants) {
  if (!IsOk()) return false;
  Xml2Node root = GetRoot();
  if (!root.IsOk()) return false;
  std::string placeholder;
  if (!ComputeKeyedHash(&placeholder, key, "SHA256", constants)) return false;

  for (Xml2Node child = root.GetFirstChild(); child.IsOk(); child = child.GetNext()) {
    if (child.IsElement() && child.GetName() == kSignatureName) {
      root.RemoveChild(child);
      break;
    }
  }
  Xml2Node signature = root.AddChild(kSignatureName, placeholder);
  const std::string canonical = ToString(true);
  std::string digest;
  if (!signature.IsOk() || canonical.empty() || !GetSha256Hex(&digest, canonical)) {
    // The placeholder is as good as the key to a forger: never leave it.
    if (signature.IsOk()) root.RemoveChild(signature);
    return false;
  }
  // Set on the element just added: a lookup by name could find another one.
  signature.SetContent(digest);
  return true;
}

bool Xml2Document::Sign(const std::string& key) {
  KeyedHashConstants constants;
  if (!KeyedHashConstants::Load(&constants).ok()) return false;
  return Sign(key, constants);
}

platform::Status LoadSigningKey(std::string* key) {
  return platform::Secrets::Read(platform::secret::kSigningKey, key);
}

}  // namespace core

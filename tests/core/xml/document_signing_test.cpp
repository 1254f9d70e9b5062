/*
 * Signs small results documents with a keyed hash and lets a separate Python script judge the
 * written text, so an error in the library's own hashing cannot confirm itself. BuildResults fills
 * a document, Sign adds the signature element, ToString(false) writes the text and Verify hands it
 * to the script. Signer and script must get the same key and constants. Other cases cover where
 * the signature lands, what leaves it unchanged, and that a refused signing changes nothing.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/crypto/keyed_hash.h"
#include "core/xml/xml2_document.h"
#include "core/xml/xml_namespace.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "xml_test_support.h"

namespace {

using core::Xml2Document;
using core::Xml2Node;
using testing_support::RunProcess;

const std::string kKey = "5c0ffee15deadbeef0123456789abcdef0123456789abcdeffedcba987654321";
const core::KeyedHashConstants kConstants{
    "3a9c5e71b2d48f06c1e7a3b95d2f8064e1c7b3a9d5f20846c3e9a1b7d5f30862",
    "f00d1ba5c0de7e57a11ce5ba5eba11ed0ddba11deadbea7c0ffee15bada55e55"};

// Built the way the results report builds its document.
void BuildResults(Xml2Document* doc) {
  Xml2Node root(*doc, "results");
  doc->SetRoot(root);
  doc->SetVersion("1.0");
  doc->SetEncoding("UTF-8");
  // Needs the root in place and puts it into the system namespace. This comes before the content
  // because new elements take their parent's namespace.
  doc->SetSchemaLocation("Results.xsd");
  // Creates the missing data element on the way. The special characters make the signature cover
  // escaped and non-ASCII text. A failed ASSERT leaves only BuildResults; the calling test goes
  // on.
  ASSERT_TRUE(doc->SetNodeContent("/results/data/project", "R&D <lab> \xc3\xa9"));
  ASSERT_TRUE(doc->SetNodeContent("/results/data/score", "1234.5"));
  doc->XPath("/results/data").AddAttribute("iteration", "1");
}

// The independent check's verdict on each document, "valid" or "invalid".
std::vector<std::string> Verify(const std::vector<std::string>& texts) {
  std::string input;
  // A NUL separates the texts, since XML cannot contain one. It is built as a one-character string
  // because a literal holding just a NUL would convert to an empty string.
  for (const std::string& text : texts) input += (input.empty() ? "" : std::string(1, '\0')) + text;
  auto result = RunProcess({"python3", xml_test::Fixture("verify_signature.py"), kKey, kConstants.initial,
                            kConstants.taps},
                           input);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  std::vector<std::string> verdicts;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) verdicts.push_back(line);
  EXPECT_EQ(verdicts.size(), texts.size());
  // The EXPECT above does not stop the test, so callers still need one entry per text. If the
  // script prints one line for four texts, the other three verdicts are empty and match neither
  // word.
  verdicts.resize(texts.size());
  return verdicts;
}

std::string Verify(const std::string& text) { return Verify(std::vector<std::string>{text})[0]; }

std::string SignatureOf(const Xml2Document& doc) { return doc.XPath("/results/signature").GetContent(); }

TEST(DocumentSigningTest, AnIndependentCheckAcceptsTheSignatureAndNoChange) {
  Xml2Document doc;
  BuildResults(&doc);
  ASSERT_TRUE(doc.Sign(kKey, kConstants));
  const std::string signature = SignatureOf(doc);
  EXPECT_EQ(signature.size(), 64u);
  EXPECT_EQ(signature.find_first_not_of("0123456789abcdef"), std::string::npos);
  const std::string text = doc.ToString(false);
  EXPECT_EQ(Verify(text), "valid") << text;

  // One character changed anywhere in the signed content breaks it.
  struct Change {
    // Spelled as in the written text, so the ampersand is in its escaped form.
    const char* from;
    const char* to;
  } changes[] = {{"1234.5", "1234.6"}, {"iteration=\"1\"", "iteration=\"2\""}, {"R&amp;D", "R&amp;E"},
                 {"<score>", "<scorf>"}};
  std::vector<std::string> altered_texts;
  for (const Change& change : changes) {
    std::string altered = text;
    size_t at = altered.find(change.from);
    ASSERT_NE(at, std::string::npos) << change.from;
    altered.replace(at, std::string(change.from).size(), change.to);
    // The end tag is renamed too, or the text would be rejected for not being well-formed rather
    // than for its signature.
    if (std::string(change.from) == "<score>") altered.replace(altered.find("</score>"), 8, "</scorf>");
    altered_texts.push_back(altered);
  }
  std::vector<std::string> verdicts = Verify(altered_texts);
  for (size_t i = 0; i < verdicts.size(); ++i) EXPECT_EQ(verdicts[i], "invalid") << changes[i].from;
}

TEST(DocumentSigningTest, ResigningMovesTheSignatureLastAndGivesTheSameText) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<results xmlns='" + std::string(core::kSystemNamespaceUri) +
                            "'><a>1</a><signature>old</signature><b>2</b><signature>second</signature></results>",
                        false));
  ASSERT_TRUE(doc.Sign(kKey, kConstants));
  // The children were a, old, b, second; they are now a, b, second and the new signature.
  core::Xml2NodeArray signatures = doc.SelectNodes("/results/signature");
  ASSERT_EQ(signatures.Count(), 2u);  // only the first one is replaced
  EXPECT_EQ(signatures[0].GetContent(), "second");
  const std::string first = signatures[1].GetContent();
  EXPECT_EQ(first.size(), 64u);
  Xml2Node last = doc.GetRoot().GetFirstChild();
  while (last.GetNext().IsOk()) last = last.GetNext();
  EXPECT_EQ(last, signatures[1]);

  Xml2Document plain;
  ASSERT_TRUE(plain.Parse("<results><a>1</a><b>2</b></results>", false));
  ASSERT_TRUE(plain.Sign(kKey, kConstants));
  const std::string once = plain.ToString(false);
  // The existing signature must stay out of the second hash, or the text would change.
  ASSERT_TRUE(plain.Sign(kKey, kConstants));
  EXPECT_EQ(plain.ToString(false), once);
  EXPECT_EQ(Verify(once), "valid");
}

TEST(DocumentSigningTest, CommentsAndAttributeOrderDoNotMatter) {
  const std::string texts[] = {
      "<results a='1' b='2'><x>t</x></results>",
      "<!-- before --><results b='2' a='1'><!-- inside --><x>t</x></results>",
  };
  std::string signatures[2];
  for (int i = 0; i < 2; ++i) {
    Xml2Document doc;
    ASSERT_TRUE(doc.Parse(texts[i], false));
    ASSERT_TRUE(doc.Sign(kKey, kConstants));
    signatures[i] = doc.XPath("/results/signature").GetContent();
  }
  EXPECT_EQ(signatures[0], signatures[1]);
  // Same document, other key: a signature that ignored its key would still pass the comparison
  // above.
  Xml2Document other_key;
  ASSERT_TRUE(other_key.Parse(texts[0], false));
  ASSERT_TRUE(other_key.Sign(std::string(64, '0'), kConstants));
  EXPECT_NE(other_key.XPath("/results/signature").GetContent(), signatures[0]);
}

TEST(DocumentSigningTest, AFailedSigningLeavesNoTrace) {
  Xml2Document doc;
  BuildResults(&doc);
  const std::string before = doc.ToString(false);
  EXPECT_FALSE(doc.Sign(kKey, core::KeyedHashConstants{"12", "34"}));
  EXPECT_EQ(doc.ToString(false), before);
  // Undeclared references cannot be canonicalised: no placeholder is left.
  doc.GetRoot().AddChild("cell", "&nbsp;");
  const std::string with_markup = doc.ToString(false);
  EXPECT_FALSE(doc.Sign(kKey, kConstants));
  EXPECT_EQ(doc.ToString(false), with_markup);
  Xml2Document empty_doc;
  EXPECT_FALSE(empty_doc.Sign(kKey, kConstants));
}

TEST(DocumentSigningTest, SignsWithTheInstallationsSecrets) {
  testing_support::TempDir dir;
  platform::KeyValues values = platform::Secrets::Generate();
  // These three replace generated values so that the script, which gets kKey and kConstants, can
  // confirm the result.
  values[platform::secret::kSigningKey] = kKey;
  values[platform::secret::kHashInitial] = kConstants.initial;
  values[platform::secret::kHashTaps] = kConstants.taps;
  ASSERT_TRUE(platform::WriteFileAtomically(dir.File("secrets"), platform::FormatKeyValues(values), 0600).ok());
  testing_support::ScopedEnv secrets_file(platform::kSecretsVariable, dir.File("secrets"));

  std::string key;
  ASSERT_TRUE(core::LoadSigningKey(&key).ok());
  EXPECT_EQ(key, kKey);
  Xml2Document doc;
  BuildResults(&doc);
  // With no constants passed, they come from the secrets file; the valid verdict shows that they
  // were the ones written there.
  ASSERT_TRUE(doc.Sign(key));
  EXPECT_EQ(Verify(doc.ToString(false)), "valid");

  // The variable now names a file that does not exist. Even a good key cannot sign without
  // constants, and values kept from the earlier load would let both calls succeed.
  testing_support::ScopedEnv missing(platform::kSecretsVariable, dir.File("none"));
  Xml2Document unsigned_doc;
  BuildResults(&unsigned_doc);
  EXPECT_FALSE(unsigned_doc.Sign(kKey));
  EXPECT_FALSE(core::LoadSigningKey(&key).ok());
}

}  // namespace

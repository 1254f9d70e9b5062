/*
 * Checks the document class from parsing through lookup and editing to writing, with xmllint as a
 * second opinion on the text. Most cases parse a short string or build a tree under a root, change
 * or query it by path, and compare what ToString gives: formatted text for false, canonical text
 * for true. Paths are written without prefixes, and XPath rewrites them for documents in the
 * system's default namespace, so several cases pin what that rewrite can and cannot do. LogCapture
 * tells a path that matched nothing from one that could not be evaluated.
 */
#include "core/xml/xml2_document.h"

#include <gtest/gtest.h>

#include <string>

#include "core/xml/xml_namespace.h"
#include "platform/files.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "xml_test_support.h"

namespace {

using core::Xml2Document;
using core::Xml2Node;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteTextFile;
using xml_test::LogCapture;

const std::string kNs = core::kSystemNamespaceUri;

std::string Exclusive14nByXmllint(const std::string& text) {
  // The noblanks option drops whitespace used only for indentation. Parse with false has to drop
  // it as well, or the indented sample below would give a different canonical text.
  auto result = RunProcess({"xmllint", "--noblanks", "--exc-c14n", "-"}, text);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  return result.output;
}

TEST(Xml2DocumentTest, XPathFindsUnprefixedNamesOnlyInADefaultNamespace) {
  struct Case {
    const char* name;
    std::string text;
    bool found;
  } cases[] = {
      {"default namespace", "<results xmlns='" + kNs + "'><data><version>25</version></data></results>", true},
      {"no namespace", "<results><data><version>25</version></data></results>", true},
      {"prefixed namespace", "<z:results xmlns:z='" + kNs + "'><z:data><z:version>25</z:version></z:data></z:results>",
       false},
      // The rewrite binds the prefix to the system's namespace only.
      {"other default namespace", "<results xmlns='urn:other'><data><version>25</version></data></results>", false},
  };
  for (const Case& c : cases) {
    Xml2Document doc;
    ASSERT_TRUE(doc.Parse(c.text, false)) << c.name;
    // In XPath 1.0 an unprefixed name matches only elements of no namespace. The first case is
    // therefore found only through the rewrite, and the second without it. The third has the right
    // URI but no default namespace, so its names stay unmatched.
    Xml2Node version = doc.XPath("/results/data/version");
    EXPECT_EQ(version.IsOk(), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(version.GetContent(), "25") << c.name;
    }
    // The text() step is a node test, not an element name, and has to come through the rewrite
    // without a prefix.
    EXPECT_EQ(doc.XPath("/results/data/version/text()").IsOk(), c.found) << c.name;
  }
}

TEST(Xml2DocumentTest, XPathLimitsOfTheRewrite) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<results xmlns='" + kNs + "'><data id='7'><path>a/b</path></data><data id='8'/></results>",
                        false));
  LogCapture log;
  // A quoted slash is rewritten too, so the literal no longer matches.
  EXPECT_FALSE(doc.XPath("/results/data[path='a/b']").IsOk());
  // A name inside a predicate is rewritten like a step, so the bare child test matches.
  EXPECT_TRUE(doc.XPath("/results/data[path]").IsOk());
  // Both expressions above were evaluated: the first one's empty result is a real mismatch, not an
  // error.
  EXPECT_FALSE(log.HasAny(wxLOG_Warning));
  // Attribute steps after a slash and positional predicates do not evaluate.
  for (const char* path : {"/results/data/@id", "/results/data[1]"}) {
    // Without this the second path could pass on the warning left by the first.
    log.Clear();
    EXPECT_FALSE(doc.XPath(path).IsOk()) << path;
    EXPECT_TRUE(log.Has(wxLOG_Warning, "Xml2Document::XPath: unable to evaluate expression")) << path;
    EXPECT_EQ(doc.SelectNodes(path).Count(), 0u);
  }
  // An attribute predicate keeps its bracket.
  EXPECT_EQ(doc.XPath("/results/data[@id='8']").GetAttribute("id"), "8");
}

TEST(Xml2DocumentTest, SelectNodesInDocumentOrderAndRelativeToAContext) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<results xmlns='" + kNs + "'><s n='1'><signature>a</signature></s><s n='2'/><s n='3'/>"
                        "<signature>root</signature></results>",
                        false));
  core::Xml2NodeArray nodes = doc.SelectNodes("//s");
  ASSERT_EQ(nodes.Count(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(nodes[i].GetAttribute("n"), std::to_string(i + 1));
  // Valid indexes are 0 to 2; one past the end gives an empty node instead of failing.
  EXPECT_FALSE(nodes.Item(3).IsOk());
  // A plain relative name looks at direct children only, so the root finds its own signature
  // although another one comes earlier in the document, inside the first s.
  EXPECT_EQ(doc.XPath(doc.GetRoot(), "signature").GetContent(), "root");
  EXPECT_EQ(doc.XPath(nodes[0], "signature").GetContent(), "a");
  // Without a context node a relative path finds nothing.
  EXPECT_FALSE(doc.XPath("signature").IsOk());
  // The descendant step reaches both levels: one signature inside the first s and one under the
  // root.
  EXPECT_EQ(doc.SelectNodes(doc.GetRoot(), ".//signature").Count(), 2u);
}

TEST(Xml2DocumentTest, CreateNodeBuildsMissingAncestorsButNeverARoot) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<results xmlns='" + kNs + "'/>", false));
  LogCapture log;
  // One call creates data, x and y, since the document starts with a bare root.
  EXPECT_TRUE(doc.CreateNode("/results/data/x/y", "deep"));
  EXPECT_EQ(doc.XPath("/results/data/x/y").GetContent(), "deep");
  EXPECT_TRUE(doc.XPath("/results/data/x/y").HasDefaultNamespace());  // found without a prefix

  // An existing element keeps its content; SetNodeContent replaces it.
  EXPECT_TRUE(doc.CreateNode("/results/data/x/y", "other"));
  EXPECT_EQ(doc.XPath("/results/data/x/y").GetContent(), "deep");
  EXPECT_TRUE(doc.SetNodeContent("/results/data/x/y/", "R&D < 1"));  // trailing slash ignored
  EXPECT_EQ(doc.XPath("/results/data/x/y").GetContent(), "R&D < 1");
  // Empty content still creates the element, and the trailing slash does not count as another
  // step.
  EXPECT_TRUE(doc.CreateNode("/results/data/z/", ""));
  EXPECT_TRUE(doc.XPath("/results/data/z").IsOk());

  // One step is a root: never created, whatever the root is.
  EXPECT_FALSE(doc.CreateNode("/other", "x"));
  EXPECT_TRUE(log.Has(wxLOG_Info, "Xml2Document::CreateNode: failed to parse path /other"));
  // Without a leading slash only a parent that is found will do.
  EXPECT_FALSE(doc.CreateNode("data/w", "x"));
  EXPECT_TRUE(log.Has(wxLOG_Info, "Xml2Document::CreateNode: failed to create node data/w"));
  // A leaf that is no element name would corrupt the document.
  EXPECT_FALSE(doc.CreateNode("/results/data/a b", "x"));
  EXPECT_FALSE(doc.SetNodeContent("/other", "x"));
  EXPECT_TRUE(log.Has(wxLOG_Info, "Xml2Document::SetNodeContent: failed to create node /other"));
  // Nothing above changed the document's well-formedness.
  Xml2Document again;
  EXPECT_TRUE(again.Parse(doc.ToString(false), false));
}

// Element content is literal text: what goes in comes back, through our own
// parser and through xmllint.
TEST(Xml2DocumentTest, LiteralTextSurvivesARoundTrip) {
  // The samples include text that already looks escaped, which must not be decoded once too often,
  // multi-byte UTF-8, and the end mark of a CDATA section, which XML forbids unescaped in element
  // content.
  const std::string texts[] = {"R&D", "a < b", "x > y & z", "\"quoted\" 'single'", "&amp; stays literal",
                               "caf\xc3\xa9 \xe2\x82\xac", "]]>"};
  Xml2Document doc;
  Xml2Node root(doc, "results");
  doc.SetRoot(root);
  doc.SetSchemaLocation("Results.xsd");
  for (const std::string& text : texts) {
    // Each text goes in by three routes, as child content, as a text child and as an attribute
    // value, so seven texts give seven elements of each name in the same order.
    root.AddChild("child", text);
    root.AddTextChild("text", text);
    root.AddChild("attr").SetAttribute("v", text);
  }
  ASSERT_TRUE(doc.SetNodeContent("/results/set", "R&D"));
  const std::string written = doc.ToString(false);

  Xml2Document read;
  ASSERT_TRUE(read.Parse(written, false)) << written;
  auto children = read.SelectNodes("/results/child");
  auto text_children = read.SelectNodes("/results/text");
  auto attrs = read.SelectNodes("/results/attr");
  ASSERT_EQ(children.Count(), std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(children[i].GetContent(), texts[i]);
    EXPECT_EQ(text_children[i].GetContent(), texts[i]);
    EXPECT_EQ(attrs[i].GetAttribute("v"), texts[i]);
  }
  EXPECT_EQ(read.XPath("/results/set").GetContent(), "R&D");
  // The elements are in the default namespace and xmllint has no prefix for it, so the expression
  // compares local names. The newline expected below is added by xmllint.
  auto xmllint = RunProcess({"xmllint", "--xpath", "string(//*[local-name()='child'][1])", "-"}, written);
  EXPECT_EQ(xmllint.exit_code, 0) << xmllint.errors;
  EXPECT_EQ(xmllint.output, "R&D\n");
}

TEST(Xml2DocumentTest, ReportMarkupKeepsItsNonBreakingSpaces) {
  Xml2Document doc;
  Xml2Node table(doc, "table");
  doc.SetRoot(table);
  // One string holds both cases: the entity references stay as they are, while the bare ampersand
  // in R&D is escaped.
  table.AddChild("td", "&nbsp;&nbsp;Iteration&nbsp;1 R&D");
  table.AddChild("td", "&nbsp;");
  // The result is searched as text because a parser would reject it: the entity is not declared.
  const std::string text = doc.ToString(false);
  EXPECT_NE(text.find("<td>&nbsp;&nbsp;Iteration&nbsp;1 R&amp;D</td>"), std::string::npos) << text;
  EXPECT_NE(text.find("<td>&nbsp;</td>"), std::string::npos) << text;
}

TEST(Xml2DocumentTest, FormattedTextCarriesTheEncodingMember) {
  Xml2Document doc;
  Xml2Node root(doc, "results");
  doc.SetRoot(root);
  root.AddChild("a", "1");
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(doc.ToString(false).rfind("<?xml version=\"1.0\"?>\n", 0), 0u) << doc.ToString(false);
  doc.SetEncoding("UTF-8");
  EXPECT_EQ(doc.ToString(false).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<results>\n  <a>1</a>\n", 0), 0u)
      << doc.ToString(false);

  Xml2Document declared;
  // The single byte 0xE9 is an accented e in ISO-8859-1; in UTF-8 the same letter takes the two
  // bytes 0xC3 0xA9.
  ASSERT_TRUE(declared.Parse("<?xml version='1.0' encoding='ISO-8859-1'?><r>\xe9</r>", false));
  EXPECT_EQ(declared.GetEncoding(), "ISO-8859-1");
  EXPECT_EQ(declared.GetRoot().GetContent(), "\xc3\xa9");  // read back as UTF-8
}

TEST(Xml2DocumentTest, CanonicalTextEqualsXmllintExclusiveC14n) {
  // The first sample has unsorted attributes, a prefixed one and an empty element. The second adds
  // an unused namespace declaration, which exclusive canonical form omits, a CDATA section, which
  // becomes escaped text, and a carriage return. The third switches the default namespace and then
  // cancels it.
  const std::string documents[] = {
      "<results xmlns='" + kNs + "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      "xsi:schemaLocation='" + kNs + " Results.xsd' b='2' a='1'><data><v>R&amp;D &lt; 3 &gt; 2</v><e/></data></results>",
      "<?xml version='1.0' encoding='UTF-8'?>\n<a xmlns:unused='urn:u' xmlns:p='urn:p'>\n  <p:b p:x='1' y=\"q&quot;\"/>\n"
      "  <c><![CDATA[<x>&]]></c>\n  <d>caf\xc3\xa9\t\r\n</d>\n</a>\n",
      "<r xmlns='urn:one'><s xmlns='urn:two'><t xmlns=''>x</t></s></r>",
  };
  for (const std::string& text : documents) {
    Xml2Document doc;
    ASSERT_TRUE(doc.Parse(text, false)) << text;
    EXPECT_EQ(doc.ToString(true), Exclusive14nByXmllint(text)) << text;
  }
}

TEST(Xml2DocumentTest, CanonicalTextIgnoresCommentsAndAttributeOrder) {
  Xml2Document one, two;
  ASSERT_TRUE(one.Parse("<?xml version='1.0'?><r b='2' a='1'><!-- one --><x>t</x></r>", false));
  ASSERT_TRUE(two.Parse("<r a='1' b='2'><x>t<!-- two --></x></r><!-- after -->", false));
  // A fixed expected text, because two equally wrong results would still agree with each other.
  // The declaration and comments are gone and a comes before b.
  EXPECT_EQ(one.ToString(true), "<r a=\"1\" b=\"2\"><x>t</x></r>");
  EXPECT_EQ(one.ToString(true), two.ToString(true));
}

TEST(Xml2DocumentTest, SchemaLocationPutsTheRootIntoTheSystemNamespace) {
  Xml2Document doc;
  Xml2Node root(doc, "results");
  doc.SetRoot(root);
  doc.SetSchemaLocation("Results.xsd");
  // Neither element is given a namespace: data takes it from the root and version from data.
  root.AddChild("data").AddChild("version", "25");
  const std::string text = doc.ToString(false);
  EXPECT_NE(text.find("<results xmlns=\"" + kNs + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:schemaLocation=\"" + kNs + " Results.xsd\">"),
            std::string::npos)
      << text;
  EXPECT_EQ(doc.XPath("/results/data/version").GetContent(), "25");
  // The path selects the third level, so this shows that the namespace reached version in the
  // written text.
  auto xmllint = RunProcess({"xmllint", "--xpath", "namespace-uri(/*/*/*)", "-"}, text);
  EXPECT_EQ(xmllint.output, kNs + "\n");
}

// Bad input: a clear failure, an unusable document that answers everything
// with empty results, and no file touched.
TEST(Xml2DocumentTest, MalformedOrMissingInputGivesAnUnusableDocument) {
  TempDir dir;
  WriteTextFile(dir.File("broken.xml"), "<a><b></a>");
  platform::MakeDirectories(dir.File("folder.xml"));
  WriteTextFile(dir.File("good.xml"), "<a><b>1</b></a>");

  struct Case {
    const char* name;
    bool from_file;
    std::string input;
    bool explained;  // libxml2 gives a reason (logged at verbose level)
  } cases[] = {
      {"mismatched tags", false, "<a><b></a>", true},
      {"empty text", false, "", false},
      {"two roots", false, "<a/><b/>", true},
      {"undefined entity", false, "<a>&nbsp;</a>", true},
      {"broken file", true, dir.File("broken.xml"), true},
      {"missing file", true, dir.File("missing.xml"), true},
      {"folder", true, dir.File("folder.xml"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Xml2Document doc;
    // Starting from a good document shows that a failed parse or load also drops the old content
    // instead of leaving it in use.
    ASSERT_TRUE(doc.Parse("<was><here/></was>", false));
    EXPECT_FALSE(c.from_file ? doc.Load(c.input, false) : doc.Parse(c.input, false));
    EXPECT_FALSE(doc.IsOk());
    // Messages of wxLogVerbose arrive at the info level. Empty text is the one case here that
    // fails without a message.
    EXPECT_EQ(log.HasAny(wxLOG_Info), c.explained);
    EXPECT_FALSE(doc.GetRoot().IsOk());
    EXPECT_FALSE(doc.XPath("/was").IsOk());
    EXPECT_EQ(doc.ToString(false), "");
    EXPECT_EQ(doc.ToString(true), "");
    EXPECT_FALSE(doc.CreateNode("/was/x", "y"));
    EXPECT_FALSE(doc.Sign("00", core::KeyedHashConstants{std::string(64, '1'), std::string(64, '2')}));
    // A good file afterwards makes it usable again.
    EXPECT_TRUE(doc.Load(dir.File("good.xml"), false));
    EXPECT_EQ(doc.XPath("/a/b").GetContent(), "1");
  }
  EXPECT_EQ(testing_support::ReadTextFile(dir.File("broken.xml")), "<a><b></a>");
}

TEST(Xml2DocumentTest, ParsingNeverFetchesExternalEntities) {
  TempDir dir;
  WriteTextFile(dir.File("secret.txt"), "SECRET");
  Xml2Document doc;
  const std::string text = "<!DOCTYPE a [<!ENTITY e SYSTEM 'file://" + dir.File("secret.txt") +
                           "'><!ENTITY n SYSTEM 'http://127.0.0.1:9/x'>]><a>&e;&n;</a>";
  // Refusing the document and leaving the references unexpanded are both acceptable; the case
  // fails only if the file's content shows up.
  if (doc.Parse(text, false)) {
    // Both views are checked because an entity can stay a reference in the written text and still
    // be expanded when the content is read.
    EXPECT_EQ(doc.ToString(false).find("SECRET"), std::string::npos);
    EXPECT_EQ(doc.GetRoot().GetContent().find("SECRET"), std::string::npos);
  }
}

}  // namespace

#include "core/xml/xml2_node.h"

#include <gtest/gtest.h>

#include "core/xml/xml2_document.h"
#include "core/xml/xml_namespace.h"

// The ownership cases are checked by the address sanitizer: a node freed
// twice, used after it was freed, or never freed fails the run.

namespace {

using core::Xml2Document;
using core::Xml2Node;

const std::string kNs = core::kSystemNamespaceUri;

TEST(Xml2NodeTest, NodesOutsideTheTreeAreFreedExactlyOnce) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<r><a><b>1</b></a><c/></r>", false));
  Xml2Node root = doc.GetRoot();

  // Created for the document and never linked.
  { Xml2Node unused(doc, "unused"); }

  // Detached: still readable while the document lives, through any handle.
  Xml2Node a = doc.XPath("/r/a");
  Xml2Node a_again = doc.XPath("/r/a");
  root.RemoveChild(a);
  EXPECT_FALSE(doc.XPath("/r/a").IsOk());
  EXPECT_EQ(a_again.GetContent(), "1");
  EXPECT_FALSE(a.GetParent().IsOk());
  root.RemoveChild(a);  // not a child any more: nothing happens

  // A copy of no document, shared by several handles, one of them reset.
  Xml2Node copy;
  copy.Copy(doc.XPath("/r/c"));
  Xml2Node copy2 = copy, copy3 = copy;
  copy3 = Xml2Node();
  copy.Copy(copy);  // a copy of itself replaces the old one
  EXPECT_EQ(copy.GetName(), "c");
  EXPECT_EQ(copy2.GetName(), "c");

  // Replacing the root hands back the old one, still owned by the document.
  Xml2Node fresh;
  fresh.Copy(a);
  fresh.AddChild("added", "2");
  Xml2Node old_root = doc.SetRoot(fresh);
  EXPECT_EQ(old_root.GetName(), "r");
  EXPECT_EQ(doc.XPath("/a/added").GetContent(), "2");
  EXPECT_EQ(doc.GetRoot(), fresh);
  Xml2Node fresh_copy = fresh;  // handles of the adopted root free nothing
  fresh = Xml2Node();

  // The old root can come back.
  EXPECT_EQ(doc.SetRoot(old_root), fresh_copy);
  EXPECT_EQ(doc.XPath("/r/c").GetName(), "c");
}

TEST(Xml2NodeTest, DetachedPartsOfAFreeStandingCopyAreFreed) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<r><a><b/><c/></a></r>", false));
  Xml2Node copy;
  copy.Copy(doc.XPath("/r/a"));
  Xml2Node b = copy.GetFirstChild();
  copy.RemoveChild(b);
  EXPECT_EQ(copy.GetChildCount(), 1);
  EXPECT_EQ(b.GetName(), "b");
}

TEST(Xml2NodeTest, HandlesMayOutliveTheirDocument) {
  Xml2Node in_tree, orphan, loose;
  {
    Xml2Document doc;
    ASSERT_TRUE(doc.Parse("<r><a/><b/></r>", false));
    in_tree = doc.XPath("/r/a");
    orphan = doc.XPath("/r/b");
    doc.GetRoot().RemoveChild(orphan);
    loose = Xml2Node(doc, "loose");
    // Replacing the tree frees the old one and its detached nodes too.
    ASSERT_TRUE(doc.Parse("<s/>", false));
  }
  // Destroying these handles must not touch the freed nodes.
}

TEST(Xml2NodeTest, SetRootRefusesANodeOfAnotherDocument) {
  Xml2Document one, two;
  ASSERT_TRUE(one.Parse("<one><x/></one>", false));
  ASSERT_TRUE(two.Parse("<two/>", false));
  Xml2Node x = one.XPath("/one/x");
  EXPECT_FALSE(two.SetRoot(x).IsOk());
  EXPECT_EQ(two.GetRoot().GetName(), "two");
  EXPECT_TRUE(one.XPath("/one/x").IsOk());
  // Copying it in is the way.
  EXPECT_TRUE(two.GetRoot().AddChildCopy(x).IsOk());
  EXPECT_TRUE(two.XPath("/two/x").IsOk());
}

TEST(Xml2NodeTest, NewElementsTakeTheirParentsNamespace) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<results xmlns='" + kNs + "'><plain xmlns=''/></results>", false));
  Xml2Node in_ns = doc.GetRoot().AddChild("data", "x");
  EXPECT_TRUE(in_ns.HasDefaultNamespace());
  EXPECT_EQ(doc.XPath("/results/data").GetContent(), "x");
  Xml2Node plain = doc.GetRoot().GetFirstChild();
  ASSERT_EQ(plain.GetName(), "plain");
  EXPECT_FALSE(plain.HasDefaultNamespace());
  EXPECT_FALSE(plain.AddChild("inner").HasDefaultNamespace());
  EXPECT_TRUE(doc.GetRoot().AddTextChild("t", "a<b").HasDefaultNamespace());
}

TEST(Xml2NodeTest, AddChildCopyMovesTheWholeSubtreeIntoTheNamespace) {
  Xml2Document source;
  ASSERT_TRUE(source.Parse("<MsInfo><Category name='x'><Data><Item>CPU</Item><Value>8</Value></Data></Category>"
                           "</MsInfo>",
                           false));
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<results xmlns='" + kNs + "'><before><deep/></before><sys/></results>", false));
  Xml2Node sys = doc.XPath("/results/sys");
  sys.AddChild("earlier");
  Xml2Node copy = sys.AddChildCopy(source.GetRoot());
  EXPECT_EQ(copy.GetName(), "MsInfo");
  EXPECT_EQ(doc.XPath("/results/sys/MsInfo/Category/Data/Value").GetContent(), "8");
  EXPECT_EQ(doc.XPath("/results/sys/MsInfo/Category").GetAttribute("name"), "x");
  EXPECT_TRUE(doc.XPath("/results/sys/earlier").IsOk());
  // The source is untouched, and reads the same after a round trip.
  EXPECT_TRUE(source.XPath("/MsInfo/Category/Data/Item").IsOk());
  Xml2Document again;
  ASSERT_TRUE(again.Parse(doc.ToString(false), false));
  EXPECT_EQ(again.XPath("/results/sys/MsInfo/Category/Data/Item").GetContent(), "CPU");

  // Into an element of no namespace, a namespaced subtree loses its
  // namespace, declarations included.
  Xml2Document plain;
  ASSERT_TRUE(plain.Parse("<report><slot/></report>", false));
  plain.XPath("/report/slot").AddChildCopy(doc.XPath("/results/before"));
  Xml2Document plain_again;
  ASSERT_TRUE(plain_again.Parse(plain.ToString(false), false));
  EXPECT_TRUE(plain_again.XPath("/report/slot/before/deep").IsOk()) << plain.ToString(false);
}

TEST(Xml2NodeTest, AttributesAndChildrenReadAsWritten) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<results xmlns='" + kNs + "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                        "xsi:schemaLocation='" + kNs + " Results.xsd'>text<![CDATA[cdata]]><e/></results>",
                        false));
  Xml2Node root = doc.GetRoot();
  EXPECT_TRUE(root.HasAttribute("schemaLocation"));
  EXPECT_EQ(root.GetAttribute("schemaLocation"), kNs + " Results.xsd");
  EXPECT_EQ(root.GetAttribute("missing", "default"), "default");
  EXPECT_EQ(root.GetChildCount(), 3);
  EXPECT_TRUE(root.GetFirstChild().IsText());
  EXPECT_EQ(root.GetFirstChild().GetName(), "text");
  EXPECT_TRUE(root.GetFirstChild().GetNext().IsCData());
  EXPECT_FALSE(root.GetFirstChild().GetNext().GetNext().GetNext().IsOk());

  // Setting replaces, whatever the namespace; adding twice never duplicates.
  root.SetAttribute("schemaLocation", "a b");
  root.AddAttribute("id", "1").AddAttribute("id", "2");
  root.AddAttribute("type", "x", "xsi");
  root.AddAttribute("other", "y", "undeclared");
  Xml2Document again;
  ASSERT_TRUE(again.Parse(doc.ToString(false), false)) << doc.ToString(false);
  EXPECT_EQ(again.GetRoot().GetAttribute("schemaLocation"), "a b");
  EXPECT_EQ(again.GetRoot().GetAttribute("id"), "2");
  EXPECT_NE(doc.ToString(false).find("xsi:type=\"x\""), std::string::npos);
}

TEST(Xml2NodeTest, NamespacesDeclaredAndChosenByUri) {
  Xml2Document doc;
  Xml2Node root(doc, "results");
  doc.SetRoot(root);
  root.AddNamespace(kNs);
  EXPECT_FALSE(root.HasDefaultNamespace());
  root.SetNamespaceByHref("urn:undeclared");
  EXPECT_FALSE(root.HasDefaultNamespace());
  root.SetNamespaceByHref(kNs);
  EXPECT_TRUE(root.HasDefaultNamespace());
  EXPECT_TRUE(doc.XPath("/results").IsOk());
}

TEST(Xml2NodeTest, EmptyHandlesDoNothing) {
  Xml2Node empty;
  EXPECT_FALSE(empty.IsOk());
  EXPECT_EQ(empty.GetName(), "");
  EXPECT_EQ(empty.GetContent(), "");
  EXPECT_FALSE(empty.AddChild("x", "y").IsOk());
  EXPECT_FALSE(empty.AddChildCopy(empty).IsOk());
  EXPECT_EQ(empty.GetChildCount(), 0);
  empty.SetContent("x");
  empty.RemoveChild(empty);
  Xml2Node copy;
  copy.Copy(empty);
  EXPECT_FALSE(copy.IsOk());
}

}  // namespace

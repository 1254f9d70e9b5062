/*
 * Compares the text RewriteForSystemNamespace returns with the expected text, pair by pair; no
 * XPath is evaluated.
 */
#include "core/xml/xpath_rewrite.h"

#include <gtest/gtest.h>

namespace {

TEST(XPathRewriteTest, PrefixesElementStepsOnly) {
  // An attribute right after a bracket stays bare, while one after a slash gets the prefix. The
  // last row shows that a step merely beginning like text() is still prefixed.
  struct Case {
    const char* written;
    const char* evaluated;
  } cases[] = {
      {"/results/data/benchmark", "/zelko:results/zelko:data/zelko:benchmark"},
      {"//item", "//zelko:item"},
      {"/a/text()", "/zelko:a/text()"},
      {"/a[b=1]", "/zelko:a[zelko:b=1]"},
      {"/a[@id='x']", "/zelko:a[@id='x']"},
      {"signature", "zelko:signature"},
      {".//x", ".//zelko:x"},
      {"./x", "./zelko:x"},
      // What the rewrite cannot know: quoted slashes, attribute steps after
      // a slash, positional predicates.
      {"/a[b='c/d']", "/zelko:a[zelko:b='c/zelko:d']"},
      {"/a/@id", "/zelko:a/zelko:@id"},
      {"/a[1]", "/zelko:a[zelko:1]"},
      {"/a/tex", "/zelko:a/zelko:tex"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::RewriteForSystemNamespace(c.written), c.evaluated) << c.written;
}

}  // namespace
